#include "Schluesselvergleich.h"

#include <QCollator>
#include <QLocale>

namespace stammlader {

namespace {

// One collator for all maps: the order of a map must not change while it lives,
// so it does not follow the user locale of the moment.
const QCollator& Kollator()
{
    static const QCollator kollator = [] {
        QCollator k(QLocale(QLocale::German, QLocale::Germany));
        k.setCaseSensitivity(Qt::CaseInsensitive);
        k.setNumericMode(false);
        k.setIgnorePunctuation(false);
        return k;
    }();
    return kollator;
}

int Vorzeichen(int r) { return (r > 0) - (r < 0); }

int Gleichstand(QStringView a, QStringView b) { return Vorzeichen(a.compare(b, Qt::CaseInsensitive)); }

} // namespace

int VergleicheSchlüssel(QStringView a, QStringView b, bool binär)
{
    if (binär)
        return Vorzeichen(a.compare(b, Qt::CaseSensitive));
    const int r = Kollator().compare(a, b);
    return r != 0 ? Vorzeichen(r) : Gleichstand(a, b);
}

Vergleichsschlüssel::Vergleichsschlüssel(const QString& text, bool binär) : m_text(text)
{
    if (!binär)
        m_sortierung.emplace(Kollator().sortKey(text));
}

int Vergleichsschlüssel::vergleiche(const Vergleichsschlüssel& andere) const
{
    if (!m_sortierung || !andere.m_sortierung)
        return Vorzeichen(QStringView(m_text).compare(andere.m_text, Qt::CaseSensitive));
    const int r = m_sortierung->compare(*andere.m_sortierung);
    return r != 0 ? Vorzeichen(r) : Gleichstand(m_text, andere.m_text);
}

} // namespace stammlader
