#include "AnsichtRecorder.h"
#include "Chiffre.h"
#include "Editor.h"
#include "Fehler.h"
#include "ProfilDatei.h"
#include "Serververbindung.h"
#include "ServerMocks.h"
#include "Steuerung.h"
#include "TempOrdner.h"
#include "Uhr.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace stammlader;
using namespace stammlader::app;
using namespace stammlader::server;
using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

class KeinEditor : public Editorstart {
public:
    std::optional<qint64> Starten(const QString&) override { return std::nullopt; }
};

// Knows the identifiers a test gives it; logs every creation.
class TestFabrik : public ObjektFabrik {
public:
    std::map<QString, std::function<std::shared_ptr<Objekt>()>> bekannt;
    QStringList erzeugt;
    std::shared_ptr<Objekt> Erzeugen(const QString& id) override
    {
        erzeugt << id;
        const auto it = bekannt.find(id);
        if (it == bekannt.end())
            throw Fehler::objektErstellung();
        return it->second();
    }
};

struct FesteKonfiguration : ClientKonfiguration {
    explicit FesteKonfiguration(QString p = {}, QString n = {}) : protokoll(std::move(p)), name(std::move(n)) {}
    QString protokoll, name;
    QString ServerProtokoll() override { return protokoll; }
    QString ServerName() override { return name; }
};

std::shared_ptr<NiceMock<MockSession>> sitzung(const QString& klasse)
{
    auto s = std::make_shared<NiceMock<MockSession>>();
    ON_CALL(*s, KlassenName()).WillByDefault(Return(klasse));
    return s;
}

// A server session that takes the logon on the given try (0: never).
std::shared_ptr<NiceMock<MockSession>> serverSitzung(int erfolgBeiVersuch)
{
    auto s = sitzung(QStringLiteral("Session"));
    auto versuch = std::make_shared<int>(0);
    ON_CALL(*s, SessionAnmelden(_, _, _)).WillByDefault([versuch, erfolgBeiVersuch](auto&, auto&, auto&) {
        return ++*versuch == erfolgBeiVersuch;
    });
    ON_CALL(*s, SessionId()).WillByDefault([versuch, erfolgBeiVersuch] {
        return erfolgBeiVersuch && *versuch >= erfolgBeiVersuch ? QStringLiteral("S-1") : QString();
    });
    return s;
}

class SerververbindungTest : public ::testing::Test {
protected:
    TempOrdner ordner;     // program folder, client installation and a process tree
    AnsichtRecorder ansicht;
    TestUhr uhr{QDateTime(QDate(2024, 3, 18), QTime(14, 30, 15), Qt::UTC)};
    TestFabrik fabrik;
    KeinEditor editor;
    Steuerung st{Umgebung{ansicht, uhr, fabrik, editor, ordner.datei(QStringLiteral("Lieferung")),
                          ordner.pfad()}};
    FesteKonfiguration konfiguration{QStringLiteral("NCACN_IP_TCP"), QStringLiteral("DXSRV")};
    int konfigurationen = 0;
    std::optional<Anmeldedaten> anmeldedaten = Anmeldedaten{QStringLiteral("Techniker"), QStringLiteral("geheim")};
    Serververbindung verbindung{st,
                                [this] {
                                    ++konfigurationen;
                                    return std::make_unique<FesteKonfiguration>(konfiguration);
                                },
                                [this] {
                                    if (!anmeldedaten)
                                        throw Fehler(-90000, QStringLiteral("Wert nicht entschlüsselbar"));
                                    return *anmeldedaten;
                                },
                                ordner.datei(QStringLiteral("proc"))};
    QString arbeitsordner = QDir::currentPath();

    void SetUp() override
    {
        QDir().mkpath(ordner.datei(QStringLiteral("Lieferung")));
        QDir().mkpath(ordner.datei(QStringLiteral("proc")));
        st.Zustand().ProgrammPfad = ordner.datei(QStringLiteral("Lieferung")) + QLatin1Char('/');
        st.Zustand().LogDatei = st.Zustand().ProgrammPfad + QStringLiteral("Stammlader.Log");
    }
    void TearDown() override { QDir::setCurrent(arbeitsordner); }

    // A process in the test's process tree, running the given file.
    void prozess(int id, const QString& pfad)
    {
        QDir().mkpath(ordner.datei(QStringLiteral("proc/%1").arg(id)));
        QFile::link(pfad, ordner.datei(QStringLiteral("proc/%1/exe").arg(id)));
    }
    // The client installed below the test folder and running.
    QString clientStarten()
    {
        const QString client = ordner.datei(QStringLiteral("Programme/Dextrion/Client")) + QLatin1Char('/');
        QDir().mkpath(client);
        prozess(100, client + QStringLiteral("quiLOGA Dextrion Client.exe"));
        return client;
    }
    std::shared_ptr<NiceMock<MockSession>> lokaleSitzung(int fehlVersuche)
    {
        auto s = sitzung(QStringLiteral("LocalSession"));
        auto n = std::make_shared<int>(0);
        ON_CALL(*s, Version()).WillByDefault([n, fehlVersuche] {
            if (++*n <= fehlVersuche)
                throw Fehler(1001, QStringLiteral("Fehler %1").arg(*n));
            return QStringLiteral("3.24.0.1");
        });
        ON_CALL(*s, BenutzerKennung()).WillByDefault(Return(QStringLiteral("MUSTER")));
        fabrik.bekannt[QStringLiteral("quiLOGAComClient.LocalSession")] = [s] { return s; };
        return s;
    }
    void kommandozeile(const QString& kz)
    {
        st.Zustand().AutoStart = true;
        st.Zustand().Kommandozeile = kz;
    }
};

// --- command line ------------------------------------------------------------

TEST_F(SerververbindungTest, CommandLineGivesServerProtocolAndLogFile)
{
    const QString logs = ordner.datei(QStringLiteral("Logs"));
    QDir().mkpath(logs);
    struct Fall {
        QString kommandozeile;
        QString server, protokoll, logDatei;
    };
    const QString standard = st.Zustand().LogDatei;
    const QString protokollDatei = logs + QStringLiteral("/Protokoll Import 18.03.2024 14 30 15.txt");
    const Fall fälle[] = {
        {QStringLiteral("S:SRV1 P:NCACN_IP_TCP L:") + logs, QStringLiteral("SRV1"), QStringLiteral("NCACN_IP_TCP"),
         protokollDatei},
        {QStringLiteral("S:SRV1 P:NCACN_IP_TCP L:") + logs + QLatin1Char('/'), QStringLiteral("SRV1"),
         QStringLiteral("NCACN_IP_TCP"), protokollDatei},
        {QStringLiteral("S:SRV 2 P:ncacn_ip_tcp L:") + ordner.datei(QStringLiteral("fehlt")), QStringLiteral("SRV 2"),
         QStringLiteral("ncacn_ip_tcp"), standard},
        // " P:" after " L:" belongs to the log folder, which then does not exist.
        {QStringLiteral("S:SRV1 L:") + logs + QStringLiteral(" P:IIOP"), QStringLiteral("SRV1"), QString(), standard},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.kommandozeile.toStdString());
        ansicht.protokoll.clear();
        st.Zustand().LogDatei = standard;
        kommandozeile(fall.kommandozeile);
        auto s = serverSitzung(1);
        fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [s] { return s; };
        EXPECT_TRUE(verbindung.ServerVerbinden());
        EXPECT_EQ(ansicht.serverName, fall.server);
        EXPECT_EQ(ansicht.serverProtokoll, fall.protokoll);
        EXPECT_EQ(st.Zustand().LogDatei, fall.logDatei);
        EXPECT_EQ(ansicht.protokoll.value(0), QStringLiteral("Aufruf: ") + fall.kommandozeile);
    }
    // Nothing of the client is used.
    EXPECT_FALSE(fabrik.erzeugt.contains(QStringLiteral("quiLOGAComClient.LocalSession")));
    EXPECT_EQ(konfigurationen, 0);
}

TEST_F(SerververbindungTest, NoSecretOfTheServerNameIsShown)
{
    const QString name = QStringLiteral("host=db password = 'a geheim1' sslpassword=geheim2");
    kommandozeile(QStringLiteral("S:") + name + QStringLiteral(" P:IIOP L:/nirgends"));
    auto corbaClient = sitzung(QStringLiteral("CorbaClient"));
    fabrik.bekannt[QStringLiteral("QDXProxy.CorbaClient")] = [corbaClient] { return corbaClient; };
    // the network way fails with a text that quotes the name, as a careless server would
    fabrik.bekannt[QStringLiteral("QDXProxy.Session")] = [name]() -> std::shared_ptr<Objekt> {
        throw Fehler(-1, QStringLiteral("Der Datenbankserver '") + name + QStringLiteral("' ist nicht erreichbar"));
    };
    EXPECT_FALSE(verbindung.ServerVerbinden());
    const QString alles = ansicht.protokoll.join(QLatin1Char('\n')) + ansicht.serverName;
    EXPECT_FALSE(alles.contains(QStringLiteral("geheim"))) << alles.toStdString();
    EXPECT_EQ(ansicht.protokoll.value(0),
              QStringLiteral("Aufruf: S:host=db password = *** sslpassword=*** P:IIOP L:/nirgends"));
    EXPECT_EQ(ansicht.serverName, QStringLiteral("host=db password = *** sslpassword=***"));
    // an unquoted value runs to the next blank, as libpq reads it: the closing quote goes with it
    EXPECT_TRUE(ansicht.protokoll.contains(
        QStringLiteral("Create:Proxy:Session:Err:Der Datenbankserver 'host=db password = *** sslpassword=*** ist nicht erreichbar")))
        << alles.toStdString();
}

TEST_F(SerververbindungTest, ALogFolderThatCannotBeWrittenKeepsTheProtocolInTheProgramFolder)
{
    // /proc exists and takes no new files, not even from root.
    kommandozeile(QStringLiteral("S:SRV1 P:NCACN_IP_TCP L:/proc"));
    auto s = serverSitzung(1);
    fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [s] { return s; };
    const QString standard = st.Zustand().LogDatei;
    EXPECT_TRUE(verbindung.ServerVerbinden());
    EXPECT_EQ(st.Zustand().LogDatei, standard);
    EXPECT_EQ(ansicht.protokoll.mid(1, 2), (QStringList{QStringLiteral("Protokollordner nicht beschreibbar: /proc/"),
                                                        QStringLiteral("Protokoll in: ") + standard}));
}

TEST_F(SerververbindungTest, CommandLineWithNcacnLogsOnTheLocalWay)
{
    kommandozeile(QStringLiteral("S:SRV1 P:NCACN_IP_TCP L:") + ordner.pfad());
    auto s = serverSitzung(2);
    fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [s] { return s; };
    EXPECT_CALL(*s, SessionAnmelden(QStringLiteral("Techniker"), QStringLiteral("geheim"), QStringLiteral("Stammlader")))
        .Times(2);
    EXPECT_TRUE(verbindung.ServerVerbinden());
    EXPECT_EQ(fabrik.erzeugt, (QStringList{QStringLiteral("quiLOGAComServer.Session"),
                                           QStringLiteral("quiLOGAComServer.Session")}));
    EXPECT_EQ(ansicht.protokoll.mid(1), QStringList{QStringLiteral("Protokoll = NCACN_IP_TCP")});
    EXPECT_EQ(ansicht.logMit(QStringLiteral("Status:")),
              (QStringList{QStringLiteral("Try Login Local 1 / 5"), QStringLiteral("Try Login Local 2 / 5")}));
    EXPECT_TRUE(st.Zustand().SessionAngemeldet);
    EXPECT_EQ(st.Zustand().Session, s);
    EXPECT_TRUE(ansicht.corba.isEmpty());
    for (const QString& zeile : ansicht.log)
        EXPECT_FALSE(zeile.contains(QStringLiteral("geheim")));
}

TEST_F(SerververbindungTest, WithoutPAndLTheCorbaWayIsTriedThenTheLocalOne)
{
    kommandozeile(QStringLiteral("S:SRV1 P:IIOP"));
    auto s = serverSitzung(1);
    fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [s] { return s; };
    EXPECT_TRUE(verbindung.ServerVerbinden());
    EXPECT_TRUE(ansicht.serverName.isEmpty());
    EXPECT_EQ(fabrik.erzeugt, (QStringList{QStringLiteral("QDXProxy.CorbaClient"),
                                           QStringLiteral("quiLOGAComServer.Session")}));
    EXPECT_EQ(ansicht.protokoll,
              QStringList{QStringLiteral("Create:Proxy:CorbaClient:Err:Objekterstellung durch ActiveX-Komponente nicht möglich")});
}

// --- login tries -------------------------------------------------------------

TEST_F(SerververbindungTest, FiveFailedCorbaTriesThenALocalLogin)
{
    kommandozeile(QStringLiteral("S:SRV1 P:IIOP L:") + ordner.pfad());
    auto corbaClient = sitzung(QStringLiteral("CorbaClient"));
    auto corba = serverSitzung(0);
    auto lokal = serverSitzung(1);
    fabrik.bekannt[QStringLiteral("QDXProxy.CorbaClient")] = [corbaClient] { return corbaClient; };
    fabrik.bekannt[QStringLiteral("QDXProxy.Session")] = [corba] { return corba; };
    fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [lokal] { return lokal; };
    // both ways reach the same server
    ON_CALL(*corba, ServerKennung()).WillByDefault(Return(QStringLiteral("K-1")));
    ON_CALL(*lokal, ServerKennung()).WillByDefault(Return(QStringLiteral("K-1")));
    {
        InSequence reihenfolge;
        EXPECT_CALL(*corbaClient, InitIP(QStringLiteral("IIOP"), QStringLiteral("SRV1")))
            .WillOnce([](auto&, auto&) { throw Fehler(1, QStringLiteral("kein IP")); });
        EXPECT_CALL(*corbaClient, InitClient(QStringLiteral("IIOP"), QStringLiteral("SRV1"), QString()));
        EXPECT_CALL(*corba, SessionAnmelden(_, _, _)).Times(5);
        EXPECT_CALL(*lokal, SessionAnmelden(_, _, _)).Times(1);
    }
    EXPECT_TRUE(verbindung.ServerVerbinden());
    EXPECT_EQ(ansicht.protokoll.filter(QRegularExpression(QStringLiteral("^Session Anmelden"))),
              QStringList{QStringLiteral("Session Anmelden nach 5 Versuchen erfolglos")});
    EXPECT_TRUE(ansicht.corba.isEmpty());
    EXPECT_EQ(ansicht.logMit(QStringLiteral("Status:")).first(), QStringLiteral("Try Login Corba 1 / 5"));
    EXPECT_EQ(uhr.millisekunden(), 5000);   // one second after each failed try, none after success
    EXPECT_EQ(st.Zustand().ServerWeg, QStringLiteral("lokal"));
    EXPECT_EQ(st.Zustand().ServerKennung, QStringLiteral("K-1"));
    EXPECT_EQ(st.Zustand().NetzwegGrund, QStringLiteral("Session Anmelden nach 5 Versuchen erfolglos"));
    EXPECT_EQ(ansicht.protokoll.filter(QStringLiteral("Hinweis: Der Netzweg ist gescheitert")).size(), 1);
}

TEST_F(SerververbindungTest, AfterAFailedNetworkWayOnlyTheSameServerIsTakenTheLocalWay)
{
    struct Fall {
        const char* name;
        bool netzErzeugt;     // the network session could be created (its server was reached)
        QString netzKennung;
        QString lokalKennung;
        QString grund;        // the network way's reason in the fault line
    };
    const Fall fälle[] = {
        {"another server", true, QStringLiteral("K-NETZ"), QStringLiteral("K-LOKAL"),
         QStringLiteral("Session Anmelden nach 5 Versuchen erfolglos: Verbindung abgebrochen")},
        {"the network server was never reached", false, QString(), QStringLiteral("K-LOKAL"),
         QStringLiteral("Zertifikat nicht vertrauenswürdig")},
        {"neither knows its identity", true, QString(), QString(),
         QStringLiteral("Session Anmelden nach 5 Versuchen erfolglos: Verbindung abgebrochen")},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        ansicht.protokoll.clear();
        fabrik.erzeugt.clear();
        st.Zustand().SessionAngemeldet = false;
        kommandozeile(QStringLiteral("S:dbhost P:IIOP L:") + ordner.pfad());
        auto corbaClient = sitzung(QStringLiteral("CorbaClient"));
        auto corba = sitzung(QStringLiteral("Session"));
        ON_CALL(*corba, SessionAnmelden(_, _, _)).WillByDefault([](auto&, auto&, auto&) -> bool {
            throw Fehler(7, QStringLiteral("Verbindung abgebrochen"));
        });
        ON_CALL(*corba, ServerKennung()).WillByDefault(Return(f.netzKennung));
        auto lokal = serverSitzung(1);
        ON_CALL(*lokal, ServerKennung()).WillByDefault(Return(f.lokalKennung));
        ON_CALL(*lokal, ServerOrt()).WillByDefault(Return(QStringLiteral("/srv/lokal.db")));
        EXPECT_CALL(*lokal, SessionAnmelden(_, _, _)).Times(0);
        fabrik.bekannt[QStringLiteral("QDXProxy.CorbaClient")] = [corbaClient] { return corbaClient; };
        if (f.netzErzeugt)
            fabrik.bekannt[QStringLiteral("QDXProxy.Session")] = [corba] { return corba; };
        else
            fabrik.bekannt[QStringLiteral("QDXProxy.Session")] = []() -> std::shared_ptr<Objekt> {
                throw Fehler(8, QStringLiteral("Zertifikat nicht vertrauenswürdig"));
            };
        fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [lokal] { return lokal; };

        EXPECT_FALSE(verbindung.ServerVerbinden());
        EXPECT_FALSE(st.Zustand().SessionAngemeldet);
        EXPECT_TRUE(st.Zustand().ServerWeg.isEmpty());
        EXPECT_EQ(st.Zustand().NetzwegGrund, f.grund);
        const QString unbekannt = QStringLiteral("unbekannt");
        EXPECT_TRUE(ansicht.protokoll.contains(
            QStringLiteral("Fehler: Der Netzweg zum Server 'dbhost' (Kennung %1) ist gescheitert: %2")
                .arg(f.netzKennung.isEmpty() ? unbekannt : f.netzKennung, f.grund)))
            << ansicht.protokoll.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ansicht.protokoll.contains(
            QStringLiteral("Der lokale Weg führt zum Server '/srv/lokal.db' (Kennung %1), nicht nachweislich zum "
                           "selben; es wird nichts importiert.")
                .arg(f.lokalKennung.isEmpty() ? unbekannt : f.lokalKennung)))
            << ansicht.protokoll.join(QLatin1Char('\n')).toStdString();
        ::testing::Mock::VerifyAndClearExpectations(lokal.get());
    }
}

TEST_F(SerververbindungTest, TheWayTakenAndTheServersIdentityAreKept)
{
    kommandozeile(QStringLiteral("S:dbhost P:IIOP L:") + ordner.pfad());
    auto corbaClient = sitzung(QStringLiteral("CorbaClient"));
    auto corba = serverSitzung(1);
    ON_CALL(*corba, ServerKennung()).WillByDefault(Return(QStringLiteral("K-NETZ")));
    fabrik.bekannt[QStringLiteral("QDXProxy.CorbaClient")] = [corbaClient] { return corbaClient; };
    fabrik.bekannt[QStringLiteral("QDXProxy.Session")] = [corba] { return corba; };
    EXPECT_TRUE(verbindung.ServerVerbinden());
    EXPECT_EQ(st.Zustand().ServerWeg, QStringLiteral("netz"));
    EXPECT_EQ(st.Zustand().ServerKennung, QStringLiteral("K-NETZ"));
    EXPECT_TRUE(st.Zustand().NetzwegGrund.isEmpty());
}

TEST_F(SerververbindungTest, ACorbaLoginShowsCorba)
{
    kommandozeile(QStringLiteral("S:SRV1 P:IIOP L:") + ordner.pfad());
    auto corbaClient = sitzung(QStringLiteral("CorbaClient"));
    auto corba = serverSitzung(3);
    fabrik.bekannt[QStringLiteral("QDXProxy.CorbaClient")] = [corbaClient] { return corbaClient; };
    fabrik.bekannt[QStringLiteral("QDXProxy.Session")] = [corba] { return corba; };
    EXPECT_TRUE(verbindung.ServerVerbinden());
    EXPECT_EQ(ansicht.corba, QStringLiteral("Corba"));
    EXPECT_EQ(st.Zustand().Session, corba);
    EXPECT_FALSE(fabrik.erzeugt.contains(QStringLiteral("quiLOGAComServer.Session")));
}

TEST_F(SerververbindungTest, LoginLoopOutcomes)
{
    struct Fall {
        const char* name;
        std::function<std::shared_ptr<NiceMock<MockSession>>()> sitzung;
        bool ergebnis;
        int versuche;   // SessionAnmelden calls
        bool erfolglosZeile;
    };
    const Fall fälle[] = {
        {"session id ends at once", [] { return serverSitzung(1); }, true, 1, false},
        {"true without a session id still counts after all tries",
         [] {
             auto s = sitzung(QStringLiteral("Session"));
             ON_CALL(*s, SessionAnmelden(_, _, _)).WillByDefault(Return(true));
             return s;
         },
         true, 5, false},
        {"faults on every call",
         [] {
             auto s = sitzung(QStringLiteral("Session"));
             ON_CALL(*s, SessionAnmelden(_, _, _)).WillByDefault([](auto&, auto&, auto&) -> bool {
                 throw Fehler(7, QStringLiteral("Verbindung abgelehnt"));
             });
             ON_CALL(*s, SessionId()).WillByDefault([]() -> QString { throw Fehler(7, QStringLiteral("nein")); });
             return s;
         },
         false, 5, true},
        {"refused", [] { return serverSitzung(0); }, false, 5, true},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        ansicht.protokoll.clear();
        auto s = fall.sitzung();
        EXPECT_CALL(*s, SessionAnmelden(_, _, _)).Times(fall.versuche);
        fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [s] { return s; };
        st.Zustand().SessionAngemeldet = false;
        EXPECT_EQ(verbindung.LocalSessionAnmelden(5), fall.ergebnis);
        EXPECT_EQ(st.Zustand().SessionAngemeldet, fall.ergebnis);
        EXPECT_EQ(ansicht.protokoll.contains(QStringLiteral("Session Anmelden nach 5 Versuchen erfolglos")),
                  fall.erfolglosZeile);
        ::testing::Mock::VerifyAndClearExpectations(s.get());
    }
}

TEST_F(SerververbindungTest, CreationFaultsAndUnreadableCredentials)
{
    EXPECT_FALSE(verbindung.CorbaSessionAnmelden(5));
    EXPECT_FALSE(verbindung.LocalSessionAnmelden(5));
    const QString text = QStringLiteral("Objekterstellung durch ActiveX-Komponente nicht möglich");
    EXPECT_EQ(ansicht.protokoll, (QStringList{QStringLiteral("Create:Proxy:Session:Err:") + text,
                                              QStringLiteral("Create:ComServer:Session:Err:") + text}));

    ansicht.protokoll.clear();
    anmeldedaten.reset();
    auto s = serverSitzung(1);
    EXPECT_CALL(*s, SessionAnmelden(_, _, _)).Times(0);
    fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [s] { return s; };
    EXPECT_FALSE(verbindung.LocalSessionAnmelden(5));
    EXPECT_EQ(ansicht.protokoll,
              QStringList{QStringLiteral("Anmeldedaten aus Stammlader.ini nicht lesbar: Wert nicht entschlüsselbar")});
}

// --- the technical login from Stammlader.ini ---------------------------------

TEST(TechnischeAnmeldung, FromTheProfileFileWithDefaults)
{
    TempOrdner o;
    const QByteArray alt = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(o.datei(QStringLiteral("konfig"))));
    const QString geschützt = Verschlüsseln(QStringLiteral("Sehr=Geheim"));
    struct Fall {
        const char* name;
        QByteArray ini;   // empty: no file
        QString benutzer, passwort;
        bool fehler = false;
    };
    const Fall fälle[] = {
        {"no file", {}, QStringLiteral("Service"), QStringLiteral("8026917")},
        {"other section", "[Sonst]\r\nBenutzer=X\r\n", QStringLiteral("Service"), QStringLiteral("8026917")},
        {"plain", "[Anmeldung]\r\nBenutzer=Import\r\nPasswort=abc 123\r\n", QStringLiteral("Import"),
         QStringLiteral("abc 123")},
        {"protected", "[anmeldung]\r\npasswort={" + geschützt.toLatin1() + "}\r\n", QStringLiteral("Service"),
         QStringLiteral("Sehr=Geheim")},
        {"damaged", "[Anmeldung]\r\nPasswort={AAAA}\r\n", {}, {}, true},
    };
    int n = 0;
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        const QString programm = o.datei(QStringLiteral("p%1").arg(++n)) + QLatin1Char('/');
        QDir().mkpath(programm);
        if (!fall.ini.isEmpty())
            o.schreiben(QStringLiteral("p%1/Stammlader.ini").arg(n), fall.ini);
        if (fall.fehler) {
            EXPECT_THROW(TechnischeAnmeldungLesen(programm), Fehler);
            continue;
        }
        const Anmeldedaten d = TechnischeAnmeldungLesen(programm);
        EXPECT_EQ(d.benutzer, fall.benutzer);
        EXPECT_EQ(d.passwort, fall.passwort);
    }
    qputenv("XDG_CONFIG_HOME", alt);
}

// --- the client case -----------------------------------------------------------

TEST_F(SerververbindungTest, LoginWaitUntilTheClientReportsAUser)
{
    const QString client = clientStarten();
    ordner.schreiben(QStringLiteral("Programme/Dextrion/quiLOGA.ini"), "[Server]\r\n");
    lokaleSitzung(2);

    EXPECT_TRUE(verbindung.GetClientDialog());
    EXPECT_EQ(st.Zustand().ClientVerzeichnis, client);
    EXPECT_EQ(ordner.lesen(QStringLiteral("Lieferung/quiLOGA.ini")), QByteArray("[Server]\r\n"));
    EXPECT_EQ(ansicht.logMit(QStringLiteral("Status:")),
              (QStringList{QStringLiteral("Warte auf Login 1 / 100"), QStringLiteral("Warte auf Login 2 / 100"),
                           QStringLiteral("Warte auf Login 3 / 100")}));
    EXPECT_EQ(ansicht.info, QStringLiteral("Err: Fehler 1"));   // the first fault stays
    EXPECT_EQ(konfigurationen, 3);
    EXPECT_FALSE(ansicht.minimiert);
    EXPECT_FALSE(st.Zustand().WarteAufLogin);
    EXPECT_EQ(ansicht.serverProtokoll, QStringLiteral("NCACN_IP_TCP"));
    EXPECT_EQ(ansicht.serverName, QStringLiteral("DXSRV"));
    EXPECT_EQ(st.Zustand().BenutzerKennung, QStringLiteral("MUSTER"));
    EXPECT_EQ(ansicht.protokoll, QStringList{QStringLiteral("Angemeldeter Benutzer: MUSTER")});
}

TEST_F(SerververbindungTest, TheObjectServerServiceOnThisMachineMeansCorba)
{
    clientStarten();
    prozess(200, QStringLiteral("/opt/dx/QDXSERVICE.EXE"));
    lokaleSitzung(0);
    EXPECT_TRUE(verbindung.GetClientDialog());
    EXPECT_EQ(ansicht.serverProtokoll, QStringLiteral("CORBA"));
}

TEST_F(SerververbindungTest, LoginWaitEndsWithoutSuccess)
{
    struct Fall {
        const char* name;
        bool abbruch;
        int pässe;
    };
    for (const Fall fall : {Fall{"hundred passes", false, 100}, Fall{"Beenden pressed", true, 0}}) {
        SCOPED_TRACE(fall.name);
        ansicht.log.clear();
        lokaleSitzung(1000);
        st.Zustand().AbbruchGewünscht = false;
        if (fall.abbruch)
            ansicht.beiEreignissen = [&] { st.Zustand().AbbruchGewünscht = true; };
        EXPECT_FALSE(verbindung.GetClientDialog());
        EXPECT_EQ(ansicht.logMit(QStringLiteral("Status:")).size(), fall.pässe);
        EXPECT_FALSE(ansicht.minimiert);
        EXPECT_FALSE(st.Zustand().WarteAufLogin);
        EXPECT_TRUE(ansicht.protokoll.isEmpty());
    }
}

TEST_F(SerververbindungTest, NoLocalSessionObject)
{
    EXPECT_FALSE(verbindung.GetClientDialog());
    EXPECT_EQ(ansicht.protokoll, QStringList{QStringLiteral("Fehler in GetClientDialog(A)")});
    EXPECT_FALSE(st.Zustand().WarteAufLogin);
}

TEST_F(SerververbindungTest, ProfileFileIsLookedForUpwardsAndNotFoundElsewhere)
{
    // Above the client folder at any depth, the nearest one wins.
    const QString client = clientStarten();
    ordner.schreiben(QStringLiteral("Programme/quiloga.ini"), "weit");
    ordner.schreiben(QStringLiteral("Programme/Dextrion/QUILOGA.INI"), "nah");
    ordner.schreiben(QStringLiteral("Lieferung/quiLOGA.ini"), "alt");
    verbindung.GetQuilogaIni();
    EXPECT_EQ(ordner.lesen(QStringLiteral("Lieferung/quiLOGA.ini")), QByteArray("nah"));
    EXPECT_EQ(QDir(st.Zustand().ProgrammPfad).entryList(QDir::Files).size(), 1);

    // No client running: nothing found, nothing copied.
    QFile::remove(ordner.datei(QStringLiteral("proc/100/exe")));
    st.Zustand().ClientVerzeichnis.clear();
    verbindung.GetQuilogaIni();
    EXPECT_TRUE(st.Zustand().ClientVerzeichnis.isEmpty());
}

TEST_F(SerververbindungTest, ClientCaseCopiesLibrariesAndChangesFolder)
{
    const QString client = clientStarten();
    ordner.schreiben(QStringLiteral("Programme/Dextrion/Client/QDXProxy.net.dll"), "proxy");
    ordner.schreiben(QStringLiteral("Programme/Dextrion/Client/crypto.dll"), "krypto");
    lokaleSitzung(0);
    konfiguration.protokoll = QStringLiteral("IIOP");
    auto s = serverSitzung(1);
    fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [s] { return s; };

    EXPECT_TRUE(verbindung.ServerVerbinden());
    EXPECT_EQ(ordner.lesen(QStringLiteral("Lieferung/QDXProxy.net.dll")), QByteArray("proxy"));
    EXPECT_EQ(ordner.lesen(QStringLiteral("Lieferung/crypto.dll")), QByteArray("krypto"));
    EXPECT_FALSE(QFile::exists(ordner.datei(QStringLiteral("Lieferung/VBorb.net.dll"))));
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), client);
    EXPECT_TRUE(st.Zustand().ClientBereit);
    EXPECT_EQ(fabrik.erzeugt, (QStringList{QStringLiteral("quiLOGAComClient.LocalSession"),
                                           QStringLiteral("QDXProxy.CorbaClient"),
                                           QStringLiteral("quiLOGAComServer.Session")}));
}

TEST_F(SerververbindungTest, ClientCaseWithNcacnStartsFromTheLocalSession)
{
    clientStarten();
    lokaleSitzung(0);
    auto s = serverSitzung(1);
    fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [s] { return s; };
    EXPECT_TRUE(verbindung.ServerVerbinden());
    EXPECT_EQ(fabrik.erzeugt, (QStringList{QStringLiteral("quiLOGAComClient.LocalSession"),
                                           QStringLiteral("quiLOGAComClient.LocalSession"),
                                           QStringLiteral("quiLOGAComServer.Session")}));
    EXPECT_EQ(ansicht.protokoll, (QStringList{QStringLiteral("Angemeldeter Benutzer: MUSTER"),
                                              QStringLiteral("Protokoll = NCACN_IP_TCP")}));
}

TEST_F(SerververbindungTest, ClientProgramsAreUpdatedOnlyOnTheServerMachine)
{
    struct Fall {
        const char* name;
        bool serverMaschine;
        bool updater;
        QStringList erwartet;   // protocol lines about the update
        bool ende;
    };
    const Fall fälle[] = {
        {"server machine", true, false,
         {QStringLiteral("- aktualisiere: A.exe"), QStringLiteral("- aktualisiere: b.EXE")}, false},
        {"inside an update", true, true, {}, false},
        {"workstation", false, false, {}, true},
        {"workstation inside an update", false, true, {}, false},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        TempOrdner o;
        const QString programm = o.datei(QStringLiteral("Lieferung")) + QLatin1Char('/');
        const QString client = o.datei(QStringLiteral("Client")) + QLatin1Char('/');
        o.schreiben(QStringLiteral("Lieferung/bin/A.exe"), "A neu");
        o.schreiben(QStringLiteral("Lieferung/bin/b.EXE"), "b neu");
        o.schreiben(QStringLiteral("Lieferung/bin/liesmich.txt"), "");
        o.schreiben(QStringLiteral("Client/A.exe"), "A alt");
        o.schreiben(QStringLiteral("Client/VBorb.net.dll"), "orb");
        if (fall.serverMaschine)
            o.schreiben(QStringLiteral("Client/quiLOGA Dextrion Server.exe"), "");
        if (fall.updater)
            o.schreiben(QStringLiteral("Lieferung/DXUpdate.exe"), "");
        QDir().mkpath(o.datei(QStringLiteral("proc/7")));
        QFile::link(client + QStringLiteral("quiLOGA Dextrion Client.exe"), o.datei(QStringLiteral("proc/7/exe")));

        AnsichtRecorder a;
        Steuerung s{Umgebung{a, uhr, fabrik, editor, programm, o.pfad()}};
        s.Zustand().ProgrammPfad = programm;
        Serververbindung v{s, [] { return std::make_unique<FesteKonfiguration>(); },
                           [] { return Anmeldedaten{}; }, o.datei(QStringLiteral("proc"))};
        lokaleSitzung(0);
        if (fall.ende) {
            EXPECT_THROW(v.ServerVerbinden(), ProgrammBeendet);
            EXPECT_EQ(a.meldungen.value(0).text, QStringLiteral("Dieser Stammlader muss auf dem DX Server ausgeführt werden!"));
            EXPECT_EQ(o.lesen(QStringLiteral("Client/A.exe")), QByteArray("A alt"));
            continue;
        }
        v.ServerVerbinden();
        QStringList aktualisiert = a.protokoll.filter(QStringLiteral("- aktualisiere: "));
        aktualisiert.sort();
        EXPECT_EQ(aktualisiert, fall.erwartet);
        EXPECT_EQ(o.lesen(QStringLiteral("Client/A.exe")), fall.erwartet.isEmpty() ? "A alt" : "A neu");
        EXPECT_FALSE(QFile::exists(client + QStringLiteral("liesmich.txt")));
        EXPECT_EQ(o.lesen(QStringLiteral("Lieferung/VBorb.net.dll")), QByteArray("orb"));
        QDir::setCurrent(arbeitsordner);
    }
}

TEST_F(SerververbindungTest, NoClientRunningMeansNoConnectionOnTheFirstRun)
{
    lokaleSitzung(0);
    EXPECT_FALSE(verbindung.ServerVerbinden());
    EXPECT_EQ(ansicht.protokoll.mid(1),
              (QStringList{QStringLiteral("RTE in Change2ClientDir()"), QStringLiteral("Pfad nicht gefunden: ''"),
                           QStringLiteral("Es konnte nicht in das Verzeichnis"), QStringLiteral("<>"),
                           QStringLiteral("gewechselt werden")}));
    EXPECT_FALSE(st.Zustand().ClientBereit);
}

TEST_F(SerververbindungTest, ARepeatedRunKeepsClientBereitAndTriesWithEmptyNames)
{
    st.Zustand().ClientBereit = true;
    ansicht.serverName = QStringLiteral("ALT");
    lokaleSitzung(1000);
    auto corbaClient = sitzung(QStringLiteral("CorbaClient"));
    fabrik.bekannt[QStringLiteral("QDXProxy.CorbaClient")] = [corbaClient] { return corbaClient; };
    EXPECT_CALL(*corbaClient, InitIP(QString(), QString()));
    auto s = serverSitzung(1);
    fabrik.bekannt[QStringLiteral("quiLOGAComServer.Session")] = [s] { return s; };
    EXPECT_TRUE(verbindung.ServerVerbinden());
    EXPECT_TRUE(fabrik.erzeugt.contains(QStringLiteral("QDXProxy.Session")));
}

TEST(DirLaden, FilesByPatternOrFolders)
{
    TempOrdner o;
    o.schreiben(QStringLiteral("bin/Eins.exe"), "");
    o.schreiben(QStringLiteral("bin/zwei.EXE"), "");
    o.schreiben(QStringLiteral("bin/drei.txt"), "");
    o.schreiben(QStringLiteral("bin/.versteckt.exe"), "");
    o.schreiben(QStringLiteral("bin/Unter/x.exe"), "");
    QDir().mkpath(o.datei(QStringLiteral("bin/Leer.exe")));
    QStringList dateien = DirLaden(o.datei(QStringLiteral("bin")), QStringLiteral("*.exe"));
    dateien.sort();
    EXPECT_EQ(dateien, (QStringList{QStringLiteral("Eins.exe"), QStringLiteral("zwei.EXE")}));
    QStringList ordner = DirLaden(o.datei(QStringLiteral("bin")) + QLatin1Char('/'), QStringLiteral("*.exe"), true);
    ordner.sort();
    EXPECT_EQ(ordner, (QStringList{QStringLiteral("Leer.exe"), QStringLiteral("Unter")}));
    EXPECT_TRUE(DirLaden(o.datei(QStringLiteral("fehlt")), QStringLiteral("*")).isEmpty());
}

} // namespace
