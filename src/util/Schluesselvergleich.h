#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <QStringView>

#include <optional>

namespace stammlader {

// Key order of a Mapping. Text mode: German collation without regard to case;
// a collation tie between keys that differ in more than case is broken by
// their case-folded code units, so the order is total and keys are equal
// exactly when they differ in case alone. Binary mode: plain code units.
int VergleicheSchlüssel(QStringView a, QStringView b, bool binär);

// A key prepared for many comparisons: the collation sort key is made once.
class Vergleichsschlüssel {
public:
    Vergleichsschlüssel() = default;
    Vergleichsschlüssel(const QString& text, bool binär);
    Vergleichsschlüssel(const Vergleichsschlüssel&) = default;
    Vergleichsschlüssel& operator=(const Vergleichsschlüssel&) = default;
    // The sort key type has no move of its own; its copy only counts a
    // reference and cannot fail, so moving the slot array stays cheap.
    Vergleichsschlüssel(Vergleichsschlüssel&&) noexcept = default;
    Vergleichsschlüssel& operator=(Vergleichsschlüssel&&) noexcept = default;

    const QString& text() const { return m_text; }
    // Same result as VergleicheSchlüssel on the two texts.
    int vergleiche(const Vergleichsschlüssel& andere) const;

private:
    QString m_text;
    std::optional<QCollatorSortKey> m_sortierung;   // text mode only
};

// Strict weak order for ordered standard containers, with the same result.
struct SchlüsselKleiner {
    bool binär = false;
    bool operator()(const QString& a, const QString& b) const { return VergleicheSchlüssel(a, b, binär) < 0; }
};

} // namespace stammlader
