#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace stammlader {

// Profile files: "[Sektion]" lines and "Schlüssel=Wert" lines, Windows-1252,
// CR LF. The results are those of the Windows profile calls: section and key
// names without regard to case, names and values trimmed of blanks and tabs,
// a value in matching quotes loses them, the first section and the first key
// of a name win, lines without "=" are no keys. Files are parsed once and kept
// in a cache that notices changes made by other processes.
//
// Every change replaces the file at once and atomically (new file, then
// rename), keeping every other line and its order; a failed write raises
// error -90000.

// The text of a key; nothing when the file, the section or the key is missing.
std::optional<QString> ProfilLesen(const QString& datei, const QString& sektion, const QString& schlüssel);

// The key names of a section in file order, each name once.
QStringList ProfilSchlüssel(const QString& datei, const QString& sektion);

// Sets a key, creating the file and the section when they are missing.
void ProfilSchreiben(const QString& datei, const QString& sektion, const QString& schlüssel,
                     const QString& wert);

// Removes every line of the key from the section; a missing file, section or
// key is no error and leaves the file untouched.
void ProfilLöschen(const QString& datei, const QString& sektion, const QString& schlüssel);

// Makes sure that the changes to the file are on disk. Changes are written when
// they are made, so this only has to wait for the disk.
void ProfilZurückschreiben(const QString& datei);

// Forgets every cached file (tests that swap folders under the program use it).
void ProfilCacheLeeren();

} // namespace stammlader
