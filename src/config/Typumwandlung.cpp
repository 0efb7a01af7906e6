#include "Typumwandlung.h"

#include "Fehler.h"
#include "Gebietsschema.h"
#include "Text.h"
#include "Umwandlung.h"

#include <cfloat>
#include <cmath>

namespace stammlader {

namespace {

double zahl(const Wert& wert)
{
    if (wert.istNull())
        throw Fehler::nullVerwendung();
    if (wert.istText()) {
        Wert ziel;
        if (!UmwandlungVersuchen(wert, int(Art::Double), Locale::Benutzer, ziel))
            throw Fehler::typen();
        return ziel.alsDouble();
    }
    if (wert.istListe() || wert.istObjekt())
        throw Fehler::typen();
    return wert.alsDouble();
}

bool wahrheitswert(const Wert& wert)
{
    if (wert.istText()) {
        const QString t = LeerzeichenTrimmen(wert.textRef());
        const Gebietsschema& g = Gebietsschema::benutzer();
        if (t.compare(g.wahr, Qt::CaseInsensitive) == 0 || t.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(g.falsch, Qt::CaseInsensitive) == 0 || t.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
    }
    return zahl(wert) != 0;
}

} // namespace

Wert InArtUmwandeln(const Wert& wert, int art)
{
    switch (art) {
    case int(Art::Integer): {
        const qint32 l = Wert(zahl(wert)).alsLong();
        if (l < -32768 || l > 32767)
            throw Fehler::überlauf();
        return Wert::integer(qint16(l));
    }
    case int(Art::Long): return Wert(Wert(zahl(wert)).alsLong());
    case int(Art::Single): {
        const double d = zahl(wert);
        if (std::isnan(d) || std::fabs(d) > double(FLT_MAX))
            throw Fehler::überlauf();
        return Wert::single(float(d));
    }
    case int(Art::Boolean): return Wert(wahrheitswert(wert));
    case int(Art::Byte): return Wert::byte(quint8(Wert(zahl(wert)).alsLong() & 0xFF));
    default: throw Fehler::typen();
    }
}

} // namespace stammlader
