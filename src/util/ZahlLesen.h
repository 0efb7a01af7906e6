#pragma once

#include "Wert.h"

#include <QStringView>

namespace stammlader {

// Reads a number from script text, German or English decimals and groups,
// "&H" hexadecimal and "&O" octal, in four-decimal fixed point. Stops quietly
// at the first character that does not fit; raises only the overflow error.
Währung ZahlLesen(QStringView text);

} // namespace stammlader
