#pragma once

#include <QString>

namespace stammlader {

// Last modification of a file as a date (days since 30.12.1899, local wall
// clock, milliseconds kept). A missing file raises error 53 "Datei nicht gefunden".
double DateiGeändert(const QString& pfad);

} // namespace stammlader
