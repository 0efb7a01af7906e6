#include "ServerAnlegen.h"

#include "Fehler.h"
#include "Speicher.h"
#include "Systemfehler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

namespace stammlader::objektserver {

namespace {

[[noreturn]] void nichtAngelegt(const QString& db, const QString& grund)
{
    throw Fehler(1, QStringLiteral("Der Server '%1' kann nicht angelegt werden: %2").arg(db, grund));
}

} // namespace

void ServerAnlegen(const QString& db, const QByteArray& katalogJson, const QString& servicePasswort)
{
    if (QFileInfo::exists(db) || db.contains(QLatin1String("://"))) {
        Speicher::Anlegen(db, katalogJson, servicePasswort);
        return;
    }
    const QString ordner = QFileInfo(db).absolutePath();
    if (!QFileInfo(ordner).isDir()) {
        errno = 0;
        if (!QDir().mkpath(ordner))
            nichtAngelegt(db, QStringLiteral("der Ordner '%1' kann nicht angelegt werden (%2)")
                                  .arg(ordner, SystemfehlerText(errno)));
    }
    QTemporaryFile neu(db + QStringLiteral(".neu-XXXXXX"));
    errno = 0;
    if (!neu.open())
        nichtAngelegt(db, SystemfehlerText(errno));
    const QString name = neu.fileName();
    neu.close();
    auto aufräumen = [&] {
        for (const char* rest : {"-wal", "-shm", "-journal"})
            QFile::remove(name + QLatin1String(rest));
    };
    try {
        Speicher::Anlegen(name, katalogJson, servicePasswort);
    } catch (...) {
        aufräumen();
        throw;
    }
    aufräumen();
    errno = 0;
    if (!QFile::rename(name, db))
        nichtAngelegt(db, SystemfehlerText(errno));
    neu.setAutoRemove(false);
}

void ServerAnlegenAusDatei(const QString& db, const QString& katalogDatei, const QString& servicePasswort)
{
    QByteArray katalog;
    if (!katalogDatei.isEmpty()) {
        QFile f(katalogDatei);
        errno = 0;
        if (!f.open(QIODevice::ReadOnly))
            throw Fehler(1, QStringLiteral("Der Katalog '%1' kann nicht gelesen werden: %2")
                                .arg(katalogDatei, SystemfehlerText(errno)));
        katalog = f.readAll();
    }
    ServerAnlegen(db, katalog, servicePasswort);
}

} // namespace stammlader::objektserver
