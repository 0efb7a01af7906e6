// Crash trials: a real stammlader-batch is killed at many points of a first
// import (the server stops itself at its k-th write or commit; on the shared
// server writes queued in a batch count as they are queued), then run again.
// After the crash no journal record may exist without its records and no
// record without its file's journal record; after the second run the server
// must hold exactly what a clean import stores: every object once with its
// fields, records without identification not duplicated, the same journal.
// The suite runs once per storage; the content is read through the storage
// interface.
//
// STAMMLADER_ABSTURZ_SCHRITT (default 2, 4 on PostgreSQL) is the distance
// between kill points, STAMMLADER_ABSTURZ_MASS (default 1) multiplies the
// delivery's records, STAMMLADER_ABSTURZ_BIS (default none) is the last
// point tried; scripts/benchmarks/absturz.sh runs hundreds of points.

#include "Programmlauf.h"
#include "TempOrdner.h"
#include "TestServer.h"

#include "Datenbank.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

using stammlader::objektserver::Anweisung;
using stammlader::objektserver::DatenbankOeffnen;
using stammlader::objektserver::SpeicherartVon;

namespace {

const char* const kKatalog = R"({"klassen": [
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

QString kostenträger(QStringList& objekte, const QString& ik)
{
    objekte << QStringLiteral("Kostentraeger|%1|Kasse %1").arg(ik);
    return QStringLiteral("[Kostentraeger]\nIK=%1\nName=Kasse %1\n").arg(ik);
}

QString notiz(QStringList& objekte, const QString& text)
{
    objekte << QStringLiteral("Notiz|%1").arg(text);
    return QStringLiteral("[Notiz]\nText=%1\n").arg(text);
}

// Catalogue files with identification, a file without, a collection file with
// records of its own around an include, and a group whose records refer
// forward and whose included file belongs to the group.
std::vector<Datei> lieferung(int maß)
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
std::multiset<QString> inhalt(const QString& ort)
{
    std::multiset<QString> zeilen;
    std::unique_ptr<stammlader::objektserver::Datenbank> db;
    try {
        db = DatenbankOeffnen(ort, SpeicherartVon(ort), false);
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

QString liste(const std::multiset<QString>& z) { return QStringList(z.begin(), z.end()).join(QLatin1Char('\n')); }

int zahlAus(const char* variable, int vorgabe)
{
    const int wert = qEnvironmentVariableIntValue(variable);
    return wert > 0 ? wert : vorgabe;
}

class AbsturzTest : public ::testing::Test {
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

    // A run of stammlader-batch on the server, started without waiting;
    // abbruch > 0 makes the server stop the process there.
    std::unique_ptr<QProcess> starten(const QString& name, const QString& db, int abbruch)
    {
        const QString heim = ordner.datei(name + QStringLiteral(".heim"));
        QDir().mkpath(heim + QStringLiteral("/Logs"));
        QProcessEnvironment u = QProcessEnvironment::systemEnvironment();
        u.insert(QStringLiteral("DEXTRION_SERVER_DB"), db);
        u.insert(QStringLiteral("STAMMLADER_PROGRAMMPFAD"), lieferungsOrdner);
        u.insert(QStringLiteral("XDG_CONFIG_HOME"), heim);
        u.insert(QStringLiteral("XDG_DATA_HOME"), heim);
        u.insert(QStringLiteral("DEXTRION_SCHREIBGRUPPE"), QStringLiteral("1"));   // every journal record ends a group
        if (abbruch > 0)
            u.insert(QStringLiteral("DEXTRION_ABBRUCH_NACH"), QString::number(abbruch));
        else
            u.remove(QStringLiteral("DEXTRION_ABBRUCH_NACH"));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(u);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(STAMMLADER_BATCH), {QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + heim + QStringLiteral("/Logs")});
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

TEST_F(AbsturzTest, AKilledFirstImportRunAgainEqualsACleanImport)
{
    const auto sauber = frischerServer(QStringLiteral("sauber"));
    auto erster = starten(QStringLiteral("sauber"), sauber->ort(), 0);
    ASSERT_FALSE(getötet(*erster));
    ASSERT_EQ(erster->exitCode(), 0) << erster->readAll().toStdString();
    const std::multiset<QString> soll = inhalt(sauber->ort());
    // the delivery's objects each once, and every file in the journal
    std::multiset<QString> erwartet;
    for (const Datei& d : dateien) {
        erwartet.insert(d.objekte.begin(), d.objekte.end());
        erwartet.insert(QStringLiteral("Journal|") + d.name + QStringLiteral("|1|"));
    }
    ASSERT_EQ(liste(soll), liste(erwartet));

    // the shared server costs more per point: fewer of them in the suite
    const int schritt = zahlAus("STAMMLADER_ABSTURZ_SCHRITT", MitPostgres() ? 4 : 2);
    const int bis = zahlAus("STAMMLADER_ABSTURZ_BIS", std::numeric_limits<int>::max());
    constexpr int kGleichzeitig = 8;   // runs mostly wait for the clock steps of their includes
    int versucht = 0;
    int mittendrin = 0;   // kills after some files were done, before the last
    int widersprüchlich = 0;
    bool ende = false;
    for (int anfang = 1; !ende && anfang <= bis; anfang += kGleichzeitig * schritt) {
        struct Lauf {
            int k;
            QString name;
            std::unique_ptr<ServerOrt> server;
            std::unique_ptr<QProcess> prozess;
        };
        std::vector<Lauf> läufe;
        for (int i = 0; i < kGleichzeitig && anfang + i * schritt <= bis; ++i) {
            Lauf l{anfang + i * schritt, {}, {}, {}};
            l.name = QStringLiteral("punkt%1").arg(l.k);
            l.server = frischerServer(l.name);
            l.prozess = starten(l.name, l.server->ort(), l.k);
            läufe.push_back(std::move(l));
        }
        std::vector<Lauf*> wiederholt;
        for (Lauf& l : läufe) {
            if (!getötet(*l.prozess)) {
                ende = true;   // the import ended before this point
                continue;
            }
            ++versucht;
            const std::multiset<QString> stand = inhalt(l.server->ort());
            const auto journale = std::count_if(stand.begin(), stand.end(),
                                                [](const QString& z) { return z.startsWith(QLatin1String("Journal|")); });
            if (journale > 0 && size_t(journale) < dateien.size())
                ++mittendrin;
            const QString w = widersprüche(stand, dateien);
            if (!w.isEmpty()) {
                ++widersprüchlich;
                ADD_FAILURE() << "killed at " << l.k << ":\n" << w.toStdString();
            }
            l.prozess = starten(l.name, l.server->ort(), 0);
            wiederholt.push_back(&l);
        }
        for (Lauf* l : wiederholt) {
            EXPECT_FALSE(getötet(*l->prozess));
            EXPECT_EQ(l->prozess->exitCode(), 0) << "run after the kill at " << l->k << ": " << l->prozess->readAll().toStdString();
            const std::multiset<QString> ist = inhalt(l->server->ort());
            if (ist != soll) {
                ++widersprüchlich;
                ADD_FAILURE() << "killed at " << l->k << ", run again:\n" << liste(ist).toStdString();
            }
        }
    }
    std::printf("kill points tried: %d (%d with some files done), inconsistent: %d\n", versucht, mittendrin, widersprüchlich);
    EXPECT_GE(versucht, 10);
    EXPECT_GT(mittendrin, versucht / 2);
    EXPECT_EQ(widersprüchlich, 0);
}

// A file far larger than one batch of queued writes: on the shared server the
// kill comes while earlier writes of the file are on their way or being
// applied, and later ones still wait in the client.
class GrosseDateiTest : public AbsturzTest {
protected:
    static constexpr int kNotizen = 2500;

    GrosseDateiTest()
    {
        dateien.clear();
        dateien.push_back({QStringLiteral("ImportStammDaten.kon"),
                           QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Klein.kon)\n(#INCLUDE Gross.kon)\n"), {}});
        Datei klein{QStringLiteral("Klein.kon"), QStringLiteral("( $REV: 1 $ )\n"), {}};
        for (int i = 1; i <= 3; ++i)
            klein.text += kostenträger(klein.objekte, QString::number(i));
        dateien.push_back(klein);
        Datei gross{QStringLiteral("Gross.kon"), QStringLiteral("( $REV: 1 $ )\n"), {}};
        for (int i = 1; i <= kNotizen; ++i)
            gross.text += notiz(gross.objekte, QStringLiteral("Notiz %1").arg(i));
        dateien.push_back(gross);
    }

    // Rows the shared server ever inserted into the table, rolled-back ones
    // included; counted once the killed run's connection has ended.
    static qint64 eingefügt(const QString& ort, const QString& tabelle)
    {
        auto db = DatenbankOeffnen(ort, stammlader::objektserver::Speicherart::Postgres, false);
        Anweisung a = db->anweisung(QByteArrayLiteral("SELECT n_tup_ins FROM pg_stat_user_tables WHERE relid = to_regclass(?)"));
        a.binden(1, tabelle);
        return a.schritt() ? a.ganzzahl(0) : -1;
    }
};

TEST_F(GrosseDateiTest, AKillWithWritesOnTheirWayLosesTheFileWholeAndTheRerunCompletesIt)
{
    std::multiset<QString> soll;
    for (const Datei& d : dateien) {
        soll.insert(d.objekte.begin(), d.objekte.end());
        soll.insert(QStringLiteral("Journal|") + d.name + QStringLiteral("|1|"));
    }
    std::multiset<QString> nachKlein(dateien[1].objekte.begin(), dateien[1].objekte.end());
    nachKlein.insert(QStringLiteral("Journal|Klein.kon|1|"));
    // one batch sent and more queued; two batches sent, the second unanswered
    for (const int k : {1500, 2400}) {
        const QString name = QStringLiteral("punkt%1").arg(k);
        const auto server = frischerServer(name);
        auto lauf = starten(name, server->ort(), k);
        ASSERT_TRUE(getötet(*lauf)) << k << ": " << lauf->readAll().toStdString();
        EXPECT_EQ(liste(inhalt(server->ort())), liste(nachKlein)) << "killed at " << k;
        if (MitPostgres()) {
            // the server had received part of the file before it rolled it back
            qint64 n = 0;
            EXPECT_TRUE(WarteBis([&] { return (n = eingefügt(server->ort(), QStringLiteral("\"k_Notiz\""))) > 0; }, 30))
                << "killed at " << k;
            std::printf("killed at %d: %lld notes had reached the server and were rolled back\n", k, static_cast<long long>(n));
        }
        lauf = starten(name, server->ort(), 0);
        ASSERT_FALSE(getötet(*lauf));
        EXPECT_EQ(lauf->exitCode(), 0) << lauf->readAll().toStdString();
        EXPECT_EQ(liste(inhalt(server->ort())), liste(soll)) << "killed at " << k << ", run again";
    }
}

} // namespace
