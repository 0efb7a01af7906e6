#include "Skriptwerte.h"

#include "Fehler.h"
#include "Text.h"
#include "Umwandlung.h"

namespace stammlader::import {

bool IstNumerisch(const QString& text)
{
    Wert ziel;
    return UmwandlungVersuchen(Wert(text), int(Art::Double), Locale::Benutzer, ziel);
}

qint32 LongLesen(const Wert& wert)
{
    if (wert.istText())
        return Wert(Umwandeln(wert, int(Art::Double), Locale::Benutzer).alsDouble()).alsLong();
    return wert.alsLong();
}

bool WahrheitswertLesen(const Wert& wert)
{
    if (wert.art() == Art::Boolean)
        return wert.boolean();
    if (!wert.istText())
        return wert.alsDouble() != 0;
    const QString t = LeerzeichenTrimmen(wert.textRef()).toUpper();
    if (t == QLatin1String("WAHR") || t == QLatin1String("TRUE"))
        return true;
    if (t == QLatin1String("FALSCH") || t == QLatin1String("FALSE"))
        return false;
    Wert zahl;
    if (!UmwandlungVersuchen(wert, int(Art::Double), Locale::Benutzer, zahl))
        throw Fehler::typen();
    return zahl.alsDouble() != 0;
}

} // namespace stammlader::import
