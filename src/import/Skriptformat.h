#pragma once

#include "ObjektFabrik.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What the import engine knows about import scripts (".kon"): the kinds of
// lines, the directives, record headers and identification values, the
// header part read by the already-imported check, import names and the
// main-script alternatives of the user areas. Small functions shared by the
// interpreter, the journal and the record import; none reads a whole file.
//
// Every function that takes a line expects it trimmed of spaces (only code 32,
// see LeerzeichenTrimmen); keywords are compared in capitals.
namespace stammlader::import {

enum class Zeilenart {
    Leer,         // ignored
    Kommentar,    // "(" without a known keyword: ignored, never part of a record
    Revision,     // "( $REV: " ... " $ )"
    Url,          // "( $URL: " ...: origin, not evaluated
    OptionNonf,   // "(#OPTION NONF)", the whole line
    Gruppe,       // "(#GRUPPE#)" ...: group mode
    Include,      // "(#INCLUDE" name ")" or "(#IMPORT" name ")"
    Satzkopf,     // "[" class designation "]": starts a record
    Unterobjekt,  // "<" ...: start of a dependent part of the record
    Feld,         // anything else: name "=" value
};

// The kind of a trimmed line, by its first character and, for "(", its keyword.
Zeilenart ZeilenartBestimmen(QStringView zeile);

// The revision of a revision directive: the text between "( $REV: " and
// " $ )", trimmed. Only meaningful for Zeilenart::Revision.
QString RevisionAusZeile(QStringView zeile);

// The raw include name of an include line: "(#INCLUDE" and "(#IMPORT"
// stripped, the last character (normally ")") dropped, trimmed. Empty when
// the line is too short or not an include line.
QString IncludeNameAusZeile(QStringView zeile);

// "#GV:" tag "#" file (prefix in any case) → file, trimmed; empty when the
// "#" after the tag is missing or the tag is empty. Other names come back
// unchanged.
QString GVDateiName(QStringView name);

// True for a name that begins with "\" or "/" or has ":" as its second character.
bool IstAbsoluterName(QStringView name);

// Resolves an include name of the file at einschließendeDatei: "#GV:" names,
// relative names prefixed with that file's folder. The result is a native
// path; empty means the include line includes nothing.
QString IncludeNameAuflösen(QStringView name, const QString& einschließendeDatei);

// A name with "*" is a wildcard pattern over the files of its folder.
bool IstPlatzhalterName(QStringView name);

// The class designation of a record header: the line without its first and
// last character (the last is dropped whatever it is).
QString Klassenbezeichnung(QStringView zeile);

// The class whose records are always imported whole and as new objects
// (compared with case).
inline constexpr QStringView NachrichtKlasse = u"Nachricht";

// Deepest include level a run opens (level 1 is the main script). Real
// deliveries nest a handful of levels; each level holds a file open and costs
// a second of the include clock, so a runaway chain must end early.
inline constexpr int EinbindungsGrenze = 256;

// The line holds ".ADDIFNEW" in any case.
bool EnthältAddIfNew(QStringView zeile);
// A sub-object line without ".ADDIFNEW": from it on the record takes no
// identification values, and in group mode the record's main part ends before it.
bool BeendetHauptteil(QStringView zeile);
// name ".ADDIFNEW=" value becomes name "=" value (first occurrence, any case).
QString AddIfNewEntfernen(const QString& zeile);

// The value a field line gives to an identification field: the text after
// the first "=" when the text before it is the field's name (compared in
// capitals); both without the spacing around them that the server drops.
// Nothing otherwise. The value is a piece of zeile.
std::optional<QStringView> IdentifikationsWert(QStringView zeile, QStringView feld);

// The header part of a script, as the already-imported check sees it: the
// first non-empty line must be the revision directive; the part goes on with
// every line beginning with "( $URL: ", "(#GRUPPE#)", "(#IMPORT" or
// "(#INCLUDE" (empty lines skipped) up to the first line of another kind.
bool GehörtZumKopfteil(QStringView zeile);

struct Kopfteil {
    bool leer = true;           // the file holds no non-empty line
    bool mitRevision = false;   // the first non-empty line is a revision directive
    QString revision;           // its value
    QStringList includes;       // resolved names of its include lines, in order, empty ones left out
};

// Reads the header part of the script at pfad through File (opened for
// reading; the factory as for File). Raises File's errors.
Kopfteil KopfteilLesen(const QString& pfad, server::ObjektFabrik* fabrik = nullptr);

// The name under which journal, hints and protocol know a file: the part of
// its path behind the first "\IMPORTDATEN\" (either separator, any case),
// written with "\"; otherwise the bare file name when the file (or, for a
// pattern, a match) exists, and empty when not.
QString ImportDateiName(const QString& pfad);

// The main scripts and their alternatives for the user area "KK".
inline constexpr QStringView HauptskriptStammdaten = u"ImportStammDaten.kon";
inline constexpr QStringView HauptskriptSystemdaten = u"ImportSystemDaten.kon";
inline constexpr QStringView HauptskriptStammdatenVU = u"ImportStammDatenVU.kon";
inline constexpr QStringView HauptskriptSystemdatenVU = u"ImportSystemDatenVU.kon";

// The main script name that replaces dateiname in the user area ("KK" when
// nutzerbereichKK, "KH" otherwise), compared without regard to case; empty
// when the name has no alternative in that area.
QString HauptskriptAlternative(QStringView dateiname, bool nutzerbereichKK);

} // namespace stammlader::import
