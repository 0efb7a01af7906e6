#include "Sqlite.h"
#include "TempOrdner.h"
#include "Werte.h"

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

// The page cache stays small while keys arrive in order, however much is
// written, and grows to its bound once keys in scattered order make it read
// more pages than it holds: from an insert's index search or a look-up.
TEST(SqliteSeitencache, GrowsOnlyWhenPagesAreReadAgain)
{
    using objektserver::SqliteDatenbank;
    constexpr int kZeilen = 60000;   // about 30 MB: twice the small cache
    auto cache = [](SqliteDatenbank& db) {
        objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("PRAGMA cache_size"));
        return a.schritt() ? -a.ganzzahl(0) : 0;
    };
    auto schlüssel = [](int i, bool gestreut) {
        const int k = gestreut ? int(qint64(i) * 7919 % 1000003) : i;
        return QStringLiteral("%1").arg(k, 9, 10, QLatin1Char('0')) + QString(200, u'ü');
    };
    struct Fall {
        const char* name;
        bool gestreut;
        bool lesen;   // then each row looked up in that order by a new connection
        qint64 erwartet;
    };
    const Fall fälle[] = {
        {"ascending inserts", false, false, SqliteDatenbank::CacheKleinKb},
        {"scattered inserts", true, false, SqliteDatenbank::CacheGrossKb},
        {"ascending inserts, then scattered look-ups", false, true, SqliteDatenbank::CacheGrossKb},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        TempOrdner ordner;
        const QString pfad = ordner.datei(QStringLiteral("t.db"));
        {
            SqliteDatenbank db(pfad, true);
            db.ausfuehren("CREATE TABLE t (n INTEGER PRIMARY KEY, k TEXT UNIQUE, v TEXT)");
            EXPECT_EQ(cache(db), SqliteDatenbank::CacheKleinKb);
            db.schreibenBeginnen();
            for (int i = 1; i <= kZeilen; ++i) {
                objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("INSERT INTO t (k, v) VALUES (?, ?)"));
                a.binden(1, schlüssel(i, f.gestreut));
                a.binden(2, QStringLiteral("Wert %1").arg(i));
                a.einreihen();
            }
            db.bestaetigen();
            if (!f.lesen) {
                EXPECT_EQ(cache(db), f.erwartet);
            }
        }
        if (!f.lesen)
            continue;
        SqliteDatenbank db(pfad, false);
        for (int i = 0; i < kZeilen; i += 3) {
            const int n = int(qint64(i) * 7919 % kZeilen) + 1;
            objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("SELECT v FROM t WHERE k = ?"));
            a.binden(1, schlüssel(n, false));
            ASSERT_TRUE(a.schritt());
            EXPECT_EQ(a.text(0), QStringLiteral("Wert %1").arg(n));
        }
        EXPECT_EQ(cache(db), f.erwartet);
    }
}
