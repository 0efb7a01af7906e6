#pragma once

#include "Wert.h"

#include <QString>

namespace stammlader {

// The value read with AlsDatumNeutral, moved by whole intervals, calendar-correct.
// Intervals: "yyyy" years, "q" quarters, "m" months, "y", "d" and "w" days,
// "ww" weeks, "h" hours, "n" minutes, "s" seconds. An unknown interval raises
// -90000, a result outside the years 100 to 9999 the overflow error.
double DatumAddieren(const QString& intervall, double anzahl, const Wert& wert);

} // namespace stammlader
