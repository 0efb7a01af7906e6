#pragma once

#include <QString>
#include <QStringView>

// The lines of the import protocol file, in one place so that the interpreter
// and the record import write them alike. Each function writes through File
// (ZeileSchreiben appends the file's line end, CR LF by default); texts that
// carry a leading or trailing CR LF give the empty lines around a block.
// Dates, times and numbers come in as text, already in their standard form.
namespace stammlader::import {

class File;

namespace Protokoll {

// Hint reasons of a wildcard include, also recorded as hints.
inline constexpr QStringView VerzeichnisNichtVorhanden = u"Verzeichnis nicht vorhanden!";
inline constexpr QStringView VerzeichnisIstLeer = u"Verzeichnis ist leer!";

// Start of the run: "Protokoll der Import-Funktion vom " date, "Einlesen der
// Datei " path, "Verarbeitung gestartet um " time, "  --- Start der
// Importfunktion ---", an empty line.
void Anfang(File& datei, const QString& datum, const QString& hauptskript, const QString& uhrzeit);

// "  (Importieren der Datei " name ")": an include line carried out (for a
// wildcard the pattern).
void Include(File& datei, const QString& name);

// The line of an imported record, written in three steps because the server
// is called between them: count ". " class (" : neu angelegt, " or
// " : geändert    , "), without line end ...
void SatzAnfang(File& datei, int anzahl, const QString& klasse, bool neu);
// ... then for k = 1..n field " = " value, with ", " before all but the first ...
void SatzIdentifikation(File& datei, int k, const QString& feld, const QString& wert);
// ... and " (" key field " = " key value ")" with the line end.
void SatzSchluss(File& datei, const QString& schlüsselfeld, const QString& schlüsselwert);

// class " (" condition ") abgeschlossen": a record completed in group mode.
void GruppeAbgeschlossen(File& datei, const QString& klasse, const QString& bedingung);

// An empty line and "    " import name: a file or folder that cannot be
// used; followed by Hinweis outside group mode.
void DateiName(File& datei, const QString& importName);
// "    Hinweis: " reason and an empty line.
void Hinweis(File& datei, const QString& grund);

// An error in the level loop: an empty line (or the end of an interrupted
// record line), "    " import name "   Rev: " revision, "    Fehler "
// number ": " text, an empty line.
void FehlerBlock(File& datei, const QString& importName, const QString& revision, int nummer, const QString& text);

// An empty line, "    NummernkreisReparatur wurde ausgeführt!", an empty line.
void NummernkreisReparatur(File& datei);

// End of the run: an empty line, "  --- Ende der Importfunktion ---" time,
// an empty line, "gelesene Importsätze :" n, "geänderte Sätze :" n,
// "neu angelegte   :" n.
void Ende(File& datei, const QString& uhrzeit, int gelesen, int geändert, int neu);

} // namespace Protokoll
} // namespace stammlader::import
