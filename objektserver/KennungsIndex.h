#pragma once

#include "Katalog.h"
#include "Werte.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace stammlader::objektserver {

// The identification values of the objects a run may find, as 64-bit
// fingerprints in a Bloom filter of fixed size: one 64-byte block per
// fingerprint, one bit in each of its eight words. A fingerprint whose bits
// are not all set proves that no object has those values, so a
// find-or-create needs no read; otherwise the storage is asked. The filter
// takes 16 MB however many objects it holds, and only the pages it touches
// are ever mapped; at its bound about one absent fingerprint in 100,000 is
// a "maybe". One filter serves every class: the class is part of the
// fingerprint.
class KennungsIndex {
public:
    // Beyond this many objects absent values would more often seem present;
    // the storage answers every look-up instead.
    static constexpr size_t MaxAnzahl = size_t(1) << 22;

    // Whether the fields' values can be fingerprinted so that equal
    // fingerprints follow from equality in SQL: texts and integer columns.
    static bool Geeignet(const std::vector<const FeldDef*>& felder);
    // The start of every fingerprint of one class.
    static quint64 Klasse(const QString& name);
    // The fingerprint of one set of values in field order; none when a value
    // is null (never equal in SQL), not of its column's kind, or a text that
    // the storage would not keep as it is.
    static std::optional<quint64> Streuung(quint64 klasse, const std::vector<const FeldDef*>& felder,
                                           const SqlWert* const* werte);

    bool vielleicht(quint64 streuung) const;
    // False when the bound is reached: the filter then no longer holds every object.
    bool hinzufuegen(quint64 streuung);
    size_t anzahl() const { return m_anzahl; }

private:
    struct alignas(64) Block {
        quint64 worte[8];
    };
    struct Freigabe {
        void operator()(void* p) const;
    };
    static constexpr int BlockBits = 18;   // 2^18 blocks of 64 bytes: 16 MB
    Block& block(quint64 streuung) const { return m_bloecke[streuung >> (64 - BlockBits)]; }

    std::unique_ptr<void, Freigabe> m_speicher;   // zeroed by the system page by page
    Block* m_bloecke = nullptr;
    size_t m_anzahl = 0;
};

} // namespace stammlader::objektserver
