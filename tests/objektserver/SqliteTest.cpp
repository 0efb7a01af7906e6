#include "Sqlite.h"
#include "TempOrdner.h"
#include "Werte.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace stammlader;

// Bound texts reach the database as the same UTF-8 whatever mix of ASCII and
// other characters they hold, wherever the first non-ASCII one stands.
TEST(SqliteBinden, TextsArriveAsTheirUtf8)
{
    const QString lang = QString(objektserver::LangerText, u'x');
    const QString texte[] = {
        QString(),
        QStringLiteral("Kennung=O17"),
        QStringLiteral("Ä"),
        QStringLiteral("Müller"),
        QStringLiteral("Straße 5 €"),
        QStringLiteral("ÄÖÜ am Anfang, dann ASCII"),
        QString::fromUtf8("Zeichen außerhalb der Ebene: \xF0\x9F\x98\x80 Ende"),
        QString(17, u'a') + QChar(0x00E9) + QString(17, u'b'),
        lang,
        lang + QStringLiteral("ß"),
        QStringLiteral("€") + lang,
    };
    TempOrdner ordner;
    objektserver::SqliteDatenbank db(ordner.datei(QStringLiteral("t.db")), true);
    for (const QString& text : texte) {
        SCOPED_TRACE(text.left(40).toStdString());
        objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("SELECT hex(?1), ?1"));
        a.binden(1, text);
        ASSERT_TRUE(a.schritt());
        EXPECT_EQ(a.text(0).toLatin1(), text.toUtf8().toHex().toUpper());
        EXPECT_EQ(a.text(1), text);
    }
}

// Far more SQL texts than the cache keeps places for: a place a caller holds
// survives every clean-up and still runs its statement, the others are let go.
TEST(Anweisungscache, AHeldPlaceOutlivesTheCleanUpsItsNeighboursGoThrough)
{
    TempOrdner ordner;
    objektserver::SqliteDatenbank db(ordner.datei(QStringLiteral("t.db")), true);
    const objektserver::Datenbank::PlatzHalter gehalten = db.platz(QByteArrayLiteral("SELECT 17"));
    std::weak_ptr<objektserver::Datenbank::Platz> losgelassen = db.platz(QByteArrayLiteral("SELECT 18"));
    for (size_t i = 0; i < 4 * objektserver::Datenbank::MaxPlätze; ++i) {
        objektserver::Anweisung a = db.anweisung(QStringLiteral("SELECT %1").arg(i + 100));
        ASSERT_TRUE(a.schritt());
    }
    EXPECT_TRUE(losgelassen.expired());
    objektserver::Anweisung a = db.anweisung(*gehalten);
    ASSERT_TRUE(a.schritt());
    EXPECT_EQ(a.ganzzahl(0), 17);
    EXPECT_LE(db.vorbereitete(), objektserver::Datenbank::MaxVorbereitet);
}

namespace {

qint64 cacheKb(objektserver::SqliteDatenbank& db)
{
    objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("PRAGMA cache_size"));
    return a.schritt() ? -a.ganzzahl(0) : 0;
}

// Sets DEXTRION_SEITENCACHE for one case; unset again after it.
struct Seitencache {
    explicit Seitencache(const char* mb)
    {
        if (mb)
            qputenv("DEXTRION_SEITENCACHE", mb);
    }
    ~Seitencache() { qunsetenv("DEXTRION_SEITENCACHE"); }
    Seitencache(const Seitencache&) = delete;
    Seitencache& operator=(const Seitencache&) = delete;
};

} // namespace

// The page cache stays small while inserts in key order fetch few pages
// again, however much is written, and grows to its bound once statements
// fetch more pages than it holds: inserts in scattered order, whose index
// pages are spilled and fetched again, or look-ups in scattered order; a
// size the operator set holds throughout.
TEST(SqliteSeitencache, GrowsOnlyWhenReadsFetchPagesAgain)
{
    using objektserver::SqliteDatenbank;
    constexpr int kZeilen = 60000;   // about 30 MB: twice the small cache
    auto schlüssel = [](int i, bool gestreut) {
        const int k = gestreut ? int(qint64(i) * 7919 % 1000003) : i;
        return QStringLiteral("%1").arg(k, 9, 10, QLatin1Char('0')) + QString(200, u'ü');
    };
    enum class Lesen { Nicht, Suchen, Gang };   // then, by a new connection: look-ups of each row in that order, or a walk
    struct Fall {
        const char* name;
        bool gestreut;
        Lesen lesen;
        qint64 erwartet;
        const char* seitencache = nullptr;   // DEXTRION_SEITENCACHE
    };
    const Fall fälle[] = {
        {"ascending inserts", false, Lesen::Nicht, SqliteDatenbank::CacheKleinKb},
        // pages spilled and fetched again by the inserts themselves
        {"scattered inserts", true, Lesen::Nicht, SqliteDatenbank::CacheGroßKb},
        {"ascending inserts, then scattered look-ups", false, Lesen::Suchen, SqliteDatenbank::CacheGroßKb},
        {"scattered inserts, then scattered look-ups", true, Lesen::Suchen, SqliteDatenbank::CacheGroßKb},
        // every page fetched once and never again
        {"ascending inserts, then a walk in the table's order", false, Lesen::Gang, SqliteDatenbank::CacheKleinKb},
        {"the same with the operator's 8 MB", true, Lesen::Suchen, 8 * 1024, "8"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        const Seitencache umgebung(f.seitencache);
        TempOrdner ordner;
        const QString pfad = ordner.datei(QStringLiteral("t.db"));
        {
            SqliteDatenbank db(pfad, true);
            db.ausführen("CREATE TABLE t (n INTEGER PRIMARY KEY, k TEXT UNIQUE, v TEXT)");
            EXPECT_EQ(cacheKb(db), f.seitencache ? f.erwartet : SqliteDatenbank::CacheKleinKb);
            db.schreibenBeginnen();
            for (int i = 1; i <= kZeilen; ++i) {
                objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("INSERT INTO t (k, v) VALUES (?, ?)"));
                a.binden(1, schlüssel(i, f.gestreut));
                a.binden(2, QStringLiteral("Wert %1").arg(i));
                a.einreihen();
            }
            db.bestätigen();
            if (f.lesen == Lesen::Nicht) {
                EXPECT_EQ(cacheKb(db), f.erwartet);
            }
        }
        if (f.lesen == Lesen::Nicht)
            continue;
        SqliteDatenbank db(pfad, false);
        if (f.lesen == Lesen::Gang) {
            int n = 0;
            for (objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("SELECT v FROM t ORDER BY n")); a.schritt();)
                ++n;
            EXPECT_EQ(n, kZeilen);
            // a walk of some rows at a time, each page a statement of its own, as the cursor pages
            for (int von = 0; von < kZeilen; von += 1600) {
                objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("SELECT v FROM t WHERE n > ? ORDER BY n LIMIT 1600"));
                a.binden(1, qint64(von));
                while (a.schritt()) {
                }
            }
            EXPECT_EQ(cacheKb(db), f.erwartet);
            continue;
        }
        for (int i = 0; i < kZeilen; i += 3) {
            const int n = int(qint64(i) * 7919 % kZeilen) + 1;
            objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("SELECT v FROM t WHERE k = ?"));
            a.binden(1, schlüssel(n, f.gestreut));
            ASSERT_TRUE(a.schritt());
            EXPECT_EQ(a.text(0), QStringLiteral("Wert %1").arg(n));
        }
        EXPECT_EQ(cacheKb(db), f.erwartet);
    }
}

// A setting that is no whole number of MB from 1 to a terabyte leaves the
// cache as it is by default.
TEST(SqliteSeitencache, AnOperatorsSizeIsTakenOnlyWhenItIsOne)
{
    using objektserver::SqliteDatenbank;
    const struct {
        const char* wert;
        qint64 erwartet;
    } fälle[] = {
        {"1", 1024},
        {"256", 256 * 1024},
        {"1048576", qint64(SqliteDatenbank::MaxCacheMb) * 1024},
        {"1048577", SqliteDatenbank::CacheKleinKb},
        {"0", SqliteDatenbank::CacheKleinKb},
        {"-64", SqliteDatenbank::CacheKleinKb},
        {"64 MB", SqliteDatenbank::CacheKleinKb},
        {"", SqliteDatenbank::CacheKleinKb},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.wert);
        const Seitencache umgebung(f.wert);
        TempOrdner ordner;
        SqliteDatenbank db(ordner.datei(QStringLiteral("t.db")), true);
        EXPECT_EQ(cacheKb(db), f.erwartet);
    }
}

// The import lock belongs to the database file: a run that reaches it by
// any spelling of its path finds it taken, and another database stays free.
TEST(SqliteImportSperre, OneLockPerFileHoweverItsPathIsWritten)
{
    using objektserver::SqliteDatenbank;
    TempOrdner ordner;
    ASSERT_TRUE(QDir().mkpath(ordner.datei(QStringLiteral("daten"))));
    ASSERT_TRUE(QDir().mkpath(ordner.datei(QStringLiteral("andere"))));
    const QString datei = ordner.datei(QStringLiteral("daten/server.db"));
    const QString zweite = ordner.datei(QStringLiteral("daten/zweite.db"));
    SqliteDatenbank(datei, true);
    SqliteDatenbank(zweite, true);
    ASSERT_TRUE(QFile::link(datei, ordner.datei(QStringLiteral("verweis.db"))));
    ASSERT_TRUE(QFile::link(ordner.datei(QStringLiteral("daten")), ordner.datei(QStringLiteral("ordnerverweis"))));
    const QString schreibweisen[] = {
        datei,
        ordner.datei(QStringLiteral("verweis.db")),
        ordner.datei(QStringLiteral("andere/../daten/server.db")),
        ordner.datei(QStringLiteral("daten/./server.db")),
        ordner.datei(QStringLiteral("ordnerverweis/server.db")),
    };
    for (const QString& gehalten : schreibweisen) {
        SCOPED_TRACE(gehalten.toStdString());
        SqliteDatenbank halter(gehalten, false);
        ASSERT_TRUE(halter.importSperreVersuchen());
        for (const QString& andere : schreibweisen) {
            SqliteDatenbank versuch(andere, false);
            EXPECT_FALSE(versuch.importSperreVersuchen()) << andere.toStdString();
        }
        SqliteDatenbank frei(zweite, false);
        EXPECT_TRUE(frei.importSperreVersuchen());
        halter.importSperreFreigeben();
    }
}
