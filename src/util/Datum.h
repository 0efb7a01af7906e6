#pragma once

#include <QDateTime>

#include <optional>

namespace stammlader {

// Dates are days since 30 December 1899 as a double, the fraction being the
// time of day. Negative values count whole days backwards with a positive
// fraction (-1.25 is 29.12.1899 06:00), as the platform's date kind does.
QDateTime DatumZuDateTime(double tage);
double DateTimeZuDatum(const QDateTime& zeit);
double DatumAus(int jahr, int monat, int tag, int stunde = 0, int minute = 0, int sekunde = 0);
// The whole seconds of the time of day, rounded as the platform rounds for display.
qint64 SekundenDesTages(double tage);

} // namespace stammlader
