#include "Ordner.h"

#include "Muster.h"
#include "Pfad.h"

#include <QDir>

namespace stammlader::import {

QStringList OrdnerDateien(const QString& ordner)
{
    const QDir dir(NativerPfad(ordner));
    if (!dir.exists())
        return {};
    return dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
}

QStringList PassendeDateien(const QString& ordner, const QString& muster)
{
    QStringList passend;
    const QStringList alle = OrdnerDateien(ordner);
    for (const QString& name : alle)
        if (PasstZuMuster(name, muster))
            passend.append(name);
    return passend;
}

} // namespace stammlader::import
