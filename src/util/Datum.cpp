#include "Datum.h"



#include <cmath>

namespace stammlader {

namespace {
const QDate kNull(1899, 12, 30);

// Seconds since the epoch date, rounded to whole seconds.
qint64 alsSekunden(double tage)
{
    const double ganz = std::trunc(tage);
    const double bruch = std::fabs(tage - ganz);
    return qint64(ganz) * 86400 + std::llround(bruch * 86400.0);
}
} // namespace

qint64 SekundenDesTages(double tage)
{
    const qint64 s = alsSekunden(tage);
    const qint64 r = s % 86400;
    return r < 0 ? r + 86400 : r;
}

QDateTime DatumZuDateTime(double tage)
{
    const qint64 s = alsSekunden(tage);
    qint64 tag = s / 86400;
    qint64 rest = s % 86400;
    if (tage < 0 && rest != 0) {
        // the fraction of a negative date is still a positive time of day
        rest = (std::llround(std::fabs(tage - std::trunc(tage)) * 86400.0)) % 86400;
        tag = qint64(std::trunc(tage));
        if (std::llround(std::fabs(tage - std::trunc(tage)) * 86400.0) >= 86400)
            --tag;
    }
    return QDateTime(kNull.addDays(tag), QTime(0, 0).addSecs(int(rest)), Qt::UTC);
}

double DateTimeZuDatum(const QDateTime& zeit)
{
    const qint64 tag = kNull.daysTo(zeit.date());
    const double bruch = zeit.time().msecsSinceStartOfDay() / 86400000.0;
    return tag >= 0 ? double(tag) + bruch : double(tag) - bruch;
}

double DatumAus(int jahr, int monat, int tag, int stunde, int minute, int sekunde)
{
    return DateTimeZuDatum(QDateTime(QDate(jahr, monat, tag), QTime(stunde, minute, sekunde), Qt::UTC));
}

} // namespace stammlader
