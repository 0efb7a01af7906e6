#pragma once

#include <QString>
#include <QStringList>

namespace stammlader {

// The path of an existing file whose name matches the last part of `pfad`
// without regard to case, as the Windows file system finds it; `pfad` itself
// when it exists or nothing matches. Folder parts are taken as they stand.
QString GroßKleinPfad(const QString& pfad);

// True when the folder holds a file of that name, compared without regard to case.
bool DateiImOrdnerOhneGroßKlein(const QString& ordner, const QString& name);

// How a name of a delivery was found.
struct Namensfund {
    // The path as found on the disk; the path as given (separators native)
    // when a part of it is not there at all.
    QString pfad;
    // Two or more entries of one folder that match a part without regard to
    // case while the part as written is not there: the name is ambiguous.
    QStringList mehrdeutig;
};

// Finds a path of a delivery as Windows would: as written and, part by part
// where a part is not there as written, without regard to case. Either "/"
// or "\" separates the parts.
Namensfund NamenSuchen(const QString& pfad);

// The fault text for an ambiguous name: both entries, in their folder.
QString MehrdeutigText(const QStringList& pfade);

} // namespace stammlader
