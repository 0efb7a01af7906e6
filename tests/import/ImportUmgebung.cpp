/*
 * Flattens the service's collected faults and hints, in list order, into plain strings so that a
 * test can compare a whole list in one assertion.
 */
#include "ImportUmgebung.h"

QStringList ImportUmgebung::fehler() const
{
    QStringList l;
    for (const auto& m : dienst.Meldungen().ImportFehler)
        l << m.Datei + QLatin1Char('|') + m.Rev + QLatin1Char('|') + QString::number(m.Nummer) + QLatin1Char('|') + m.Text;
    return l;
}

QStringList ImportUmgebung::hinweise() const
{
    QStringList l;
    for (const auto& m : dienst.Meldungen().ImportHinweise)
        l << m.Datei + QLatin1Char('|') + m.Rev + QLatin1Char('|') + m.RevDB + QLatin1Char('|') + m.Text;
    return l;
}
