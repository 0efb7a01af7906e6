#include "Fehler.h"
#include "ProfilDatei.h"
#include "TempOrdner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

using namespace stammlader;

namespace {
unsigned modus(const QString& pfad)
{
    struct stat st {};
    return ::stat(QFile::encodeName(pfad).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}
} // namespace

namespace {

// A file as another program of the installation might leave it: comments,
// blank lines, tabs, LF-only line ends, stray bytes, duplicates.
const QByteArray kBeispiel =
    "; Kopfkommentar\r\n"
    "vorDerSektion=1\r\n"
    "[Global]\r\n"
    "ServerName = srv01 ; Rechner\r\n"
    "\tEingerueckt\t=\t wert mit tab \t\r\n"
    "Leer=\r\n"
    "Zitat=\"  in Anf\xFChrung  \"\r\n"
    "Halb=\"offen\r\n"
    "ohne Gleichheitszeichen\r\n"
    "Doppelt=erster\r\n"
    "doppelt=zweiter\r\n"
    "Bin\xE4r=a\x01\x81\xFFz\r\n"
    "=ohne Namen\r\n"
    "\r\n"
    "[Andere]\n"
    "Nur=LF\n"
    "[GLOBAL]\r\n"
    "ServerName=aus der zweiten Sektion\r\n"
    "Spaeter=nur in der zweiten\r\n";

class ProfilDateiTest : public ::testing::Test {
protected:
    void SetUp() override { ProfilCacheLeeren(); }
    void TearDown() override { ProfilCacheLeeren(); }
    QString beispiel() { return m_tmp.schreiben(QStringLiteral("quiLOGA.ini"), kBeispiel); }
    TempOrdner m_tmp;
};

struct LeseFall {
    const char* sektion;
    const char* schlüssel;
    std::optional<QString> erwartet;
};

TEST_F(ProfilDateiTest, ReadsGiveTheResultsOfTheWindowsCalls)
{
    const QString datei = beispiel();
    const LeseFall fälle[] = {
        {"Global", "ServerName", QStringLiteral("srv01 ; Rechner")},
        {"global", "SERVERNAME", QStringLiteral("srv01 ; Rechner")},   // names without regard to case
        {"Global", "Eingerueckt", QStringLiteral("wert mit tab")},     // blanks and tabs trimmed
        {"Global", "Leer", QString()},                                 // present, but empty
        {"Global", "Zitat", QStringLiteral("  in Anführung  ")},       // matching quotes dropped
        {"Global", "Halb", QStringLiteral("\"offen")},
        {"Global", "ohne Gleichheitszeichen", std::nullopt},           // no "=": no key
        {"Global", "Doppelt", QStringLiteral("erster")},               // first key wins
        {"Global", "Binär", QString::fromUtf16(u"a\u0001\u0081ÿz")},              // every byte read as a character
        {"Global", "Spaeter", std::nullopt},                           // only the first section counts
        {"Global", "vorDerSektion", std::nullopt},
        {"Andere", "Nur", QStringLiteral("LF")},
        {"Fehlt", "ServerName", std::nullopt},
        {"Global", "Fehlt", std::nullopt},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(std::string(f.sektion) + "/" + f.schlüssel);
        EXPECT_EQ(ProfilLesen(datei, QString::fromUtf8(f.sektion), QString::fromUtf8(f.schlüssel)), f.erwartet);
    }
    EXPECT_EQ(ProfilLesen(m_tmp.datei(QStringLiteral("gibtsnicht.ini")), QStringLiteral("Global"),
                          QStringLiteral("ServerName")),
              std::nullopt);
}

TEST_F(ProfilDateiTest, ListsKeyNamesInFileOrderEachOnce)
{
    const QString datei = beispiel();
    EXPECT_EQ(ProfilSchlüssel(datei, QStringLiteral("GLOBAL")),
              QStringList({QStringLiteral("ServerName"), QStringLiteral("Eingerueckt"), QStringLiteral("Leer"),
                           QStringLiteral("Zitat"), QStringLiteral("Halb"), QStringLiteral("Doppelt"),
                           QStringLiteral("Binär")}));
    EXPECT_TRUE(ProfilSchlüssel(datei, QStringLiteral("Fehlt")).isEmpty());
    EXPECT_TRUE(ProfilSchlüssel(m_tmp.datei(QStringLiteral("fehlt.ini")), QStringLiteral("Global")).isEmpty());
}

TEST_F(ProfilDateiTest, WritingChangesOneLineAndKeepsTheRest)
{
    const QString datei = beispiel();
    ProfilSchreiben(datei, QStringLiteral("GLOBAL"), QStringLiteral("servername"), QStringLiteral("neu ; Kommentar"));
    QByteArray erwartet = kBeispiel;
    erwartet.replace("ServerName = srv01 ; Rechner", "ServerName=neu ; Kommentar");
    erwartet.replace("\r\n", "\n").replace("\n", "\r\n");   // written back with CR LF throughout
    EXPECT_EQ(m_tmp.lesen(QStringLiteral("quiLOGA.ini")), erwartet);

    // a new key goes after the section's last line, before the blank line
    ProfilSchreiben(datei, QStringLiteral("Global"), QStringLiteral("Neu"), QStringLiteral("Ä"));
    erwartet.replace("=ohne Namen\r\n", "=ohne Namen\r\nNeu=\xC4\r\n");
    EXPECT_EQ(m_tmp.lesen(QStringLiteral("quiLOGA.ini")), erwartet);

    // a new section goes to the end
    ProfilSchreiben(datei, QStringLiteral("User.abc"), QStringLiteral("X"), QStringLiteral("1"));
    erwartet += "[User.abc]\r\nX=1\r\n";
    EXPECT_EQ(m_tmp.lesen(QStringLiteral("quiLOGA.ini")), erwartet);
    EXPECT_EQ(ProfilLesen(datei, QStringLiteral("user.ABC"), QStringLiteral("x")), QStringLiteral("1"));
}

TEST_F(ProfilDateiTest, WritingCreatesTheFileInTheCodePage)
{
    const QString datei = m_tmp.datei(QStringLiteral("neu.ini"));
    ProfilSchreiben(datei, QStringLiteral("Global"), QStringLiteral("Größe"), QStringLiteral("ä€"));
    ProfilSchreiben(datei, QStringLiteral("Global"), QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(m_tmp.lesen(QStringLiteral("neu.ini")), QByteArray("[Global]\r\nGr\xF6\xDF" "e=\xE4\x80\r\nB=2\r\n"));
}

TEST_F(ProfilDateiTest, VeryLongValuesSurvive)
{
    const QString datei = beispiel();
    const QString lang(200000, u'x');
    ProfilSchreiben(datei, QStringLiteral("Global"), QStringLiteral("Lang"), lang);
    ProfilCacheLeeren();
    EXPECT_EQ(ProfilLesen(datei, QStringLiteral("Global"), QStringLiteral("Lang")), lang);
    EXPECT_EQ(ProfilLesen(datei, QStringLiteral("Global"), QStringLiteral("ServerName")),
              QStringLiteral("srv01 ; Rechner"));
}

TEST_F(ProfilDateiTest, DeletingRemovesEveryLineOfTheKeyInTheFirstSection)
{
    const QString datei = beispiel();
    ProfilLöschen(datei, QStringLiteral("global"), QStringLiteral("DOPPELT"));
    EXPECT_EQ(ProfilLesen(datei, QStringLiteral("Global"), QStringLiteral("Doppelt")), std::nullopt);
    QByteArray erwartet = kBeispiel;
    erwartet.replace("Doppelt=erster\r\ndoppelt=zweiter\r\n", "");
    erwartet.replace("\r\n", "\n").replace("\n", "\r\n");
    EXPECT_EQ(m_tmp.lesen(QStringLiteral("quiLOGA.ini")), erwartet);
}

TEST_F(ProfilDateiTest, DeletingSomethingMissingLeavesEverythingAlone)
{
    const QString datei = beispiel();
    ProfilLöschen(datei, QStringLiteral("Global"), QStringLiteral("Fehlt"));
    ProfilLöschen(datei, QStringLiteral("Fehlt"), QStringLiteral("ServerName"));
    EXPECT_EQ(m_tmp.lesen(QStringLiteral("quiLOGA.ini")), kBeispiel);   // not even rewritten
    const QString fehlt = m_tmp.datei(QStringLiteral("fehlt.ini"));
    ProfilLöschen(fehlt, QStringLiteral("Global"), QStringLiteral("X"));
    EXPECT_FALSE(QFileInfo::exists(fehlt));
}

TEST_F(ProfilDateiTest, PicksUpAChangeByAnotherProcess)
{
    const QString datei = beispiel();
    ASSERT_EQ(ProfilLesen(datei, QStringLiteral("Andere"), QStringLiteral("Nur")), QStringLiteral("LF"));
    // same size, replaced by rename as a careful writer does
    QByteArray anders = kBeispiel;
    anders.replace("Nur=LF", "Nur=XY");
    QSaveFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(anders);
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(ProfilLesen(datei, QStringLiteral("Andere"), QStringLiteral("Nur")), QStringLiteral("XY"));
    // and our next write starts from the changed file
    ProfilSchreiben(datei, QStringLiteral("Andere"), QStringLiteral("Zwei"), QStringLiteral("2"));
    EXPECT_TRUE(m_tmp.lesen(QStringLiteral("quiLOGA.ini")).contains("Nur=XY\r\nZwei=2\r\n"));
    QFile::remove(datei);
    EXPECT_EQ(ProfilLesen(datei, QStringLiteral("Andere"), QStringLiteral("Nur")), std::nullopt);
}

TEST_F(ProfilDateiTest, FindsTheFileWithoutRegardToCase)
{
    m_tmp.schreiben(QStringLiteral("QUILOGA.INI"), "[Global]\r\nA=1\r\n");
    const QString datei = m_tmp.datei(QStringLiteral("quiLOGA.ini"));
    EXPECT_EQ(ProfilLesen(datei, QStringLiteral("Global"), QStringLiteral("A")), QStringLiteral("1"));
    ProfilSchreiben(datei, QStringLiteral("Global"), QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(m_tmp.lesen(QStringLiteral("QUILOGA.INI")), QByteArray("[Global]\r\nA=1\r\nB=2\r\n"));
    EXPECT_FALSE(QFileInfo::exists(datei));
}

TEST_F(ProfilDateiTest, KeepsThePermissionsOfTheFile)
{
    const QString datei = beispiel();
    ASSERT_TRUE(QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner));
    ProfilSchreiben(datei, QStringLiteral("Global"), QStringLiteral("X"), QStringLiteral("1"));
    EXPECT_EQ(modus(datei), 0600);
}

TEST_F(ProfilDateiTest, FailedWritesAreErrors)
{
    const QString ohneOrdner = m_tmp.datei(QStringLiteral("fehlt/quiLOGA.ini"));
    try {
        ProfilSchreiben(ohneOrdner, QStringLiteral("Global"), QStringLiteral("X"), QStringLiteral("1"));
        FAIL() << "kein Fehler";
    } catch (const Fehler& f) {
        EXPECT_EQ(f.nummer(), -90000);
        EXPECT_TRUE(f.text().contains(ohneOrdner)) << f.what();
    }
    // a line break would split the line and corrupt the file
    const QString datei = beispiel();
    EXPECT_THROW(ProfilSchreiben(datei, QStringLiteral("Global"), QStringLiteral("X"), QStringLiteral("a\r\nB=b")),
                 Fehler);
    EXPECT_EQ(m_tmp.lesen(QStringLiteral("quiLOGA.ini")), kBeispiel);
}

} // namespace
