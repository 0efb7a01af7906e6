#pragma once

#include "Wert.h"

#include <QString>

namespace stammlader {

// The name with every character that file names may not hold replaced by "_".
// Further characters (a list 1..n of texts) are cleaned as well.
QString DateiNameBereinigen(const QString& name, const Wert& weitere = Wert());
// True when the path holds such a character apart from its separators and ":".
bool PfadUngültig(const QString& pfad, const Wert& weitere = Wert());

} // namespace stammlader
