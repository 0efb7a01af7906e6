#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <QStringView>

#include <memory>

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

    const QString& text() const { return m_text; }
    // Same result as VergleicheSchlüssel on the two texts.
    int vergleiche(const Vergleichsschlüssel& andere) const;

private:
    QString m_text;
    // Text mode only. Shared, since the sort key type cannot be moved cheaply.
    std::shared_ptr<const QCollatorSortKey> m_sortierung;
};

// Strict weak order for ordered standard containers, with the same result.
struct SchlüsselKleiner {
    bool binär = false;
    bool operator()(const QString& a, const QString& b) const { return VergleicheSchlüssel(a, b, binär) < 0; }
};

} // namespace stammlader
