#pragma once

#include <QtGlobal>

#include <vector>

namespace stammlader::objektserver {

// The object numbers of one class's objects by the fingerprint of their
// identification values: a look-up that finds a number needs no read. The
// fingerprint has 96 bits, two independent hashes of the values, so that a
// value absent from the class is taken for a stored one about once in 2^96
// tries per stored object. Two objects with one fingerprint make it
// ambiguous: the storage is asked for it. 16 bytes a place in 64 tables of
// their own, each at most three quarters used and grown by half, never
// beyond its share of the bound: 21 to 32 bytes an object, about 70 MB at
// most. Growing one table holds only its old places beside the new ones, so
// the peak stays near the map's size.
class Nummernkarte {
public:
    // Beyond this many objects the map would outgrow its bound; the storage
    // answers every look-up instead.
    static constexpr size_t MaxAnzahl = size_t(3) << 20;

    struct Abdruck {
        quint64 hoch = 0;   // never 0
        quint32 tief = 0;
    };
    enum class Treffer { Fehlt, Gefunden, Mehrdeutig };

    Treffer suchen(const Abdruck& abdruck, qint64& nummer) const;
    // False when the map can no longer hold the object: at the bound, or a
    // number outside what it keeps.
    bool eintragen(const Abdruck& abdruck, qint64 nummer);
    size_t anzahl() const { return m_anzahl; }
    size_t bytes() const;   // of the places
    // Calls f with the high half of every fingerprint.
    template <class F>
    void jederAbdruck(F&& f) const
    {
        for (const Teil& t : m_teile)
            for (const Platz& p : t.plätze)
                if (p.hoch != 0)
                    f(p.hoch);
    }
    // Room for this many objects at once, instead of growing step by step.
    void reservieren(size_t anzahl);

private:
    static constexpr qint32 kMehrdeutig = -1;
    static constexpr int TeilBits = 6;
    struct Platz {
        quint64 hoch;
        quint32 tief;
        qint32 nummer;
    };
    static_assert(sizeof(Platz) == 16);
    struct Teil {
        std::vector<Platz> plätze;   // hoch 0: free
        size_t anzahl = 0;
    };
    // The table and first place of a fingerprint come from its high half
    // mixed, since that need not be spread (a test's fingerprints count up).
    static quint64 gemischt(quint64 hoch) { return hoch * 0x9e3779b97f4a7c15ULL; }
    const Teil& teil(quint64 hoch) const { return m_teile[gemischt(hoch) >> (64 - TeilBits)]; }
    Teil& teil(quint64 hoch) { return m_teile[gemischt(hoch) >> (64 - TeilBits)]; }
    static size_t erster(quint64 hoch, size_t plätze)
    {
        return size_t((((gemischt(hoch) >> 26) & 0xffffffffULL) * plätze) >> 32);
    }
    static void umziehen(Teil& t, size_t plätze);

    std::vector<Teil> m_teile = std::vector<Teil>(size_t(1) << TeilBits);
    size_t m_anzahl = 0;
};

} // namespace stammlader::objektserver
