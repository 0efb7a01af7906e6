#pragma once

#include "Aenderungsliste.h"
#include "Laufbericht.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace stammlader::cli {

// The first and the last line of a preview.
extern const QString VorschauAnfang;
extern const QString VorschauEnde;

// The preview's lines between the first and the last: one per file (import
// name, delivered revision, the journal's revision and status, decision,
// records in the file), the reason text indented below it, and the summary.
QStringList Vorschauliste(const std::vector<import::Dateiergebnis>& dateien);

// A file's lines in a preview of changes: its objects created and changed,
// each changed field with its stored and its delivered value, at most
// Änderungsliste::Grenze objects and how many more, and the figures.
QStringList Änderungsblock(const import::Dateiänderungen& datei);

} // namespace stammlader::cli
