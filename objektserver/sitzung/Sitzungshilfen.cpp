#include "Sitzungshilfen.h"

#include "Fehler.h"
#include "ServerFehler.h"

namespace stammlader::objektserver::sitzung {

void fehler(int nummer, const QString& text) { throw serverFehler(nummer, text); }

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
