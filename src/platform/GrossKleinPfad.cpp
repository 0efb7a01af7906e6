#include "GrossKleinPfad.h"

#include <QDir>
#include <QFileInfo>

namespace stammlader {

namespace {
QString findeImOrdner(const QString& ordner, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QDir dir(ordner.isEmpty() ? QStringLiteral(".") : ordner);
    const QStringList eintraege = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : eintraege) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return {};
}
} // namespace

QString GrossKleinPfad(const QString& pfad)
{
    const QFileInfo info(pfad);
    if (info.exists() || pfad.isEmpty())
        return pfad;
    const QString gefunden = findeImOrdner(info.path(), info.fileName());
    return gefunden.isEmpty() ? pfad : QDir::toNativeSeparators(gefunden);
}

bool DateiImOrdnerOhneGrossKlein(const QString& ordner, const QString& name)
{
    const QString gefunden = findeImOrdner(ordner, name);
    return !gefunden.isEmpty() && QFileInfo(gefunden).isFile();
}

} // namespace stammlader
