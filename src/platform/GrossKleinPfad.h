#pragma once

#include <QString>

namespace stammlader {

// The path of an existing file whose name matches the last part of `pfad`
// without regard to case, as the Windows file system finds it; `pfad` itself
// when it exists or nothing matches. Folder parts are taken as they stand.
QString GrossKleinPfad(const QString& pfad);

// True when the folder holds a file of that name, compared without regard to case.
bool DateiImOrdnerOhneGrossKlein(const QString& ordner, const QString& name);

} // namespace stammlader
