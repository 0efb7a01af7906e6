#include "TempOrdner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempOrdner::TempOrdner() = default;

QString TempOrdner::datei(const QString& name) const
{
    return QDir::cleanPath(m_dir.path() + QLatin1Char('/') + name);
}

QString TempOrdner::schreiben(const QString& name, const QByteArray& inhalt) const
{
    const QString p = datei(name);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(inhalt);
    return p;
}

QByteArray TempOrdner::lesen(const QString& name) const
{
    QFile f(datei(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
