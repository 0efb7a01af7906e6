#pragma once

#include <QString>

namespace stammlader {

// Copies a file over the target, replacing it in one step (a copy beside the
// target, then a rename), so a reader never sees half a file; the copy keeps
// the source's permissions. Errors raise with the reason.
void DateiKopieren(const QString& von, const QString& nach);

// Makes the folder the working folder; errors raise.
void ArbeitsordnerSetzen(const QString& ordner);

} // namespace stammlader
