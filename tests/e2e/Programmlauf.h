#pragma once

// The built programs as a user starts them: stammlader-batch copied into a
// delivery folder, a home of its own, the server named by DEXTRION_SERVER_DB.
#include "TempOrdner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringEncoder>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>

// Waits for a state another process brings about, looking every few milliseconds.
inline bool WarteBis(const std::function<bool()>& bedingung, int sekunden = 60)
{
    const QDeadlineTimer frist(sekunden * 1000);
    while (!bedingung()) {
        if (frist.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

struct Ergebnis {
    int code = -1;
    QString aus;      // protocol lines and the details text
    QString fehler;   // status, progress and messages
};

class Programmlauf {
public:
    TempOrdner ordner;
    QString lieferung = ordner.datei(QStringLiteral("Lieferung"));
    QString logs = ordner.datei(QStringLiteral("Logs"));
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // Runs in each started child before its program, e.g. to set its limits.
    std::function<void()> kindAnpassen;

    Programmlauf()
    {
        QDir().mkpath(lieferung + QStringLiteral("/ImportDaten"));
        QDir().mkpath(logs);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const QString pfad = ordner.datei(QStringLiteral("home/") + QLatin1String(name));
            QDir().mkpath(pfad);
            QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            umgebung.insert(QLatin1String(name), pfad);
        }
        umgebung.remove(QStringLiteral("STAMMLADER_PROGRAMMPFAD"));
        QFile::copy(QStringLiteral(STAMMLADER_BATCH), lieferung + QStringLiteral("/stammlader-batch"));
    }

    // Files of the delivery as Windows writes them: CR LF, Windows-1252.
    void lieferungSchreiben(const std::map<QString, QString>& dateien)
    {
        for (const auto& [name, text] : dateien) {
            QString inhalt = text;
            inhalt.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            QStringEncoder cp1252("windows-1252");
            ordner.schreiben(QStringLiteral("Lieferung/") + name, cp1252(inhalt));
        }
    }

    void serverNennen(const QString& db) { umgebung.insert(QStringLiteral("DEXTRION_SERVER_DB"), db); }

    Ergebnis starten(const QString& programm, const QStringList& argumente, int sekunden = 300)
    {
        QProcess p;
        p.setProcessEnvironment(umgebung);
        p.setWorkingDirectory(ordner.pfad());
        if (kindAnpassen)
            p.setChildProcessModifier(kindAnpassen);
        p.start(programm, argumente);
        Ergebnis e;
        if (!p.waitForStarted() || !p.waitForFinished(sekunden * 1000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << programm.toStdString() << " did not finish";
            return e;
        }
        e.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        e.aus = QString::fromUtf8(p.readAllStandardOutput());
        e.fehler = QString::fromUtf8(p.readAllStandardError());
        return e;
    }

    void admin(const QStringList& argumente)
    {
        const Ergebnis e = starten(QStringLiteral(DEXTRION_SERVER), argumente);
        ASSERT_EQ(e.code, 0) << argumente.join(QLatin1Char(' ')).toStdString() << ": " << e.fehler.toStdString();
    }

    // A new server with the catalogue (JSON), named for the runs, at the version the program expects.
    void serverAnlegen(const QString& db, const QByteArray& katalog)
    {
        serverNennen(db);
        admin({QStringLiteral("anlegen"), db, ordner.schreiben(QStringLiteral("katalog.json"), katalog)});
        admin({QStringLiteral("setzen"), db, QStringLiteral("version"), QStringLiteral("3.24.0.1")});
    }
};
