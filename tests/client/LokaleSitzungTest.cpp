#include "ClientAnmeldung.h"
#include "Fehler.h"
#include "LokaleSitzung.h"
#include "TempOrdner.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace stammlader;
using namespace stammlader::client;

namespace {

// Each test gets its own runtime folder, for itself and for the client it starts.
class LokaleSitzungTest : public ::testing::Test {
protected:
    TempOrdner laufzeit;
    QByteArray alt = qgetenv("XDG_RUNTIME_DIR");
    QProcess client;

    void SetUp() override { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(laufzeit.pfad())); }
    void TearDown() override
    {
        client.kill();
        client.waitForFinished();
        qputenv("XDG_RUNTIME_DIR", alt);
    }

    void starten(const QStringList& argumente)
    {
        client.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        client.start(QStringLiteral(DEXTRION_CLIENT), argumente);
        ASSERT_TRUE(client.waitForStarted());
    }

    // Waits for the client's next line: "Angemeldet: ..." once the logon is
    // published, "Anmeldung in ..." once a delayed client is ready.
    void aufZeileWarten(const QByteArray& anfang)
    {
        while (!client.canReadLine() && client.waitForReadyRead(10000)) {
        }
        const QByteArray zeile = client.readLine();
        ASSERT_TRUE(zeile.startsWith(anfang)) << zeile.constData();
    }
    void aufAnmeldungWarten() { aufZeileWarten("Angemeldet: "); }

    static int fehlernummer(const std::function<void()>& aufruf)
    {
        try {
            aufruf();
        } catch (const Fehler& f) {
            return f.nummer();
        }
        return 0;
    }
};

} // namespace

TEST_F(LokaleSitzungTest, NoClientMeansNoUser)
{
    LokaleSitzung sitzung;
    EXPECT_EQ(sitzung.KlassenName(), QStringLiteral("LocalSession"));
    EXPECT_EQ(fehlernummer([&] { (void)sitzung.Version(); }), KeinBenutzerAngemeldet);
    EXPECT_EQ(fehlernummer([&] { (void)sitzung.BenutzerKennung(); }), KeinBenutzerAngemeldet);
    EXPECT_EQ(fehlernummer([&] { (void)sitzung.SessionId(); }), Fehlernummer::NichtUnterstützt);
}

TEST_F(LokaleSitzungTest, LogonIsSeenAndDialogAbmeldenEndsTheClient)
{
    starten({QStringLiteral("--benutzer"), QStringLiteral("MUSTER")});
    aufAnmeldungWarten();
    LokaleSitzung sitzung;
    EXPECT_EQ(sitzung.Version(), QStringLiteral("3.24.0.1"));
    EXPECT_EQ(sitzung.BenutzerKennung(), QStringLiteral("MUSTER"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(AnmeldungsDatei()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    sitzung.DialogAbmelden();
    ASSERT_TRUE(client.waitForFinished(10000));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_EQ(fehlernummer([&] { (void)sitzung.Version(); }), KeinBenutzerAngemeldet);
}

TEST_F(LokaleSitzungTest, NoUserBeforeTheDelayedLogon)
{
    starten({QStringLiteral("--benutzer"), QStringLiteral("MUSTER"), QStringLiteral("--anmelden-nach"),
             QStringLiteral("3600")});
    aufZeileWarten("Anmeldung in 3600 s: MUSTER");
    LokaleSitzung sitzung;
    EXPECT_EQ(fehlernummer([&] { (void)sitzung.Version(); }), KeinBenutzerAngemeldet);
    client.terminate();
    ASSERT_TRUE(client.waitForFinished(10000));
    EXPECT_EQ(client.exitCode(), 0);
}

TEST_F(LokaleSitzungTest, AnEndedClientLeavesNoUser)
{
    struct Fall {
        const char* name;
        int signal;
    };
    for (const Fall& fall : {Fall{"terminated", SIGTERM}, Fall{"killed", SIGKILL}}) {
        SCOPED_TRACE(fall.name);
        starten({QStringLiteral("--benutzer"), QStringLiteral("MUSTER")});
        aufAnmeldungWarten();
        ::kill(pid_t(client.processId()), fall.signal);
        ASSERT_TRUE(client.waitForFinished(10000));
        LokaleSitzung sitzung;
        EXPECT_EQ(fehlernummer([&] { (void)sitzung.Version(); }), KeinBenutzerAngemeldet);
    }
}

TEST_F(LokaleSitzungTest, BadArgumentsEndWithCode2)
{
    const QStringList fälle[] = {
        {},
        {QStringLiteral("--benutzer"), QString()},
        {QStringLiteral("--benutzer"), QStringLiteral("A\nB")},
        {QStringLiteral("--benutzer"), QStringLiteral("MUSTER"), QStringLiteral("--anmelden-nach"), QStringLiteral("bald")},
    };
    for (const QStringList& argumente : fälle) {
        SCOPED_TRACE(argumente.join(QLatin1Char(' ')).toStdString());
        starten(argumente);
        ASSERT_TRUE(client.waitForFinished(10000));
        EXPECT_EQ(client.exitCode(), 2);
    }
}

TEST_F(LokaleSitzungTest, HelpAndFaultsAreGermanOnly)
{
    struct Fall {
        QStringList argumente;
        int code;
        const char* erwartet;
    };
    const Fall fälle[] = {
        {{QStringLiteral("--help")}, 0, "Aufruf: dextrion-client --benutzer NAME"},
        {{QStringLiteral("-h")}, 0, "quiLOGA Dextrion Client.exe"},
        {{QStringLiteral("--bunt")}, 2, "unbekannte Option '--bunt'"},
        {{QStringLiteral("--benutzer")}, 2, "einer Option fehlt ihr Wert"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.argumente.join(QLatin1Char(' ')).toStdString());
        starten(f.argumente);
        ASSERT_TRUE(client.waitForFinished(10000));
        EXPECT_EQ(client.exitCode(), f.code);
        const QString text = QString::fromUtf8(client.readAllStandardOutput() + client.readAllStandardError());
        EXPECT_TRUE(text.contains(QString::fromUtf8(f.erwartet))) << text.toStdString();
        for (const char* englisch : {"Usage", "Options:", "help-all", "Displays", "Unknown", "Missing value"})
            EXPECT_FALSE(text.contains(QLatin1String(englisch))) << englisch << ": " << text.toStdString();
    }
}

TEST_F(LokaleSitzungTest, FactoryKnowsTheLocalSessionAndPassesTheRestOn)
{
    server::LeereObjektFabrik leer;
    ClientObjektFabrik fabrik(leer);
    auto objekt = fabrik.Erzeugen(QStringLiteral("quiLOGAComClient.LocalSession"));
    ASSERT_TRUE(objekt);
    EXPECT_EQ(objekt->KlassenName(), QStringLiteral("LocalSession"));
    EXPECT_EQ(fehlernummer([&] { (void)fabrik.Erzeugen(QStringLiteral("QDXProxy.CorbaClient")); }),
              Fehlernummer::ObjektErstellung);
}
