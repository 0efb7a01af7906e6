#pragma once

// A run of stammlader-batch that holds the import lock and cannot get past
// its first record: the test holds the storage (a write transaction on the
// file; on PostgreSQL also the class's table) until it lets go.
#include "Programmlauf.h"

#include "Datenbank.h"
#include "DatenbankOeffnen.h"

#include <QProcess>

#include <memory>

struct AngehaltenerLauf {
    std::unique_ptr<stammlader::objektserver::Datenbank> halt;
    QProcess lauf;
    QString fortschritt;   // the run's standard error so far

    // Starts the run and waits until it reports its first file, after the lock.
    bool starten(const QString& db, const char* tabelle, const QProcessEnvironment& umgebung, const QString& ordner,
                 const QString& programm, const QStringList& argumente)
    {
        using namespace stammlader::objektserver;
        const Speicherart art = SpeicherartVon(db);
        halt = DatenbankÖffnen(db, art, false);
        halt->schreibenBeginnen();
        if (art == Speicherart::Postgres)
            halt->ausführen(QByteArray("LOCK TABLE \"") + tabelle + "\" IN ACCESS EXCLUSIVE MODE");
        lauf.setProcessEnvironment(umgebung);
        lauf.setWorkingDirectory(ordner);
        lauf.start(programm, argumente);
        if (!lauf.waitForStarted())
            return false;
        return WarteBis([&] {
            lauf.waitForReadyRead(100);
            fortschritt += QString::fromUtf8(lauf.readAllStandardError());
            return fortschritt.contains(QStringLiteral("Importiere: "));   // after the lock, before the first record
        });
    }
    void loslassen() { halt->zurücknehmen(); }
};
