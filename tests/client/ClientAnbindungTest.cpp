// The connection's client steps against a real running client stand-in:
// the process search, the profile file, the login wait and the log-off.
#include "AnsichtRecorder.h"
#include "Editor.h"
#include "LokaleSitzung.h"
#include "Serververbindung.h"
#include "Steuerung.h"
#include "TempOrdner.h"
#include "Uhr.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::app;

namespace {

class KeinEditor : public Editorstart {
public:
    std::optional<qint64> Starten(const QString&) override { return std::nullopt; }
};

struct Konfiguration : ClientKonfiguration {
    QString ServerProtokoll() override { return QStringLiteral("IIOP"); }
    QString ServerName() override { return QStringLiteral("DXSRV"); }
};

class ClientAnbindungTest : public ::testing::Test {
protected:
    TempOrdner ordner;
    QByteArray alt = qgetenv("XDG_RUNTIME_DIR");
    QString arbeitsordner = QDir::currentPath();
    QProcess client;
    AnsichtRecorder ansicht;
    SystemUhr uhr;   // the client logs on in real time
    server::LeereObjektFabrik leer;
    client::ClientObjektFabrik fabrik{leer};
    KeinEditor editor;
    Steuerung st{Umgebung{ansicht, uhr, fabrik, editor, ordner.datei(QStringLiteral("Lieferung")), ordner.pfad()}};
    // The process search reads a tree of the test's own: the end-to-end run
    // looks for the client's name among the machine's processes at the same time.
    Serververbindung verbindung{st, [] { return std::make_unique<Konfiguration>(); }, {},
                                ordner.datei(QStringLiteral("proc"))};
    QString clientOrdner;

    void SetUp() override
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ordner.datei(QStringLiteral("laufzeit"))));
        QDir().mkpath(ordner.datei(QStringLiteral("laufzeit")));
        QFile::setPermissions(ordner.datei(QStringLiteral("laufzeit")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(ordner.datei(QStringLiteral("Lieferung")));
        st.Zustand().ProgrammPfad = ordner.datei(QStringLiteral("Lieferung")) + QLatin1Char('/');
        // Installed as on Windows: the client program below the folder of its profile file.
        clientOrdner = ordner.datei(QStringLiteral("quiLOGA/Dextrion Client")) + QLatin1Char('/');
        QDir().mkpath(clientOrdner);
        ordner.schreiben(QStringLiteral("quiLOGA/quiLOGA.ini"), "[Global]\r\nServerProtokoll=IIOP\r\n");
        QFile::copy(QStringLiteral(DEXTRION_CLIENT), clientOrdner + QStringLiteral("quiLOGA Dextrion Client.exe"));
    }
    void TearDown() override
    {
        client.kill();
        client.waitForFinished();
        QDir::setCurrent(arbeitsordner);
        qputenv("XDG_RUNTIME_DIR", alt);
    }
};

TEST_F(ClientAnbindungTest, FindsTheRunningClientAndWaitsForItsUser)
{
    client.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    client.start(QStringLiteral(DEXTRION_CLIENT),
                 {QStringLiteral("--benutzer"), QStringLiteral("MUSTER"), QStringLiteral("--anmelden-nach"),
                  QStringLiteral("1.5")});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(client.waitForReadyRead(10000));   // "Anmeldung in ..."
    const QString eintrag = ordner.datei(QStringLiteral("proc/%1").arg(client.processId()));
    QDir().mkpath(eintrag);
    QFile::link(clientOrdner + QStringLiteral("quiLOGA Dextrion Client.exe"), eintrag + QStringLiteral("/exe"));

    EXPECT_TRUE(verbindung.GetClientDialog());
    EXPECT_EQ(st.Zustand().ClientVerzeichnis, clientOrdner);
    EXPECT_EQ(ordner.lesen(QStringLiteral("Lieferung/quiLOGA.ini")), QByteArray("[Global]\r\nServerProtokoll=IIOP\r\n"));
    EXPECT_GE(ansicht.logMit(QStringLiteral("Status:")).size(), 2);   // the user came after the first pass
    EXPECT_TRUE(ansicht.info.startsWith(QStringLiteral("Err: Am Dextrion Client ist kein Benutzer angemeldet")));
    EXPECT_EQ(ansicht.protokoll, QStringList{QStringLiteral("Angemeldeter Benutzer: MUSTER")});
    EXPECT_EQ(ansicht.serverName, QStringLiteral("DXSRV"));

    // The program's end logs the client's user off, and the client ends.
    st.Zustand().ClientBereit = true;
    EXPECT_THROW(st.ProgrammBeenden(), ProgrammBeendet);
    ASSERT_TRUE(client.waitForFinished(10000));
    EXPECT_EQ(client.exitCode(), 0);
}

} // namespace
