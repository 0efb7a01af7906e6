#pragma once

#include "Wert.h"

#include <QString>

namespace stammlader::import {

// The platform's readings of script values in the user's locale.

// The text reads as a number.
bool IstNumerisch(const QString& text);
// A value as a 32-bit integer, halves to the even number; a text is read as a
// number first. Raises the conversion error or the overflow error.
qint32 LongLesen(const Wert& wert);
// A value as a truth value: numbers are true unless 0; texts are the words
// for true and false ("Wahr", "Falsch", "True", "False") or numbers. Raises
// the type mismatch error for anything else.
bool WahrheitswertLesen(const Wert& wert);

} // namespace stammlader::import
