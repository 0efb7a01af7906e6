#pragma once

#include "Katalog.h"
#include "Werte.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace stammlader::objektserver {

// The identification values of one class's objects as 64-bit fingerprints.
// A fingerprint that is absent proves that no object has those values, so a
// find-or-create needs no read; one that is present is only a "maybe" and
// the storage is asked. Up to `GenauBis` objects they stand in an exact
// open-addressing table (at most 1 MB); beyond, in Bloom filters of fixed
// size: one 64-byte block per fingerprint, one bit in each of its eight
// words, 16 MB for up to `ProFilter` fingerprints, of which only the touched
// pages are ever mapped; a full filter is followed by another. With every
// filter full about one absent fingerprint in 50,000 per filter is a "maybe".
class KennungsIndex {
public:
    // Beyond this many objects absent values would more often seem present;
    // the storage answers every look-up instead.
    static constexpr size_t ProFilter = size_t(1) << 22;
    static constexpr size_t MaxAnzahl = 3 * ProFilter;
    static constexpr size_t GenauBis = size_t(1) << 16;

    // Whether the fields' values can be fingerprinted so that equal
    // fingerprints follow from equality in SQL: texts and integer columns.
    static bool Geeignet(const std::vector<const FeldDef*>& felder);
    // The fingerprint of one set of values in field order; none when a value
    // is null (never equal in SQL), not of its column's kind, or a text that
    // the storage would not keep as it is. Another saat gives an
    // independent fingerprint of the same values.
    static std::optional<quint64> Streuung(const std::vector<const FeldDef*>& felder, const SqlWert* const* werte,
                                           quint64 saat = 0);

    bool vielleicht(quint64 streuung) const;
    // False when the bound is reached: the index then no longer holds every object.
    bool hinzufügen(quint64 streuung);
    size_t anzahl() const { return m_anzahl; }

private:
    struct alignas(64) Block {
        quint64 worte[8];
    };
    struct Freigabe {
        void operator()(void* p) const;
    };
    static constexpr int BlockBits = 18;   // 2^18 blocks of 64 bytes: 16 MB
    struct Filter {
        std::unique_ptr<void, Freigabe> speicher;   // zeroed by the system page by page
        Block* blöcke = nullptr;
        Block& block(quint64 streuung) const { return blöcke[streuung >> (64 - BlockBits)]; }
        bool vielleicht(quint64 streuung) const;
        void eintragen(quint64 streuung);
    };
    void wachsen();
    void filterAnlegen();

    std::vector<quint64> m_plätze;   // the exact table; 0: free
    std::vector<Filter> m_filter;    // beyond the exact table; the last one takes new fingerprints
    size_t m_anzahl = 0;
};

} // namespace stammlader::objektserver
