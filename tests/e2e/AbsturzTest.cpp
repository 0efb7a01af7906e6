// Crash trials: a real stammlader-batch is killed at many points of a first
// import (the server stops itself at its k-th write or commit), then run
// again. After the crash no journal record may exist without its records;
// after the second run the server must hold exactly what a clean import
// stores: every object once with its fields, records without identification
// not duplicated, the same journal.
//
// STAMMLADER_ABSTURZ_SCHRITT (default 2) is the distance between kill points,
// STAMMLADER_ABSTURZ_MASS (default 1) multiplies the delivery's records;
// scripts/benchmarks/absturz.sh runs hundreds of points this way.

#include "TempOrdner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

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
// record (file, revision, status).
std::multiset<QString> inhalt(const QString& db)
{
    std::multiset<QString> zeilen;
    sqlite3* s = nullptr;
    if (sqlite3_open_v2(db.toUtf8().constData(), &s, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(s);
        ADD_FAILURE() << "cannot open " << db.toStdString();
        return zeilen;
    }
    const char* const abfragen[] = {
        "SELECT 'Kostentraeger|' || IK || '|' || Name FROM k_Kostentraeger",
        "SELECT 'Notiz|' || Text FROM k_Notiz",
        "SELECT 'Knoten|' || k.Kennung || '|' || coalesce(k.Name, '') || '|' || "
        "coalesce((SELECT group_concat(z.Kennung) FROM t_Knoten_Kanten t JOIN k_Knoten z ON z.Nummer = t.Ziel "
        "WHERE t.Besitzer = k.Nummer), '') FROM k_Knoten k",
        "SELECT 'Journal|' || Datei || '|' || Revision || '|' || coalesce(Status, '') FROM k_ImportProtokoll",
    };
    for (const char* sql : abfragen) {
        sqlite3_stmt* a = nullptr;
        if (sqlite3_prepare_v2(s, sql, -1, &a, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(s);
            continue;
        }
        while (sqlite3_step(a) == SQLITE_ROW)
            zeilen.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(a, 0))));
        sqlite3_finalize(a);
    }
    sqlite3_close(s);
    return zeilen;
}

QString liste(const std::multiset<QString>& z) { return QStringList(z.begin(), z.end()).join(QLatin1Char('\n')); }

class AbsturzTest : public ::testing::Test {
protected:
    TempOrdner ordner;
    QString lieferungsOrdner = ordner.datei(QStringLiteral("Lieferung"));
    QString leer = ordner.datei(QStringLiteral("leer.db"));   // a fresh server, copied for every run
    std::vector<Datei> dateien = lieferung(qEnvironmentVariableIntValue("STAMMLADER_ABSTURZ_MASS") > 0
                                               ? qEnvironmentVariableIntValue("STAMMLADER_ABSTURZ_MASS")
                                               : 1);

    void SetUp() override
    {
        QStringEncoder cp1252("windows-1252");
        for (const Datei& d : dateien) {
            QString text = d.text;
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            ordner.schreiben(QStringLiteral("Lieferung/ImportDaten/") + QString(d.name).replace(QLatin1Char('\\'), QLatin1Char('/')),
                             cp1252(text));
        }
        const QString katalog = ordner.schreiben(QStringLiteral("katalog.json"), kKatalog);
        for (const QStringList& a : {QStringList{QStringLiteral("anlegen"), leer, katalog},
                                     QStringList{QStringLiteral("setzen"), leer, QStringLiteral("version"), QStringLiteral("3.24.0.1")},
                                     QStringList{QStringLiteral("dauerauftrag"), leer, QStringLiteral("STATUS_PRÜFEN")}}) {
            QProcess p;
            p.start(QStringLiteral(DEXTRION_SERVER), a);
            ASSERT_TRUE(p.waitForFinished(60000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }

    // A run of stammlader-batch on its own copy of the fresh server, started
    // without waiting; abbruch > 0 makes the server stop the process there.
    std::unique_ptr<QProcess> starten(const QString& db, int abbruch)
    {
        const QString heim = db + QStringLiteral(".heim");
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

    // After a crash: a file with a journal record has all its objects, and
    // no object is stored twice.
    static QString widersprüche(const std::multiset<QString>& stand, const std::vector<Datei>& dateien)
    {
        QStringList fehler;
        for (const QString& z : stand)
            if (!z.startsWith(QLatin1String("Journal|")) && stand.count(z) > 1)
                fehler << QStringLiteral("twice: ") + z;
        for (const Datei& d : dateien) {
            bool eingetragen = false;
            for (const QString& z : stand)
                eingetragen = eingetragen || z.startsWith(QStringLiteral("Journal|") + d.name + QLatin1Char('|'));
            if (!eingetragen)
                continue;
            for (const QString& o : d.objekte)
                if (stand.count(o) == 0)
                    fehler << QStringLiteral("journal record of %1 without ").arg(d.name) + o;
        }
        fehler.removeDuplicates();
        return fehler.join(QLatin1Char('\n'));
    }
};

TEST_F(AbsturzTest, AKilledFirstImportRunAgainEqualsACleanImport)
{
    const QString sauber = ordner.datei(QStringLiteral("sauber.db"));
    ASSERT_TRUE(QFile::copy(leer, sauber));
    auto erster = starten(sauber, 0);
    ASSERT_FALSE(getötet(*erster));
    ASSERT_EQ(erster->exitCode(), 0) << erster->readAll().toStdString();
    const std::multiset<QString> soll = inhalt(sauber);
    // the delivery's objects each once, and every file in the journal
    std::multiset<QString> erwartet;
    for (const Datei& d : dateien) {
        erwartet.insert(d.objekte.begin(), d.objekte.end());
        erwartet.insert(QStringLiteral("Journal|") + d.name + QStringLiteral("|1|"));
    }
    ASSERT_EQ(liste(soll), liste(erwartet));

    const int schritt = std::max(1, qEnvironmentVariableIntValue("STAMMLADER_ABSTURZ_SCHRITT") > 0
                                        ? qEnvironmentVariableIntValue("STAMMLADER_ABSTURZ_SCHRITT")
                                        : 2);
    constexpr int kGleichzeitig = 8;   // runs mostly wait for the clock steps of their includes
    int versucht = 0;
    int widersprüchlich = 0;
    bool ende = false;
    for (int anfang = 1; !ende; anfang += kGleichzeitig * schritt) {
        std::vector<std::pair<int, std::unique_ptr<QProcess>>> läufe;
        for (int i = 0; i < kGleichzeitig; ++i) {
            const int k = anfang + i * schritt;
            const QString db = ordner.datei(QStringLiteral("punkt%1.db").arg(k));
            QFile::copy(leer, db);
            läufe.emplace_back(k, starten(db, k));
        }
        std::vector<std::pair<int, std::unique_ptr<QProcess>>> wiederholt;
        for (auto& [k, p] : läufe) {
            const QString db = ordner.datei(QStringLiteral("punkt%1.db").arg(k));
            if (!getötet(*p)) {
                ende = true;   // the import ended before this point
                continue;
            }
            ++versucht;
            const QString w = widersprüche(inhalt(db), dateien);
            if (!w.isEmpty()) {
                ++widersprüchlich;
                ADD_FAILURE() << "killed at " << k << ":\n" << w.toStdString();
            }
            wiederholt.emplace_back(k, starten(db, 0));
        }
        for (auto& [k, p] : wiederholt) {
            const QString db = ordner.datei(QStringLiteral("punkt%1.db").arg(k));
            EXPECT_FALSE(getötet(*p));
            EXPECT_EQ(p->exitCode(), 0) << "run after the kill at " << k << ": " << p->readAll().toStdString();
            const std::multiset<QString> ist = inhalt(db);
            if (ist != soll) {
                ++widersprüchlich;
                ADD_FAILURE() << "killed at " << k << ", run again:\n" << liste(ist).toStdString();
            }
        }
    }
    std::printf("kill points tried: %d, inconsistent: %d\n", versucht, widersprüchlich);
    EXPECT_GE(versucht, 10);
    EXPECT_EQ(widersprüchlich, 0);
}

} // namespace
