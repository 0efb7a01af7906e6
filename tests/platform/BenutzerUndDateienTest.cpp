#include "Benutzername.h"
#include "Benutzerordner.h"
#include "DateiZeit.h"
#include "Datum.h"
#include "Fehler.h"
#include "GrossKleinPfad.h"
#include "OrdnerAnlegen.h"
#include "XdgHome.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

using namespace stammlader;

TEST(Benutzerordner, FollowTheXdgVariables)
{
    XdgHome home;
    EXPECT_EQ(LokaleAnwendungsdaten(), home.daten());
    EXPECT_EQ(WinIniPfad(), home.konfig() + QStringLiteral("/quiLOGA/WIN.INI"));
    // a relative value is not valid and falls back below home
    qputenv("XDG_DATA_HOME", "relativ");
    EXPECT_EQ(LokaleAnwendungsdaten(), QDir::homePath() + QStringLiteral("/.local/share"));
}

TEST(Benutzername, IsTheAccountName)
{
    const auto name = BetriebssystemBenutzer();
    ASSERT_TRUE(name.has_value());
    EXPECT_FALSE(name->isEmpty());
    EXPECT_FALSE(name->contains(QChar(0)));
}

TEST(DateiZeit, GivesTheModificationTimeOrFails)
{
    TempOrdner tmp;
    const QString datei = tmp.schreiben(QStringLiteral("a.ini"), "x");
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime zeit(QDate(2024, 1, 2), QTime(13, 30, 5, 250), Qt::LocalTime);
    ASSERT_TRUE(f.setFileTime(zeit, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_DOUBLE_EQ(DateiGeändert(datei), DateTimeZuDatum(QDateTime(zeit.date(), zeit.time(), Qt::UTC)));
    try {
        DateiGeändert(tmp.datei(QStringLiteral("fehlt.ini")));
        FAIL();
    } catch (const Fehler& e) {
        EXPECT_EQ(e.nummer(), 53);
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Datei nicht gefunden")));
    }
}

TEST(OrdnerAnlegen, CreatesEveryMissingFolder)
{
    TempOrdner tmp;
    const QString tief = tmp.datei(QStringLiteral("a/b c/d")) + QLatin1Char('/');
    OrdnerAnlegen(tief);
    EXPECT_TRUE(QFileInfo(tief).isDir());
    OrdnerAnlegen(tief);   // existing: nothing to do
    const QString datei = tmp.schreiben(QStringLiteral("datei"), "x");
    EXPECT_THROW(OrdnerAnlegen(datei + QStringLiteral("/unter")), Fehler);
}

TEST(GroßKleinPfad, FindsTheFileNameWithoutRegardToCase)
{
    TempOrdner tmp;
    tmp.schreiben(QStringLiteral("QuiLoga.INI"), "x");
    QDir().mkpath(tmp.datei(QStringLiteral("quiloga.ini.d")));
    EXPECT_EQ(GroßKleinPfad(tmp.datei(QStringLiteral("quiLOGA.ini"))), tmp.datei(QStringLiteral("QuiLoga.INI")));
    EXPECT_EQ(GroßKleinPfad(tmp.datei(QStringLiteral("fehlt.ini"))), tmp.datei(QStringLiteral("fehlt.ini")));
    EXPECT_TRUE(DateiImOrdnerOhneGroßKlein(tmp.pfad(), QStringLiteral("quiloga.ini")));
    EXPECT_FALSE(DateiImOrdnerOhneGroßKlein(tmp.pfad(), QStringLiteral("QUILOGA.INI.D")));
    EXPECT_FALSE(DateiImOrdnerOhneGroßKlein(tmp.datei(QStringLiteral("fehlt")), QStringLiteral("quiloga.ini")));
}
