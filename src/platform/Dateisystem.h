#pragma once

#include "Wert.h"

#include <QString>

namespace stammlader {

// Attribute bits of a directory listing's mask.
namespace DateiAttribut {
inline constexpr int Schreibgeschützt = 1;
inline constexpr int Versteckt = 2;
inline constexpr int System = 4;
inline constexpr int Verzeichnis = 16;
}

// Questions about the file system; they never raise and answer false on any failure.
bool VerzeichnisExistiert(const QString& pfad);
// A file matching the path exists; the file part may hold "*" and "?". With
// mask 0 (or none given) only ordinary files count: no hidden or system
// entries, no folders.
bool DateiExistiert(const QString& pfad, const Wert& maske = Wert());
// Why the file cannot be used, or the empty text.
QString DateiPrüfen(const QString& pfad);
// The user's own temporary folder, ending with a separator.
QString TempVerzeichnis();

} // namespace stammlader
