#include "OrdnerAnlegen.h"

#include "Fehler.h"

#include <QDir>
#include <QFileInfo>

namespace stammlader {

void OrdnerAnlegen(const QString& pfad)
{
    if (pfad.isEmpty() || QFileInfo(pfad).isDir())
        return;
    if (!QDir().mkpath(pfad))
        throw Fehler::allgemein(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden").arg(pfad));
}

} // namespace stammlader
