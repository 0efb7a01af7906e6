#pragma once

// A small first import tried at many points where it can fail: the delivery
// (catalogue files with identification, a file without, a collection file
// with records of its own around an include, a group whose records refer
// forward and whose included file belongs to the group), runs of a real
// stammlader-batch on a server of their own, the server's content read
// through the storage interface, and the checks a state after a failure
// must pass. The suites that use it run once per storage.

#include "Programmlauf.h"
#include "TempOrdner.h"
#include "TestServer.h"

#include "Datenbank.h"
#include "DatenbankOeffnen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

using stammlader::objektserver::Anweisung;
using stammlader::objektserver::DatenbankÖffnen;
using stammlader::objektserver::SpeicherartVon;

inline const char* const kKatalog = R"({"klassen": [
    {"name": "Kostentraeger", "identifikation": ["IK"], "felder": [{"name": "IK"}, {"name": "Name"}]},
    {"name": "Notiz", "felder": [{"name": "Text"}]},
    {"name": "Knoten", "identifikation": ["Kennung"],
     "felder": [{"name": "Kennung"}, {"name": "Name"}],
     "teile": [{"name": "Kanten", "felder": [{"name": "Ziel", "typ": "Knoten"}]}]}]})";

struct Datei {
    QString name;            // below ImportDaten, as the journal names it
    QString text;
    QStringList objekte;     // what the file itself stores, one line per object as inhalt() writes it
};

inline QString kostenträger(QStringList& objekte, const QString& ik)
{
    objekte << QStringLiteral("Kostentraeger|%1|Kasse %1").arg(ik);
    return QStringLiteral("[Kostentraeger]\nIK=%1\nName=Kasse %1\n").arg(ik);
}

inline QString notiz(QStringList& objekte, const QString& text)
{
    objekte << QStringLiteral("Notiz|%1").arg(text);
    return QStringLiteral("[Notiz]\nText=%1\n").arg(text);
}

// Catalogue files with identification, a file without, a collection file with
// records of its own around an include, and a group whose records refer
// forward and whose included file belongs to the group.
inline std::vector<Datei> lieferung(int maß)
{
    std::vector<Datei> d;
    d.push_back({QStringLiteral("ImportStammDaten.kon"),
                 QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Kataloge\\*.kon)\n(#INCLUDE Notizen.kon)\n"
                                "(#INCLUDE Sammel.kon)\n(#INCLUDE Gruppe.kon)\n"),
                 {}});
    for (int k = 1; k <= 3; ++k) {
        Datei f{QStringLiteral("Kataloge\\K%1.kon").arg(k), QStringLiteral("( $REV: 1 $ )\n"), {}};
        for (int i = 1; i <= 4 * maß; ++i)
            f.text += kostenträger(f.objekte, QStringLiteral("%1%2").arg(k).arg(i, 4, 10, QLatin1Char('0')));
        d.push_back(f);
    }
    Datei n{QStringLiteral("Notizen.kon"), QStringLiteral("( $REV: 1 $ )\n"), {}};
    for (int i = 1; i <= 4 * maß; ++i)
        n.text += notiz(n.objekte, QStringLiteral("Notiz %1").arg(i));
    d.push_back(n);
    Datei s{QStringLiteral("Sammel.kon"), QStringLiteral("( $REV: 1 $ )\n"), {}};
    for (int i = 1; i <= 2 * maß; ++i)
        s.text += notiz(s.objekte, QStringLiteral("Sammel vor %1").arg(i));
    s.text += QStringLiteral("(#INCLUDE Teil.kon)\n") + notiz(s.objekte, QStringLiteral("Sammel nach"));
    d.push_back(s);
    Datei t{QStringLiteral("Teil.kon"), QStringLiteral("( $REV: 1 $ )\n"), {}};
    for (int i = 1; i <= 2 * maß; ++i)
        t.text += notiz(t.objekte, QStringLiteral("Teil %1").arg(i)) + kostenträger(t.objekte, QStringLiteral("9%1").arg(i));
    d.push_back(t);
    // knots 1..n in the group file, n+1..2n in the file it includes; each refers to the next
    const int n2 = 6 * maß;
    auto knoten = [&](Datei& f, int i) {
        const int ziel = i % n2 + 1;
        f.objekte << QStringLiteral("Knoten|K%1|Knoten %1|K%2").arg(i).arg(ziel);
        f.text += QStringLiteral("[Knoten]\nKennung=K%1\nName.ADDIFNEW=Knoten %1\n<Kanten>\nZiel=K%2\n").arg(i).arg(ziel);
    };
    Datei g{QStringLiteral("Gruppe.kon"), QStringLiteral("( $REV: 1 $ )\n(#GRUPPE#)\n(#INCLUDE GruppeTeil.kon)\n"), {}};
    Datei gt{QStringLiteral("GruppeTeil.kon"), QStringLiteral("( $REV: 1 $ )\n"), {}};
    for (int i = 1; i <= n2 / 2; ++i)
        knoten(g, i);
    for (int i = n2 / 2 + 1; i <= n2; ++i)
        knoten(gt, i);
    d.push_back(g);
    d.push_back(gt);
    return d;
}

// The server's content in a form that does not depend on numbers: one line
// per object (references by the target's identification), one per journal
// record (file, revision, status). Read through the storage interface, so
// the same lines come from either storage.
inline std::multiset<QString> inhalt(const QString& ort)
{
    std::multiset<QString> zeilen;
    std::unique_ptr<stammlader::objektserver::Datenbank> db;
    try {
        db = DatenbankÖffnen(ort, SpeicherartVon(ort), false);
    } catch (const stammlader::Fehler& f) {
        ADD_FAILURE() << "cannot open " << ort.toStdString() << ": " << f.text().toStdString();
        return zeilen;
    }
    // every column as text, null as empty
    auto lesen = [&](const char* sql, int spalten, const std::function<void(const QStringList&)>& zeile) {
        Anweisung a = db->anweisung(QByteArray(sql));
        while (a.schritt()) {
            QStringList werte;
            for (int i = 0; i < spalten; ++i)
                werte << (a.istNull(i) ? QString() : a.text(i));
            zeile(werte);
        }
    };
    lesen(R"(SELECT "IK", "Name" FROM "k_Kostentraeger")", 2,
          [&](const QStringList& w) { zeilen.insert(QStringLiteral("Kostentraeger|") + w.join(QLatin1Char('|'))); });
    lesen(R"(SELECT "Text" FROM "k_Notiz")", 1, [&](const QStringList& w) { zeilen.insert(QStringLiteral("Notiz|") + w[0]); });
    std::map<QString, QString> kennung;               // by number
    std::map<QString, std::map<int, QString>> kanten;   // by owner: targets by position
    lesen(R"(SELECT "Nummer", "Kennung" FROM "k_Knoten")", 2, [&](const QStringList& w) { kennung[w[0]] = w[1]; });
    lesen(R"(SELECT "Besitzer", "Position", "Ziel" FROM "t_Knoten_Kanten")", 3,
          [&](const QStringList& w) { kanten[w[0]][w[1].toInt()] = kennung.count(w[2]) ? kennung[w[2]] : QStringLiteral("?") + w[2]; });
    lesen(R"(SELECT "Nummer", "Kennung", "Name" FROM "k_Knoten")", 3, [&](const QStringList& w) {
        QStringList ziele;
        for (const auto& [position, ziel] : kanten[w[0]])
            ziele << ziel;
        zeilen.insert(QStringLiteral("Knoten|%1|%2|%3").arg(w[1], w[2], ziele.join(QLatin1Char(','))));
    });
    lesen(R"(SELECT "Datei", "Revision", "Status" FROM "k_ImportProtokoll")", 3,
          [&](const QStringList& w) { zeilen.insert(QStringLiteral("Journal|") + w.join(QLatin1Char('|'))); });
    return zeilen;
}

// Entries of the delivery's registration ("DXImport"), -1 when unreadable.
inline int registrierungen(const QString& ort)
{
    try {
        auto db = DatenbankÖffnen(ort, SpeicherartVon(ort), false);
        Anweisung a = db->anweisung(QByteArrayLiteral(
            R"(SELECT count(*) FROM "t_EinstellungsTyp_Einstellungen" e JOIN "k_EinstellungsTyp" t )"
            R"(ON e."Besitzer" = t."Nummer" WHERE t."Kennung" = 'DXImport')"));
        return a.schritt() ? int(a.ganzzahl(0)) : -1;
    } catch (const stammlader::Fehler& f) {
        ADD_FAILURE() << "cannot read the registration of " << ort.toStdString() << ": " << f.text().toStdString();
        return -1;
    }
}

// What a clean first import of the files stores.
inline std::multiset<QString> sauberesInhalt(const std::vector<Datei>& dateien)
{
    std::multiset<QString> erwartet;
    for (const Datei& d : dateien) {
        erwartet.insert(d.objekte.begin(), d.objekte.end());
        erwartet.insert(QStringLiteral("Journal|") + d.name + QStringLiteral("|1|"));
    }
    return erwartet;
}

inline QString liste(const std::multiset<QString>& z) { return QStringList(z.begin(), z.end()).join(QLatin1Char('\n')); }

inline int zahlAus(const char* variable, int vorgabe)
{
    const int wert = qEnvironmentVariableIntValue(variable);
    return wert > 0 ? wert : vorgabe;
}

class Lieferungsprobe : public ::testing::Test {
protected:
    TempOrdner ordner;
    QString lieferungsOrdner = ordner.datei(QStringLiteral("Lieferung"));
    QString katalog;
    std::unique_ptr<ServerOrt> leer;   // SQLite: a fresh server, copied for every run
    std::vector<Datei> dateien = lieferung(zahlAus("STAMMLADER_ABSTURZ_MASS", 1));

    void SetUp() override
    {
        QStringEncoder cp1252("windows-1252");
        for (const Datei& d : dateien) {
            QString text = d.text;
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            ordner.schreiben(QStringLiteral("Lieferung/ImportDaten/") + QString(d.name).replace(QLatin1Char('\\'), QLatin1Char('/')),
                             cp1252(text));
        }
        katalog = ordner.schreiben(QStringLiteral("katalog.json"), kKatalog);
        if (!MitPostgres()) {
            leer = std::make_unique<ServerOrt>(ordner, QStringLiteral("leer.db"));
            ASSERT_NO_FATAL_FAILURE(einrichten(leer->ort()));
        }
    }

    void einrichten(const QString& ort)
    {
        for (const QStringList& a : {QStringList{QStringLiteral("anlegen"), ort, katalog},
                                     QStringList{QStringLiteral("setzen"), ort, QStringLiteral("version"), QStringLiteral("3.24.0.1")},
                                     QStringList{QStringLiteral("dauerauftrag"), ort, QStringLiteral("STATUS_PRÜFEN")}}) {
            QProcess p;
            p.start(QStringLiteral(DEXTRION_SERVER), a);
            ASSERT_TRUE(p.waitForFinished(60000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }

    // A fresh server of its own: a copy of the empty file, or a new schema
    // set up the same way.
    std::unique_ptr<ServerOrt> frischerServer(const QString& name)
    {
        auto ort = std::make_unique<ServerOrt>(ordner, name + QStringLiteral(".db"));
        if (leer)
            EXPECT_TRUE(QFile::copy(leer->ort(), ort->ort()));
        else
            einrichten(ort->ort());
        return ort;
    }

    // A run of stammlader-batch on the server, started without waiting; the
    // settings are added to its environment (an empty value removes one).
    std::unique_ptr<QProcess> starten(const QString& name, const QString& db, const std::map<QString, QString>& setzen = {},
                                      const QStringList& vorne = {})
    {
        const QString heim = ordner.datei(name + QStringLiteral(".heim"));
        QDir().mkpath(heim + QStringLiteral("/Logs"));
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        u.insert(QStringLiteral("DEXTRION_SERVER_DB"), db);
        u.insert(QStringLiteral("STAMMLADER_PROGRAMMPFAD"), lieferungsOrdner);
        u.insert(QStringLiteral("XDG_CONFIG_HOME"), heim);
        u.insert(QStringLiteral("XDG_DATA_HOME"), heim);
        u.insert(QStringLiteral("DEXTRION_SCHREIBGRUPPE"), QStringLiteral("1"));   // every journal record ends a group
        for (const char* probe : {"DEXTRION_ABBRUCH_NACH", "DEXTRION_SCHREIBFEHLER_NACH", "DEXTRION_SCHREIBFEHLER_ART",
                                  "DEXTRION_TRENNEN_NACH"})
            u.remove(QLatin1String(probe));
        for (const auto& [name, wert] : setzen) {
            if (wert.isEmpty())
                u.remove(name);
            else
                u.insert(name, wert);
        }
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(u);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(STAMMLADER_BATCH),
                 vorne + QStringList{QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + heim + QStringLiteral("/Logs")});
        return p;
    }

    // Waits for the run; true when it was killed, false when it ended by itself.
    static bool getötet(QProcess& p)
    {
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "stammlader-batch did not finish";
        }
        return p.exitStatus() == QProcess::CrashExit;
    }

    // After a crash: a file with a journal record has all its objects, every
    // object belongs to a file with a journal record (the open unit went
    // whole), and no object is stored twice.
    static QString widersprüche(const std::multiset<QString>& stand, const std::vector<Datei>& dateien)
    {
        QStringList fehler;
        std::set<QString> eingetragene;
        for (const Datei& d : dateien) {
            bool eingetragen = false;
            for (const QString& z : stand)
                eingetragen = eingetragen || z.startsWith(QStringLiteral("Journal|") + d.name + QLatin1Char('|'));
            if (!eingetragen)
                continue;
            eingetragene.insert(d.objekte.begin(), d.objekte.end());
            for (const QString& o : d.objekte)
                if (stand.count(o) == 0)
                    fehler << QStringLiteral("journal record of %1 without ").arg(d.name) + o;
        }
        for (const QString& z : stand) {
            if (z.startsWith(QLatin1String("Journal|")))
                continue;
            if (stand.count(z) > 1)
                fehler << QStringLiteral("twice: ") + z;
            if (eingetragene.count(z) == 0)
                fehler << QStringLiteral("without its file's journal record: ") + z;
        }
        fehler.removeDuplicates();
        return fehler.join(QLatin1Char('\n'));
    }
};
