#include "Fehler.h"
#include "Katalog.h"
#include "Speicher.h"
#include "Sqlite.h"
#include "SqliteSchreiber.h"
#include "TempOrdner.h"
#include "Werte.h"

#include <gtest/gtest.h>

#include <vector>

using namespace stammlader;
using objektserver::Anweisung;
using objektserver::SqliteDatenbank;

namespace {

// A text per row: umlauts, now and then one long enough to be held as its own copy.
QString zeilenText(int i)
{
    if (i % 997 == 0)
        return QString(objektserver::LangerText + i % 7, u'ä') + QString::number(i);
    return QStringLiteral("Größe %1 €").arg(i);
}

qint64 zählen(objektserver::Datenbank& db, const char* sql = "SELECT count(*) FROM t")
{
    Anweisung a = db.anweisung(QByteArray(sql));
    if (!a.schritt())
        return -1;
    return a.ganzzahl(0);
}

void einfügen(SqliteDatenbank& db, int i)
{
    Anweisung a = db.anweisung(QByteArrayLiteral("INSERT INTO t (n, text, wert) VALUES (?, ?, ?)"));
    a.binden(1, qint64(i));
    a.binden(2, zeilenText(i));
    if (i % 3 == 0)
        a.bindenNull(3);
    else
        a.binden(3, i / 4.0);
    a.einreihen();
}

struct Verbindung {
    TempOrdner ordner;
    QString pfad = ordner.datei(QStringLiteral("t.db"));
    SqliteDatenbank db{pfad, true};
    Verbindung() { db.ausführen("CREATE TABLE t (n INTEGER PRIMARY KEY, text TEXT, wert REAL)"); }
};

} // namespace

// Writes queued inside a transaction run in their order on the writer
// thread, across batch borders; every read sees all of them first.
TEST(SqliteSchreiber, QueuedWritesRunInOrderAndEveryReadSeesThem)
{
    struct Fall {
        int anzahl;
        int leseAbstand;   // a read after this many writes; 0: none before the commit
    };
    const int stapel = int(objektserver::SqliteSchreiber::StapelGröße);
    const Fall fälle[] = {{1, 0}, {stapel - 1, 0}, {stapel, 0}, {stapel + 1, 0}, {5000, 0}, {3000, 7}, {2100, stapel * 2 + 3}};
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(testing::Message() << fall.anzahl << " writes, read every " << fall.leseAbstand);
        Verbindung v;
        v.db.schreibenBeginnen();
        for (int i = 1; i <= fall.anzahl; ++i) {
            einfügen(v.db, i);
            if (fall.leseAbstand && i % fall.leseAbstand == 0) {
                ASSERT_EQ(zählen(v.db), i);
                EXPECT_TRUE(v.db.inTransaktion());
            }
        }
        EXPECT_TRUE(v.db.inTransaktion());
        v.db.bestätigen();
        EXPECT_FALSE(v.db.inTransaktion());

        SqliteDatenbank andere(v.pfad, false);
        Anweisung a = andere.anweisung(QByteArrayLiteral("SELECT n, text, wert FROM t ORDER BY n"));
        int erwartet = 0;
        while (a.schritt()) {
            ++erwartet;
            ASSERT_EQ(a.ganzzahl(0), erwartet);
            ASSERT_EQ(a.text(1), zeilenText(erwartet));
            ASSERT_EQ(a.istNull(2), erwartet % 3 == 0);
            if (erwartet % 3 != 0) {
                ASSERT_EQ(a.gleitkomma(2), erwartet / 4.0);
            }
        }
        EXPECT_EQ(erwartet, fall.anzahl);
    }
}

// A queued write that fails is reported by the next statement whose outcome
// the caller sees; the whole transaction goes, and the connection takes no
// more. Outside a transaction a write runs at once and fails on its own.
TEST(SqliteSchreiber, AFailedQueuedWriteEndsTheTransactionAndTheConnection)
{
    struct Fall {
        const char* name;
        bool inTransaktion;
        const char* danach;   // what reveals the failure
    } fälle[] = {{"read", true, "SELECT count(*) FROM t"},
                 {"commit", true, "COMMIT"},
                 {"outside a transaction", false, nullptr}};
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        Verbindung v;
        einfügen(v.db, 1);   // outside a transaction: stored at once
        if (fall.inTransaktion)
            v.db.schreibenBeginnen();
        einfügen(v.db, 2);
        QString fehler;
        try {
            einfügen(v.db, 1);   // the key is taken
            einfügen(v.db, 3);
            if (fall.danach && QByteArray(fall.danach).startsWith("SELECT"))
                zählen(v.db, fall.danach);
            else if (fall.danach)
                v.db.bestätigen();
        } catch (const Fehler& e) {
            fehler = e.text();
        }
        EXPECT_TRUE(fehler.contains(QLatin1String("UNIQUE"))) << fehler.toStdString();
        EXPECT_EQ(fehler.contains(QLatin1String("gesammelter Schreibvorgang")), fall.inTransaktion)
            << fehler.toStdString();
        EXPECT_EQ(v.db.verbunden(), !fall.inTransaktion);
        if (fall.inTransaktion) {
            // every later statement fails with the same reason
            QString später;
            try {
                zählen(v.db);
            } catch (const Fehler& e) {
                später = e.text();
            }
            EXPECT_EQ(später, fehler);
        }
        SqliteDatenbank andere(v.pfad, false);
        // what was committed before stays; of the failed transaction nothing
        EXPECT_EQ(zählen(andere), fall.inTransaktion ? 1 : 2);
    }
}

// More statements than the cache keeps: one that is dropped while its
// writes are still queued waits for them before it goes.
TEST(SqliteSchreiber, AStatementDroppedFromTheCacheWaitsForItsQueuedWrites)
{
    Verbindung v;
    const int anzahl = int(objektserver::Datenbank::MaxVorbereitet) * 3;
    v.db.schreibenBeginnen();
    for (int i = 1; i <= anzahl; ++i) {
        Anweisung a = v.db.anweisung(QStringLiteral("INSERT INTO t (n, text) VALUES (?, 'Satz %1')").arg(i));
        a.binden(1, qint64(i));
        a.einreihen();
    }
    v.db.bestätigen();
    EXPECT_LE(v.db.vorbereitete(), objektserver::Datenbank::MaxVorbereitet);
    EXPECT_EQ(zählen(v.db), anzahl);
    EXPECT_EQ(zählen(v.db, "SELECT count(*) FROM t WHERE text = 'Satz ' || n"), anzahl);
}

// A group change while writes are queued commits the full group behind the
// caller and opens the next at once: another connection sees the first
// group once the caller has waited for it, and the second only after its commit.
TEST(SqliteSchreiber, AGroupChangeCommitsTheFullGroupAndOpensTheNext)
{
    Verbindung v;
    SqliteDatenbank andere(v.pfad, false);
    v.db.schreibenBeginnen();
    for (int i = 1; i <= 1500; ++i)
        einfügen(v.db, i);
    v.db.gruppeWechseln();
    EXPECT_TRUE(v.db.inTransaktion());
    for (int i = 1501; i <= 1600; ++i)
        einfügen(v.db, i);
    EXPECT_EQ(zählen(v.db), 1600);   // waits for the queue
    EXPECT_EQ(zählen(andere), 1500);
    v.db.bestätigen();
    EXPECT_EQ(zählen(andere), 1600);

    // nothing queued: the change happens at once
    v.db.schreibenBeginnen();
    v.db.gruppeWechseln();
    EXPECT_TRUE(v.db.inTransaktion());
    v.db.bestätigen();
}

// Inside one write transaction a class without a number range counts its
// numbers on in memory; a new transaction reads the highest stored number
// again, so a number another connection took in between is not drawn twice.
TEST(SqliteSchreiber, NumbersOfAClassWithoutRangeAreCountedOnlyWithinOneTransaction)
{
    TempOrdner ordner;
    const QString pfad = ordner.datei(QStringLiteral("server.db"));
    objektserver::Speicher::Anlegen(pfad, R"({"klassen": [{"name": "Ort", "felder": [{"name": "Name", "typ": "String"}]}]})",
                                    QString());
    objektserver::Speicher s(pfad);
    const objektserver::KlassenDef& ort = *s.katalog().klasse(QStringLiteral("Ort"));
    auto anlegen = [&](qint64 nummer) {
        Anweisung a = s.db().anweisung(QByteArrayLiteral("INSERT INTO \"k_Ort\" (\"Nummer\", \"Name\") VALUES (?, 'x')"));
        a.binden(1, nummer);
        a.einreihen();
    };
    s.schreibAnfang();
    std::vector<qint64> gezogen;
    for (int i = 0; i < 3; ++i) {
        gezogen.push_back(s.nummerZiehen(ort));
        anlegen(gezogen.back());
    }
    gezogen.push_back(s.nummerZiehen(ort));
    s.nummerZurück(ort);   // its write failed: the number is drawn again
    gezogen.push_back(s.nummerZiehen(ort));
    anlegen(gezogen.back());
    EXPECT_EQ(gezogen, (std::vector<qint64>{1, 2, 3, 4, 4}));
    s.bestätigen();

    {
        objektserver::Speicher andere(pfad);
        andere.schreibAnfang();
        EXPECT_EQ(andere.nummerZiehen(ort), 5);
        Anweisung a = andere.db().anweisung(QByteArrayLiteral("INSERT INTO \"k_Ort\" (\"Nummer\") VALUES (5)"));
        a.ausführen();
        andere.bestätigen();
    }
    s.schreibAnfang();
    EXPECT_EQ(s.nummerZiehen(ort), 6);
    s.verwerfen();
}

// Under the import lock no other run writes, so a group change keeps the
// counters and the first number of the next group needs no read, which
// would wait for the commit just queued; without the lock the next group
// reads them again. Either way the numbers go on without a gap or a repeat.
TEST(SqliteSchreiber, UnderTheImportLockAGroupChangeKeepsTheCountersWithoutWaitingForItsCommit)
{
    struct Fall {
        const char* kreis;   // the class's number range; empty: none
        bool sperre;
    };
    for (const Fall fall : {Fall{"", true}, Fall{"", false}, Fall{"ORT", true}, Fall{"ORT", false}}) {
        SCOPED_TRACE(testing::Message() << "range '" << fall.kreis << "', import lock " << fall.sperre);
        TempOrdner ordner;
        const QString pfad = ordner.datei(QStringLiteral("server.db"));
        objektserver::Speicher::Anlegen(
            pfad,
            QStringLiteral(R"({"klassen": [{"name": "Ort", "nummernkreis": "%1", "felder": [{"name": "Name", "typ": "String"}]}]})")
                .arg(QLatin1String(fall.kreis))
                .toUtf8(),
            QString());
        objektserver::Speicher s(pfad);
        s.importSperreGehalten(fall.sperre);
        s.setzeGruppe(2, 3600 * 1000);
        const objektserver::KlassenDef& ort = *s.katalog().klasse(QStringLiteral("Ort"));
        ASSERT_EQ(ort.nummernkreis, QLatin1String(fall.kreis));
        auto& sqlite = static_cast<SqliteDatenbank&>(s.db());
        bool gewartet = false;
        auto anlegen = [&] {
            s.schreibAnfang();
            const qint64 nummer = s.nummerZiehen(ort);
            gewartet = !sqlite.schreibenEingereiht();
            Anweisung a = s.db().anweisung(QByteArrayLiteral("INSERT INTO \"k_Ort\" (\"Nummer\", \"Name\") VALUES (?, 'Öd')"));
            a.binden(1, nummer);
            a.einreihen();
            s.schreibEnde();
            return nummer;
        };
        EXPECT_EQ(anlegen(), 1);
        EXPECT_EQ(anlegen(), 2);
        s.einheitEnde();   // the group is full: the next write changes it
        EXPECT_EQ(anlegen(), 3);
        EXPECT_EQ(gewartet, !fall.sperre) << "only without the lock does the first number wait for the commit";
        EXPECT_EQ(anlegen(), 4);
        s.bestätigen();
        EXPECT_EQ(zählen(s.db(), "SELECT count(DISTINCT \"Nummer\") FROM \"k_Ort\" WHERE \"Nummer\" BETWEEN 1 AND 4"), 4);
        if (*fall.kreis) {
            EXPECT_EQ(zählen(s.db(), "SELECT \"Zähler\" FROM \"k_NummernkreisTyp\" WHERE \"Kennung\" = 'ORT'"), 4);
        }
    }
}

// A read that fails while the writer thread runs queued writes on the same
// connection names its own fault: the connection keeps one message, and the
// writer's next statement replaces it.
TEST(SqliteSchreiber, AReadFailingWhileQueuedWritesRunNamesItsOwnFault)
{
    Verbindung v;
    v.db.ausführen("CREATE TABLE z (x INTEGER)");
    // abs() of the second row overflows: a read fails on its second step
    v.db.ausführen("INSERT INTO z VALUES (1), (-9223372036854775808)");
    const int stapel = int(objektserver::SqliteSchreiber::StapelGröße);
    const int lesende = 8;
    int n = 0;
    for (int runde = 0; runde < 100; ++runde) {
        SCOPED_TRACE(testing::Message() << "round " << runde);
        v.db.schreibenBeginnen();
        // started before the writes: their next steps do not wait for them
        std::vector<Anweisung> lesen;
        for (int l = 0; l < lesende; ++l) {
            lesen.push_back(v.db.anweisung(QStringLiteral("SELECT abs(x), %1 FROM z ORDER BY rowid").arg(l)));
            ASSERT_TRUE(lesen.back().schritt());
        }
        // whole batches go to the writer thread, which runs them while the reads fail
        for (int i = 0; i < stapel * 8; ++i)
            einfügen(v.db, ++n);
        for (Anweisung& a : lesen) {
            QString fehler;
            try {
                a.schritt();
            } catch (const Fehler& e) {
                fehler = e.text();
            }
            EXPECT_TRUE(fehler.contains(QLatin1String("integer overflow"))) << fehler.toStdString();
        }
        lesen.clear();
        v.db.zurücknehmen();
    }
}
