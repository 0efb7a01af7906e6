#include "Sitzungshilfen.h"

#include "Fehler.h"
#include "ServerFehler.h"

namespace stammlader::objektserver::sitzung {

void fehler(int nummer, const QString& text) { throw serverFehler(nummer, text); }

void binden(Anweisung& a, int index, const SqlWert& w)
{
    if (const auto* n = std::get_if<qint64>(&w))
        a.binden(index, *n);
    else if (const auto* d = std::get_if<double>(&w))
        a.binden(index, *d);
    else if (const auto* t = std::get_if<QString>(&w))
        a.binden(index, *t);
    else if (const auto* u = std::get_if<Utf8Text>(&w))
        a.bindenUtf8(index, u->utf8);
    else
        a.bindenNull(index);
}

QString wertText(const Wert& w)
{
    if (w.istLeer() || w.istNull())
        return {};
    try {
        return w.text();
    } catch (const Fehler&) {
        return {};
    }
}

} // namespace stammlader::objektserver::sitzung
