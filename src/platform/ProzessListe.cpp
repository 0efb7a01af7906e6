#include "ProzessListe.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace stammlader {

QList<Prozess> ProzessListe(const QString& procOrdner)
{
    QList<Prozess> liste;
    const qint64 eigene = ::getpid();
    const QDir proc(procOrdner);
    const QStringList einträge = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& eintrag : einträge) {
        bool zahl = false;
        const qint64 id = eintrag.toLongLong(&zahl);
        if (!zahl || id <= 0 || id == eigene)
            continue;
        // The link names the executable even when it was started by a relative
        // name; a process that is gone or not ours to read is left out.
        const QString pfad = QFile::symLinkTarget(proc.filePath(eintrag) + QLatin1String("/exe"));
        if (pfad.isEmpty())
            continue;
        const qsizetype schnitt = pfad.lastIndexOf(QLatin1Char('/'));
        liste.append(Prozess{pfad.mid(schnitt + 1), id, pfad});
    }
    return liste;
}

bool ProzessLäuft(const QString& name, const QString& procOrdner)
{
    const QList<Prozess> liste = ProzessListe(procOrdner);
    for (const Prozess& p : liste)
        if (p.dateiName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ProzessExistiert(qint64 id)
{
    if (id <= 0 || id > 0x7fffffff)
        return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

} // namespace stammlader
