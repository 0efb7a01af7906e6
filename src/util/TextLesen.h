#pragma once

#include "Gebietsschema.h"

#include <QStringView>

#include <optional>

namespace stammlader {

// A decimal number in the locale's format: optional sign, digits, the locale's
// decimal separator, an optional exponent; blanks around it are allowed.
std::optional<double> DoubleAusText(QStringView text, const Gebietsschema& g);

// A date, a time, or a date followed by a time, in the locale's date order;
// a four-digit first number is the year (year-month-day). Two-digit years
// below 30 are 20xx, the others 19xx. Gives days since 30.12.1899.
std::optional<double> DatumAusText(QStringView text, const Gebietsschema& g);

} // namespace stammlader
