#pragma once

#include <QtGlobal>

#include <vector>

namespace stammlader::objektserver {

// The object numbers of one class's objects by the fingerprint of their
// identification values: a look-up that finds a number needs no read. The
// fingerprint has 96 bits, two independent hashes of the values, so that a
// value absent from the class is taken for a stored one about once in 2^96
// tries per stored object. Two objects with one fingerprint make it
// ambiguous: the storage is asked for it. 16 bytes a place, at most three
// quarters of the places used: 22 to 43 bytes an object, 64 MB at most.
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
    // Calls f with the high half of every fingerprint.
    template <class F>
    void jederAbdruck(F&& f) const
    {
        for (const Platz& p : m_plätze)
            if (p.hoch != 0)
                f(p.hoch);
    }
    // Room for this many objects at once, instead of growing step by step.
    void reservieren(size_t anzahl);

private:
    static constexpr qint32 kMehrdeutig = -1;
    struct Platz {
        quint64 hoch;
        quint32 tief;
        qint32 nummer;
    };
    static_assert(sizeof(Platz) == 16);
    void wachsen() { umziehen(m_plätze.empty() ? 1024 : m_plätze.size() * 2); }
    void umziehen(size_t plätze);

    std::vector<Platz> m_plätze;   // hoch 0: free
    size_t m_anzahl = 0;
};

} // namespace stammlader::objektserver
