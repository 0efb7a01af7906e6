#pragma once

#include "Wert.h"

namespace stammlader {

// The platform's conversions of a value into an integer (2), a long (3), a
// single (4), a boolean (11) or a byte (17) in the user locale: texts are read
// as numbers of the locale (booleans also by their words), numbers are rounded
// half to even. A text that is no number raises the type mismatch error 13, a
// number out of range the overflow error 6. Bytes keep the low 8 bits.
Wert InArtUmwandeln(const Wert& wert, int art);

} // namespace stammlader
