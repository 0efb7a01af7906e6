#pragma once

#include "Katalog.h"
#include "Werte.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace stammlader::objektserver {

// The identification values of one class's stored objects as 64-bit
// fingerprints, in an open-addressing table. A fingerprint that is absent
// proves that no object has those values, so a find-or-create needs no
// read; one that is present is only a "maybe" and the storage is asked.
// 16 to 32 bytes per object: a million objects take 16 or 32 MB.
class KennungsIndex {
public:
    // Beyond this many objects the table would grow past 64 MB; the
    // storage answers every look-up instead.
    static constexpr size_t MaxAnzahl = size_t(1) << 22;

    // Whether the fields' values can be fingerprinted so that equal
    // fingerprints follow from equality in SQL: texts and integer columns.
    static bool Geeignet(const std::vector<const FeldDef*>& felder);
    // The fingerprint of one set of values in field order; none when a value
    // is null (never equal in SQL), not of its column's kind, or a text that
    // the storage would not keep as it is.
    static std::optional<quint64> Streuung(const std::vector<const FeldDef*>& felder, const SqlWert* const* werte);

    bool vielleicht(quint64 streuung) const;
    // False when the bound is reached: the index then no longer holds every object.
    bool hinzufuegen(quint64 streuung);
    size_t anzahl() const { return m_anzahl; }

private:
    void wachsen();
    std::vector<quint64> m_plaetze;   // 0: free
    size_t m_anzahl = 0;
};

} // namespace stammlader::objektserver
