#include "Dateiname.h"

#include "Ersetzen.h"
#include "Fehler.h"
#include "Liste.h"

namespace stammlader {

namespace {

Wert VerboteneZeichen(const Wert& weitere)
{
    Wert liste = Wert::listeAb1({u"<", u">", u"?", u"\"", u":", u"|", u"\\", u"/", u"*", u"%", u"\r",
                                 u"\n", u"\t"});
    if (IstNichtAngegeben(weitere))
        return liste;
    if (weitere.istListe())
        ListeErweitern(liste, weitere);
    else
        ListeAnhängen(liste, weitere);
    return liste;
}

} // namespace

QString DateiNameBereinigen(const QString& name, const Wert& weitere)
{
    const Wert liste = VerboteneZeichen(weitere);
    QString ergebnis = name;
    for (int i = 1; i <= liste.obergrenze(); ++i) {
        QString zeichen;
        try {
            zeichen = liste[i].text();
        } catch (const Fehler&) {
            continue;   // null or an object cannot occur in a name
        }
        // An empty element, or one starting with "_", would never stop matching.
        if (zeichen.isEmpty() || zeichen.front() == u'_')
            continue;
        // From the start each time: a "_" just written can complete a new occurrence.
        for (qsizetype pos = ergebnis.indexOf(zeichen); pos >= 0; pos = ergebnis.indexOf(zeichen))
            ergebnis[pos] = u'_';
    }
    return ergebnis;
}

bool PfadUngültig(const QString& pfad, const Wert& weitere)
{
    QString p = pfad;
    Ersetzen(p, QStringLiteral("\\"), QStringLiteral(" "));
    Ersetzen(p, QStringLiteral("/"), QStringLiteral(" "));
    Ersetzen(p, QStringLiteral(":"), QStringLiteral(" "));
    return DateiNameBereinigen(p, weitere) != p;
}

} // namespace stammlader
