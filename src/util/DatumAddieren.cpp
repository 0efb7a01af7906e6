#include "DatumAddieren.h"

#include "Datum.h"
#include "Fehler.h"
#include "Umwandlung.h"

#include <algorithm>
#include <cmath>

namespace stammlader {

double DatumAddieren(const QString& intervall, double anzahl, const Wert& wert)
{
    const double start = AlsDatumNeutral(wert);
    // Whole intervals only; the fraction of the number is dropped.
    const double ganz = std::trunc(anzahl);
    if (!std::isfinite(ganz) || std::fabs(ganz) > 1e12)
        throw Fehler::überlauf();
    const qint64 n = qint64(ganz);
    const QDateTime von = DatumZuDateTime(start);
    const QString art = intervall.toLower();
    QDateTime bis;
    if (art == u"yyyy")
        bis = von.addYears(int(std::clamp<qint64>(n, -20000, 20000)));
    else if (art == u"q")
        bis = von.addMonths(int(std::clamp<qint64>(n * 3, -240000, 240000)));
    else if (art == u"m")
        bis = von.addMonths(int(std::clamp<qint64>(n, -240000, 240000)));
    else if (art == u"y" || art == u"d" || art == u"w")
        bis = von.addDays(n);
    else if (art == u"ww")
        bis = von.addDays(n * 7);
    else if (art == u"h")
        bis = von.addSecs(n * 3600);
    else if (art == u"n")
        bis = von.addSecs(n * 60);
    else if (art == u"s")
        bis = von.addSecs(n);
    else
        throw Fehler::allgemein(QStringLiteral("Ungültiges Intervall: >") + intervall + QLatin1Char('<'));
    if (!bis.isValid() || bis.date().year() < 100 || bis.date().year() > 9999)
        throw Fehler::überlauf();
    return DateTimeZuDatum(bis);
}

} // namespace stammlader
