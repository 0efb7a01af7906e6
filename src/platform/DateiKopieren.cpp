#include "DateiKopieren.h"

#include "Fehler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace stammlader {

void DateiKopieren(const QString& von, const QString& nach)
{
    QFile quelle(von);
    if (!QFileInfo(von).isFile())
        throw Fehler(53, QStringLiteral("Datei nicht gefunden: '%1'").arg(von));
    const QString zwischen = nach + QStringLiteral(".kopie-") + QString::number(QCoreApplication::applicationPid());
    QFile::remove(zwischen);
    if (!quelle.copy(zwischen))
        throw Fehler(75, QStringLiteral("Fehler beim Zugriff auf Pfad/Datei: '%1' (%2)").arg(nach, quelle.errorString()));
    if (std::rename(QFile::encodeName(zwischen).constData(), QFile::encodeName(nach).constData()) != 0) {
        QFile::remove(zwischen);
        throw Fehler(75, QStringLiteral("Fehler beim Zugriff auf Pfad/Datei: '%1'").arg(nach));
    }
}

void ArbeitsordnerSetzen(const QString& ordner)
{
    if (ordner.isEmpty() || !QDir::setCurrent(ordner))
        throw Fehler(76, QStringLiteral("Pfad nicht gefunden: '%1'").arg(ordner));
}

} // namespace stammlader
