#include "AngehaltenerLauf.h"
#include "Berichtlesen.h"
#include "Programmlauf.h"
#include "TestServer.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include "Datenbank.h"
#include "DatenbankOeffnen.h"

#include <pwd.h>
#include <sys/resource.h>
#include <csignal>
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// A delivery folder with the programs beside it and a server of its own.
class EndeZuEndeTest : public ::testing::Test, protected Programmlauf {
protected:
    ServerOrt serverOrt{ordner};   // a file, or a schema of the test cluster in the run against PostgreSQL
    QString db = serverOrt.ort();

    void SetUp() override { serverNennen(db); }

    void serverAnlegen(const QString& katalog, const QString& version = QStringLiteral("3.24.0.1"),
                       const QString& bereich = QStringLiteral("KH"))
    {
        admin({QStringLiteral("anlegen"), db, katalog});
        admin({QStringLiteral("setzen"), db, QStringLiteral("version"), version});
        admin({QStringLiteral("setzen"), db, QStringLiteral("nutzerbereich"), bereich});
        admin({QStringLiteral("dauerauftrag"), db, QStringLiteral("STATUS_PRÜFEN")});
    }

    // The client installed with its profile file and started for the user MUSTER.
    void clientStarten(QProcess& client, const QStringList& zusatz,
                       const QByteArray& protokoll = QByteArrayLiteral("NCACN_IP_TCP"),
                       const QByteArray& servername = QByteArrayLiteral("localhost"))
    {
        const passwd* konto = ::getpwuid(::getuid());
        ASSERT_NE(konto, nullptr);
        const QString clientOrdner = ordner.datei(QStringLiteral("quiLOGA/Client"));
        QDir().mkpath(clientOrdner);
        ordner.schreiben(QStringLiteral("quiLOGA/quiLOGA.ini"),
                         "[Global]\r\nServerProtokoll=" + protokoll + " ; Transport-Protokoll\r\n[User."
                             + QByteArray(konto->pw_name) + "]\r\nServerName=" + servername + " ; Rechner-Name\r\n");
        const QString clientProgramm = clientOrdner + QStringLiteral("/quiLOGA Dextrion Client.exe");
        QFile::copy(QStringLiteral(DEXTRION_CLIENT), clientProgramm);
        client.setProcessEnvironment(umgebung);
        client.start(clientProgramm, QStringList{QStringLiteral("--benutzer"), QStringLiteral("MUSTER")} + zusatz);
        ASSERT_TRUE(client.waitForStarted());
        ASSERT_TRUE(client.waitForReadyRead(10000));
    }

    // A small delivery of procedures; the scripts as deliveries write them.
    void kleineLieferung(const std::map<QString, QString>& dateien) { lieferungSchreiben(dateien); }

    void demoLieferung()
    {
        QDirIterator it(QStringLiteral(DEMO_ORDNER "/lieferung"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString quelle = it.next();
            const QString ziel = lieferung + quelle.mid(int(qstrlen(DEMO_ORDNER "/lieferung")));
            QDir().mkpath(QFileInfo(ziel).path());
            QFile::copy(quelle, ziel);
        }
        serverAnlegen(QStringLiteral(DEMO_ORDNER "/katalog.json"));
    }

    QString katalog()
    {
        return ordner.schreiben(QStringLiteral("katalog.json"), R"({"klassen": [
            {"name": "Verfahren", "felder": [{"name": "GueltigAb", "typ": "Date"}]},
            {"name": "Kostentraeger", "bezeichnungen": ["Kostenträger"], "identifikation": ["IK"],
             "felder": [{"name": "IK"}, {"name": "Name"}]}]})");
    }

    Ergebnis batch(const QStringList& argumente)
    {
        return starten(lieferung + QStringLiteral("/stammlader-batch"), argumente);
    }
    Ergebnis kommandozeile() { return batch({QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs}); }

    QStringList abfrage(const QString& klasse, const QString& bedingung = {}, const QString& felder = {})
    {
        QStringList args{QStringLiteral("abfrage"), db, klasse};
        if (!bedingung.isEmpty())
            args << bedingung;
        if (!felder.isEmpty())
            args << QStringLiteral("--felder") << felder;
        const Ergebnis e = starten(QStringLiteral(DEXTRION_SERVER), args);
        EXPECT_EQ(e.code, 0) << e.fehler.toStdString();
        return e.aus.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The registration's entries: sequence number, order number, value.
    QStringList registrierung()
    {
        const Ergebnis e = starten(QStringLiteral(DEXTRION_SERVER),
                                   {QStringLiteral("einstellungen"), db, QStringLiteral("DXImport")});
        return e.aus.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

const QString Verfahren = QStringLiteral("( $REV: 1 $ )\n[Verfahren]\nKennung=AUFN\nBezeichnung=Aufnahmesatz\n"
                                         "[Verfahren]\nKennung=ENTL\nBezeichnung=Entlassungsanzeige\n");
const QString Haupt = QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Verfahren.kon)\n(Testlieferung)\n");
const QString Cfg = QStringLiteral("ImportName:DXImport_20261201\n");

bool enthält(const QString& text, const QString& teil) { return text.contains(teil); }

} // namespace

TEST_F(EndeZuEndeTest, DemoDeliveryIsImportedOnceThenDeclined)
{
    demoLieferung();
    const Ergebnis erst = kommandozeile();
    ASSERT_EQ(erst.code, 0) << erst.aus.toStdString() << erst.fehler.toStdString();
    EXPECT_TRUE(enthält(erst.aus, QStringLiteral("Stammlader wird ausgeführt ....")));
    EXPECT_TRUE(enthält(erst.aus, QStringLiteral("Stammlader erfolgreich abgeschlossen")));
    EXPECT_EQ(abfrage(QStringLiteral("Verfahren")).size(), 13);
    EXPECT_EQ(abfrage(QStringLiteral("Fachabteilung")).size(), 480);
    EXPECT_EQ(abfrage(QStringLiteral("Kostentraeger"), QStringLiteral("Kassenart = 7")).size(), 96);
    EXPECT_EQ(abfrage(QStringLiteral("Schluessel"), QStringLiteral("Katalog = 'Bundesland'"),
                      QStringLiteral("Schluessel,Bezeichnung"))
                  .value(15),
              QStringLiteral("TH\tThüringen"));
    // The registration, the standing order made due, the procedures translated.
    const QStringList einträge = registrierung();
    ASSERT_EQ(einträge.size(), 1);
    EXPECT_TRUE(einträge[0].startsWith(QStringLiteral("1\t0\t20261201||"))) << einträge[0].toStdString();
    EXPECT_EQ(abfrage(QStringLiteral("Dauerauftrag"), {}, QStringLiteral("StartZeitpunkt")),
              QStringList{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:01")});
    EXPECT_EQ(abfrage(QStringLiteral("Verfahren"), QStringLiteral("Übersetzt = True")).size(), 13);
    // The protocol file went to the log folder of the command line.
    EXPECT_EQ(QDir(logs).entryList({QStringLiteral("Protokoll Import *.txt")}, QDir::Files).size(), 1);

    const Ergebnis zweit = kommandozeile();
    EXPECT_EQ(zweit.code, 0);
    EXPECT_TRUE(enthält(zweit.aus, QStringLiteral("Import wurde bereits ausgeführt am:"))) << zweit.aus.toStdString();
    EXPECT_TRUE(enthält(zweit.fehler, QStringLiteral("Stammdatenimport wurde bereits ausgeführt")));
    EXPECT_EQ(registrierung().size(), 1);
    // The declined run left the log folder as it found it.
    EXPECT_EQ(QDir(logs).entryList(QDir::Files | QDir::Hidden).size(), 1) << QDir(logs).entryList().join(' ').toStdString();
}

class GleichzeitigeLäufe : public EndeZuEndeTest, public ::testing::WithParamInterface<int> {};

TEST_P(GleichzeitigeLäufe, ImportTheDeliveryOnceWithOneJournalRecordPerFile)
{
    demoLieferung();
    const int n = GetParam();
    std::vector<std::unique_ptr<QProcess>> läufe;
    for (int i = 0; i < n; ++i) {
        const QString log = ordner.datei(QStringLiteral("Logs%1").arg(i));
        QDir().mkpath(log);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(umgebung);
        p->setWorkingDirectory(ordner.pfad());
        p->start(lieferung + QStringLiteral("/stammlader-batch"), {QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + log});
        läufe.push_back(std::move(p));
    }
    int importiert = 0;
    for (auto& p : läufe) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QString aus = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << aus.toStdString() << p->readAllStandardError().toStdString();
        importiert += enthält(aus, QStringLiteral("Stammlader erfolgreich abgeschlossen")) ? 1 : 0;
    }
    EXPECT_EQ(importiert, 1);
    // every identified object once, every file once in the journal
    struct Klasse {
        const char* name;
        const char* identifikation;
        int anzahl;
    } klassen[] = {{"Fachabteilung", "Standort,Schluessel", 480}, {"Kostentraeger", "IK", -1},
                   {"Schluessel", "Katalog,Schluessel", -1}, {"ImportProtokoll", "Datei", -1}};
    for (const Klasse& k : klassen) {
        const QStringList werte = abfrage(QString::fromUtf8(k.name), {}, QString::fromUtf8(k.identifikation));
        EXPECT_FALSE(werte.isEmpty()) << k.name;
        EXPECT_EQ(QSet<QString>(werte.begin(), werte.end()).size(), werte.size()) << k.name;
        if (k.anzahl >= 0) {
            EXPECT_EQ(werte.size(), k.anzahl) << k.name;
        }
    }
    EXPECT_EQ(abfrage(QStringLiteral("Verfahren")).size(), 13);
    EXPECT_EQ(registrierung().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Zwei, GleichzeitigeLäufe, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "Laeufe"; });

class FehlerhafteSätze : public EndeZuEndeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FehlerhafteSätze, AreReportedAndRepeatedOnceInsideAnUpdate)
{
    const bool updater = GetParam();
    serverAnlegen(katalog());
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                     {QStringLiteral("ImportDaten/Verfahren.kon"),
                      Verfahren + QStringLiteral("[Verfahren]\nKennung=XXXX\nGibtEsNicht=1\n")}});
    if (updater)
        ordner.schreiben(QStringLiteral("Lieferung/DXUpdate.exe"), "");
    const Ergebnis e = kommandozeile();
    EXPECT_EQ(e.code, 1) << e.aus.toStdString() << e.fehler.toStdString();
    EXPECT_EQ(abfrage(QStringLiteral("Verfahren")).size(), 2);
    EXPECT_TRUE(enthält(e.fehler, QStringLiteral("Stammlader: ")));   // the faulty records' message
    if (updater) {
        // Five seconds' countdown, then the run once more; no registration.
        for (int n = 5; n >= 1; --n)
            EXPECT_TRUE(enthält(e.fehler, QStringLiteral("Wiederholen (%1)").arg(n)));
        EXPECT_EQ(e.aus.count(QStringLiteral("Stammlader wird ausgeführt ....")), 2);
        EXPECT_TRUE(registrierung().isEmpty());
    } else {
        EXPECT_FALSE(enthält(e.fehler, QStringLiteral("Wiederholen (")));
        EXPECT_EQ(e.aus.count(QStringLiteral("Stammlader wird ausgeführt ....")), 1);
        EXPECT_EQ(registrierung().size(), 1);
        EXPECT_EQ(abfrage(QStringLiteral("Verfahren"), QStringLiteral("Übersetzt = True")).size(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Updater, FehlerhafteSätze, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MitUpdater" : "OhneUpdater"; });

TEST_F(EndeZuEndeTest, ADeliveryWrittenOnLinux)
{
    // line feeds alone, UTF-8, and names in another case than the run asks for
    serverAnlegen(katalog());
    ordner.schreiben(QStringLiteral("Lieferung/dximport.CFG"), Cfg.toUtf8());
    ordner.schreiben(QStringLiteral("Lieferung/ImportDaten/ImportStammDaten.kon"),
                     QStringLiteral("( $REV: 1 $ )\n(#INCLUDE verfahren.kon)\n(Testlieferung)\n").toUtf8());
    ordner.schreiben(QStringLiteral("Lieferung/ImportDaten/Verfahren.kon"),
                     QStringLiteral("( $REV: 1 $ )\n[Kostenträger]\nIK=109999999\nName=Testkasse Köln\n").toUtf8());
    const Ergebnis e = kommandozeile();
    EXPECT_EQ(e.code, 0) << e.aus.toStdString() << e.fehler.toStdString();
    EXPECT_EQ(abfrage(QStringLiteral("Kostentraeger"), {}, QStringLiteral("IK,Name")),
              QStringList{QStringLiteral("109999999\tTestkasse Köln")});
    const QStringList einträge = registrierung();
    ASSERT_EQ(einträge.size(), 1);
    EXPECT_TRUE(einträge[0].startsWith(QStringLiteral("1\t0\t20261201||"))) << einträge[0].toStdString();
}

TEST_F(EndeZuEndeTest, AnOlderServerGetsAReducedImport)
{
    serverAnlegen(katalog(), QStringLiteral("3.23.1.49"));
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                     {QStringLiteral("ImportDaten/Verfahren.kon"), Verfahren}});
    const Ergebnis e = kommandozeile();
    EXPECT_EQ(e.code, 0) << e.aus.toStdString();
    EXPECT_TRUE(enthält(e.aus, QStringLiteral("Vollwertiger Import ab DXVersion: 3.23.1.50")));
}

TEST_F(EndeZuEndeTest, TheKKAreaTakesItsOwnMainScript)
{
    serverAnlegen(katalog(), QStringLiteral("3.24.0.1"), QStringLiteral("KK"));
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                     {QStringLiteral("ImportDaten/ImportStammDatenVU.kon"),
                      QStringLiteral("( $REV: 1 $ )\n[Kostenträger]\nIK=109999999\nName=Testkasse\n")},
                     {QStringLiteral("ImportDaten/Verfahren.kon"), Verfahren}});
    const Ergebnis e = kommandozeile();
    EXPECT_EQ(e.code, 0) << e.aus.toStdString();
    EXPECT_EQ(abfrage(QStringLiteral("Kostentraeger"), {}, QStringLiteral("IK,Name")),
              QStringList{QStringLiteral("109999999\tTestkasse")});
    EXPECT_TRUE(abfrage(QStringLiteral("Verfahren")).isEmpty());
    EXPECT_TRUE(abfrage(QStringLiteral("ImportProtokoll"), {}, QStringLiteral("Datei"))
                    .contains(QStringLiteral("ImportStammDatenVU.kon")));
}

// Names of a wildcard's folder that differ only in case stand together in
// its order (A, a, B, Z); the later twin is a fault and the run ends with
// exit code 1: on a first run, and on a later one whose check finds a.kon
// in the journal (which knows names without regard to case) beside a new A.kon.
class Zwillinge : public EndeZuEndeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Zwillinge, InAWildcardFolderEndTheRunWithExitCode1)
{
    const bool vorher = GetParam();
    serverAnlegen(katalog());
    auto datei = [](const char* name) {
        return QStringLiteral("( $REV: 1 $ )\n[Kostenträger]\nIK=%1\nName=Kasse %1\n").arg(QLatin1String(name));
    };
    std::map<QString, QString> dateien{
        {QStringLiteral("DXImport.cfg"), Cfg},
        {QStringLiteral("ImportDaten/ImportStammDaten.kon"),
         QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Kataloge\\*.kon)\n(Testlieferung)\n")}};
    auto hinzu = [&](std::initializer_list<const char*> namen) {
        for (const char* n : namen)
            dateien[QStringLiteral("ImportDaten/Kataloge/%1.kon").arg(QLatin1String(n))] = datei(n);
        kleineLieferung(dateien);
    };
    QStringList journal;   // Datei and Status, in the order written
    if (vorher) {
        hinzu({"a", "B", "Z"});
        const Ergebnis e = kommandozeile();
        ASSERT_EQ(e.code, 0) << e.aus.toStdString();
        journal = abfrage(QStringLiteral("ImportProtokoll"), {}, QStringLiteral("Datei,Status"));
        ASSERT_EQ(journal.size(), 4);
        // a.kon's record is marked; the main script, read before, writes none
        journal.replaceInStrings(QStringLiteral("Kataloge\\a.kon\t"), QStringLiteral("Kataloge\\a.kon\tE"));
    } else {
        journal << QStringLiteral("Kataloge\\A.kon\t") << QStringLiteral("Kataloge\\a.kon\tE")
                << QStringLiteral("Kataloge\\B.kon\tX") << QStringLiteral("Kataloge\\Z.kon\tX")
                << QStringLiteral("ImportStammDaten.kon\tX");
    }
    hinzu({"a", "B", "A", "Z"});
    const Ergebnis e = kommandozeile();
    EXPECT_EQ(e.code, 1) << e.aus.toStdString() << e.fehler.toStdString();
    EXPECT_TRUE(enthält(e.aus, QStringLiteral("A.kon und a.kon nur in der Groß-/Kleinschreibung"))) << e.aus.toStdString();
    EXPECT_EQ(abfrage(QStringLiteral("ImportProtokoll"), {}, QStringLiteral("Datei,Status")), journal);
}

INSTANTIATE_TEST_SUITE_P(Lauf, Zwillinge, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NachEinemLauf" : "ErsterLauf"; });

TEST_F(EndeZuEndeTest, ASecondDeliveryAppendsItsRegistration)
{
    serverAnlegen(katalog());
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                     {QStringLiteral("ImportDaten/Verfahren.kon"), Verfahren}});
    ASSERT_EQ(kommandozeile().code, 0);
    kleineLieferung({{QStringLiteral("DXImport.cfg"), QStringLiteral("ImportName:DXImport_20270115\n")},
                     {QStringLiteral("ImportDaten/Verfahren.kon"),
                      QString(Verfahren).replace(QStringLiteral("$REV: 1 $"), QStringLiteral("$REV: 2 $"))
                          + QStringLiteral("[Verfahren]\nKennung=RECH\nBezeichnung=Rechnungssatz\n")}});
    const Ergebnis e = kommandozeile();
    EXPECT_EQ(e.code, 0) << e.aus.toStdString();
    const QStringList einträge = registrierung();
    ASSERT_EQ(einträge.size(), 2);
    EXPECT_TRUE(einträge[0].startsWith(QStringLiteral("1\t1\t20261201||")));
    EXPECT_TRUE(einträge[1].startsWith(QStringLiteral("2\t0\t20270115||")));
    EXPECT_EQ(abfrage(QStringLiteral("Verfahren")).size(), 3);
}

TEST_F(EndeZuEndeTest, ClientFormWithTheRunningClient)
{
    serverAnlegen(katalog());
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                     {QStringLiteral("ImportDaten/Verfahren.kon"), Verfahren}});
    // The client installed with its profile file, started, its user logging on a little later.
    QProcess client;
    ASSERT_NO_FATAL_FAILURE(clientStarten(client, {QStringLiteral("--anmelden-nach"), QStringLiteral("2")}));

    const Ergebnis e = batch({});
    EXPECT_EQ(e.code, 0) << e.aus.toStdString() << e.fehler.toStdString();
    EXPECT_TRUE(enthält(e.fehler, QStringLiteral("Warte auf Login 1 / 100")));
    EXPECT_TRUE(enthält(e.aus, QStringLiteral("Angemeldeter Benutzer: MUSTER")));
    EXPECT_TRUE(enthält(e.aus, QStringLiteral("Protokoll = NCACN_IP_TCP")));
    EXPECT_TRUE(QFile::exists(lieferung + QStringLiteral("/quiLOGA.ini")));
    EXPECT_TRUE(QFile::exists(lieferung + QStringLiteral("/Stammlader.Log")));
    const QStringList einträge = registrierung();
    ASSERT_EQ(einträge.size(), 1);
    EXPECT_TRUE(einträge[0].startsWith(QStringLiteral("1\t0\t20261201|MUSTER|")));
    // The program's end logged the client's user off.
    EXPECT_TRUE(client.waitForFinished(10000));
    EXPECT_EQ(client.exitCode(), 0);
    client.kill();
    client.waitForFinished();
}

TEST_F(EndeZuEndeTest, ClientFormTakesTheNetworkWayItsConfigurationNames)
{
    serverAnlegen(katalog());   // the local way's server, which must stay untouched
    ServerOrt netz(ordner, QStringLiteral("netz.db"), true);
    admin({QStringLiteral("anlegen"), netz.ort(), katalog()});
    admin({QStringLiteral("setzen"), netz.ort(), QStringLiteral("version"), QStringLiteral("3.24.0.1")});
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                     {QStringLiteral("ImportDaten/Verfahren.kon"), Verfahren}});
    QProcess client;
    ASSERT_NO_FATAL_FAILURE(clientStarten(client, {}, "IIOP", netz.ort().toUtf8()));

    const Ergebnis e = batch({});
    EXPECT_EQ(e.code, 0) << e.aus.toStdString() << e.fehler.toStdString();
    EXPECT_TRUE(enthält(e.aus, QStringLiteral("Angemeldeter Benutzer: MUSTER")));
    EXPECT_TRUE(enthält(e.fehler, QStringLiteral("Try Login Corba 1 / 5"))) << e.fehler.toStdString();
    EXPECT_FALSE(enthält(e.fehler, QStringLiteral("Try Login Local")));
    EXPECT_FALSE(enthält(e.aus, QStringLiteral("Protokoll = NCACN_IP_TCP")));
    EXPECT_FALSE(enthält(e.aus, QStringLiteral("Create:Proxy")));
    const Ergebnis netzVerfahren = starten(QStringLiteral(DEXTRION_SERVER),
                                           {QStringLiteral("abfrage"), netz.ort(), QStringLiteral("Verfahren"),
                                            QStringLiteral("--felder"), QStringLiteral("Kennung")});
    EXPECT_EQ(netzVerfahren.aus.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("AUFN"), QStringLiteral("ENTL")}));
    const Ergebnis eintrag = starten(QStringLiteral(DEXTRION_SERVER),
                                     {QStringLiteral("einstellungen"), netz.ort(), QStringLiteral("DXImport")});
    EXPECT_TRUE(eintrag.aus.startsWith(QStringLiteral("1\t0\t20261201|MUSTER|"))) << eintrag.aus.toStdString();
    EXPECT_TRUE(abfrage(QStringLiteral("Verfahren")).isEmpty());
    EXPECT_TRUE(registrierung().isEmpty());
    EXPECT_TRUE(client.waitForFinished(10000));
    client.kill();
    client.waitForFinished();
}

TEST_F(EndeZuEndeTest, AKilledRunLeavesNoImportLockBehind)
{
    using namespace stammlader::objektserver;
    serverAnlegen(katalog());
    QString kassen = QStringLiteral("( $REV: 1 $ )\n");
    for (int i = 1; i <= 30; ++i)
        kassen += QStringLiteral("[Kostenträger]\nIK=1099%1\nName=Kasse %1\n").arg(i, 5, 10, QLatin1Char('0'));
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"),
                      QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Kassen.kon)\n(#INCLUDE Verfahren.kon)\n")},
                     {QStringLiteral("ImportDaten/Kassen.kon"), kassen},
                     {QStringLiteral("ImportDaten/Verfahren.kon"), Verfahren}});
    // The run cannot get past its first record: killed there, it surely holds the import lock.
    AngehaltenerLauf angehalten;
    ASSERT_TRUE(angehalten.starten(db, "k_Kostentraeger", umgebung, ordner.pfad(), lieferung + QStringLiteral("/stammlader-batch"),
                                   {QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs}))
        << angehalten.fortschritt.toStdString();
    QProcess& lauf = angehalten.lauf;
    const Speicherart art = SpeicherartVon(db);
    const std::unique_ptr<Datenbank> probe = DatenbankÖffnen(db, art, false);
    EXPECT_FALSE(probe->importSperreVersuchen());
    lauf.kill();   // SIGKILL: the program stops at once, none of its clean-up runs
    ASSERT_TRUE(lauf.waitForFinished(10000));
    angehalten.loslassen();
    // The killed run's server connection ends with it (on PostgreSQL once the
    // statement it waited in is over), and the lock with the connection.
    ASSERT_TRUE(WarteBis([&] { return probe->importSperreVersuchen(); }, 10));
    probe->importSperreFreigeben();

    const Ergebnis e = kommandozeile();
    EXPECT_EQ(e.code, 0) << e.aus.toStdString() << e.fehler.toStdString();
    EXPECT_FALSE(enthält(e.fehler, QStringLiteral("Warte auf laufenden Import"))) << e.fehler.toStdString();
    EXPECT_TRUE(enthält(e.aus, QStringLiteral("Stammlader erfolgreich abgeschlossen")));
    const QStringList iks = abfrage(QStringLiteral("Kostentraeger"), {}, QStringLiteral("IK"));
    EXPECT_EQ(iks.size(), 30);
    EXPECT_EQ(QSet<QString>(iks.begin(), iks.end()).size(), 30);
    EXPECT_EQ(abfrage(QStringLiteral("Verfahren")).size(), 2);
    EXPECT_EQ(abfrage(QStringLiteral("ImportProtokoll"), {}, QStringLiteral("Datei")).size(), 3);
}

TEST_F(EndeZuEndeTest, HelpAndVersionLeaveTheRunningClientAlone)
{
    serverAnlegen(katalog());
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                     {QStringLiteral("ImportDaten/Verfahren.kon"), Verfahren}});
    QProcess client;
    ASSERT_NO_FATAL_FAILURE(clientStarten(client, {}));

    struct Fall {
        QStringList argumente;
        int code;
        const char* aus;
        const char* fehler;
    };
    const Fall fälle[] = {
        {{QStringLiteral("--help")}, 0, "S:SERVER P:PROTOKOLL L:LOGORDNER", ""},
        {{QStringLiteral("-h")}, 0, "Rückgabewert", ""},
        {{QStringLiteral("--version")}, 0, "stammlader-batch ", ""},
        {{QStringLiteral("-x")}, 2, "", "stammlader-batch --help"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.argumente.join(QLatin1Char(' ')).toStdString());
        const Ergebnis e = batch(f.argumente);
        EXPECT_EQ(e.code, f.code) << e.aus.toStdString() << e.fehler.toStdString();
        EXPECT_TRUE(enthält(e.aus, QString::fromUtf8(f.aus))) << e.aus.toStdString();
        EXPECT_TRUE(enthält(e.fehler, QString::fromUtf8(f.fehler))) << e.fehler.toStdString();
        EXPECT_FALSE(enthält(e.fehler, QStringLiteral("Warte auf Login")));
        EXPECT_FALSE(enthält(e.aus, QStringLiteral("Stammlader wird ausgeführt")));
    }
    // No run: nothing imported, registered or logged, the client's user still logged on.
    EXPECT_TRUE(abfrage(QStringLiteral("Verfahren")).isEmpty());
    EXPECT_TRUE(registrierung().isEmpty());
    EXPECT_FALSE(QFile::exists(lieferung + QStringLiteral("/Stammlader.Log")));
    EXPECT_EQ(client.state(), QProcess::Running);
    client.kill();
    client.waitForFinished();
}

TEST_F(EndeZuEndeTest, BadInputEndsWithAClearLine)
{
    serverAnlegen(katalog());
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                     {QStringLiteral("ImportDaten/Verfahren.kon"), Verfahren}});
    struct Fall {
        const char* name;
        QStringList argumente;
        int code;
        QStringList zeilen;   // protocol lines expected on standard output
    };
    const Fall fälle[] = {
        // no server name for the network way: InitIP and InitClient fail, the local way imports
        {"only S:", {QStringLiteral("S:")}, 0, {QStringLiteral("Stammlader wird ausgeführt ....")}},
        {"missing log folder", {QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + ordner.datei(QStringLiteral("fehlt"))},
         0, {QStringLiteral("Import wurde bereits ausgeführt am:")}},
        {"log folder that takes no file", {QStringLiteral("S:localhost P:NCACN_IP_TCP L:/proc")}, 0,
         {QStringLiteral("Protokollordner nicht beschreibbar: /proc/")}},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        const Ergebnis e = batch(fall.argumente);
        EXPECT_EQ(e.code, fall.code) << e.aus.toStdString() << e.fehler.toStdString();
        for (const QString& zeile : fall.zeilen)
            EXPECT_TRUE(enthält(e.aus, zeile)) << zeile.toStdString() << "\n" << e.aus.toStdString();
    }
    EXPECT_TRUE(QFile::exists(lieferung + QStringLiteral("/Stammlader.Log")));

    // A server that refuses the logon: five tries, then no connection.
    admin({QStringLiteral("passwort"), db, QStringLiteral("--passwort-datei"),
           ordner.schreiben(QStringLiteral("passwort"), "anders\n")});
    const Ergebnis e = kommandozeile();
    EXPECT_EQ(e.code, 2);
    EXPECT_TRUE(enthält(e.aus, QStringLiteral("Session Anmelden nach 5 Versuchen erfolglos")));
    EXPECT_TRUE(enthält(e.aus, QStringLiteral("Fehler: Verbindung zum Objektserver nicht möglich!")));
    EXPECT_FALSE(enthält(e.aus + e.fehler, QStringLiteral("8026917")));
}

TEST_F(EndeZuEndeTest, AControlFileThatCannotBeReadDoesNotStopTheRun)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    serverAnlegen(katalog());
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                     {QStringLiteral("ImportDaten/Verfahren.kon"), Verfahren}});
    QFile::setPermissions(lieferung + QStringLiteral("/DXImport.cfg"), QFileDevice::Permissions());
    const Ergebnis e = kommandozeile();
    EXPECT_EQ(e.code, 0) << e.aus.toStdString();
    EXPECT_TRUE(enthält(e.fehler, QStringLiteral("Fehler in CFG-File")));
    EXPECT_EQ(abfrage(QStringLiteral("Verfahren")).size(), 2);
}

// A write that fails at the run's last commit loses the open write group:
// the run ends with the server's reason, exit 1, no registration and no
// success line, and the next run imports the delivery whole.
class LetzteBestätigung : public EndeZuEndeTest {
protected:
    void gescheitert(const Ergebnis& e, const QString& grund)
    {
        EXPECT_EQ(e.code, 1) << e.aus.toStdString() << e.fehler.toStdString();
        EXPECT_TRUE(enthält(e.aus, QStringLiteral("Fehler beim Stammdatenimport:"))) << e.aus.toStdString();
        EXPECT_TRUE(enthält(e.aus, grund)) << grund.toStdString() << "\n" << e.aus.toStdString();
        EXPECT_FALSE(enthält(e.aus + e.fehler, QStringLiteral("erfolgreich"))) << e.aus.toStdString() << e.fehler.toStdString();
        EXPECT_TRUE(registrierung().isEmpty());
    }
    void vollständig(const Ergebnis& e)
    {
        EXPECT_EQ(e.code, 0) << e.aus.toStdString() << e.fehler.toStdString();
        EXPECT_TRUE(enthält(e.aus, QStringLiteral("Stammlader erfolgreich abgeschlossen"))) << e.aus.toStdString();
        EXPECT_EQ(registrierung().size(), 1);
    }
};

TEST_F(LetzteBestätigung, ADiskFullAtTheLastCommitIsAFaultOfTheRun)
{
    if (MitPostgres())
        GTEST_SKIP() << "the file-size limit reaches only the embedded server's file";
    serverAnlegen(katalog());
    QString kassen = QStringLiteral("( $REV: 1 $ )\n");
    const QString langerName(1600, u'N');
    for (int i = 1; i <= 300; ++i)
        kassen += QStringLiteral("[Kostenträger]\nIK=10%1\nName=%2\n").arg(i, 7, 10, QLatin1Char('0')).arg(langerName);
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"), QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Kassen.kon)\n")},
                     {QStringLiteral("ImportDaten/Kassen.kon"), kassen}});
    // A full disk as SQLite sees it: writes beyond 400 KB fail.
    kindAnpassen = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit grenze{400 * 1024, 400 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &grenze);
    };
    gescheitert(kommandozeile(), QStringLiteral("Datenbankfehler"));
    kindAnpassen = nullptr;
    EXPECT_TRUE(abfrage(QStringLiteral("Kostentraeger")).isEmpty());
    EXPECT_TRUE(abfrage(QStringLiteral("ImportProtokoll")).isEmpty());

    vollständig(kommandozeile());
    EXPECT_EQ(abfrage(QStringLiteral("Kostentraeger")).size(), 300);
    EXPECT_EQ(abfrage(QStringLiteral("ImportProtokoll")).size(), 2);
}

// The report names every file whose journal record went down with the
// failed group as not imported; a file that an earlier group change
// committed keeps its record.
struct Gruppenfall {
    const char* name;
    const char* gruppe;          // DEXTRION_SCHREIBGRUPPE, nullptr for the default
    bool ersteGespeichert;       // Erste.kon's group committed before the fault
};

void PrintTo(const Gruppenfall& f, std::ostream* aus) { *aus << f.name; }

class LetzteBestätigungNachGruppe : public LetzteBestätigung, public ::testing::WithParamInterface<Gruppenfall> {};

INSTANTIATE_TEST_SUITE_P(Gruppen, LetzteBestätigungNachGruppe,
                         ::testing::Values(Gruppenfall{"EineGruppe", nullptr, false},
                                           Gruppenfall{"GruppeJeDatei", "1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LetzteBestätigungNachGruppe, AUniqueIndexBrokenByTheLastRecordIsAFaultOfTheRun)
{
    const Gruppenfall& fall = GetParam();
    serverAnlegen(ordner.schreiben(QStringLiteral("katalog.json"), R"({"klassen": [
        {"name": "Partner", "identifikation": ["Kennung"], "eindeutig": true,
         "felder": [{"name": "Kennung"}, {"name": "Name"}]}]})"));
    if (fall.gruppe)
        umgebung.insert(QStringLiteral("DEXTRION_SCHREIBGRUPPE"), QLatin1String(fall.gruppe));
    // The second file's last record names its identification only for a new
    // object, so the run looks for no identification, creates one and
    // writes a second "A".
    kleineLieferung({{QStringLiteral("DXImport.cfg"), Cfg},
                     {QStringLiteral("ImportDaten/ImportStammDaten.kon"),
                      QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Erste.kon)\n(#INCLUDE Zweite.kon)\n")},
                     {QStringLiteral("ImportDaten/Erste.kon"), QStringLiteral("( $REV: 1 $ )\n[Partner]\nKennung=A\nName=gut\n")},
                     {QStringLiteral("ImportDaten/Zweite.kon"),
                      QStringLiteral("( $REV: 1 $ )\n[Partner]\nKennung=B\nName=gut\n[Partner]\nKennung.ADDIFNEW=A\nName=doppelt\n")}});
    const QString bericht = ordner.datei(QStringLiteral("bericht.json"));
    gescheitert(batch({QStringLiteral("--bericht"), bericht, QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs}),
                QStringLiteral("Ein gesammelter Schreibvorgang ist gescheitert"));
    EXPECT_EQ(abfrage(QStringLiteral("Partner"), {}, QStringLiteral("Kennung")),
              fall.ersteGespeichert ? QStringList{QStringLiteral("A")} : QStringList{});
    EXPECT_EQ(abfrage(QStringLiteral("ImportProtokoll"), {}, QStringLiteral("Datei")),
              fall.ersteGespeichert ? QStringList{QStringLiteral("Erste.kon")} : QStringList{});

    const QJsonObject gelesen = BerichtLesen(bericht);
    for (const QString& name : {QStringLiteral("ImportStammDaten.kon"), QStringLiteral("Erste.kon"), QStringLiteral("Zweite.kon")}) {
        SCOPED_TRACE(name.toStdString());
        const bool gespeichert = fall.ersteGespeichert && name == QLatin1String("Erste.kon");
        const QJsonObject d = DateiImBericht(gelesen, name);
        EXPECT_EQ(d[QLatin1String("journalstatus")].isNull(), !gespeichert);
        EXPECT_EQ(d[QLatin1String("entscheidung")].toString(),
                  gespeichert ? QStringLiteral("importieren") : QStringLiteral("fehler"));
        // a file finished before the fault created nothing when its group went down
        if (!gespeichert && name == QLatin1String("Erste.kon")) {
            EXPECT_EQ(d[QLatin1String("angelegt")].toInt(), 0);
        }
    }

    kleineLieferung({{QStringLiteral("ImportDaten/Zweite.kon"),
                      QStringLiteral("( $REV: 1 $ )\n[Partner]\nKennung=B\nName=gut\n[Partner]\nKennung=C\nName=neu\n")}});
    vollständig(kommandozeile());
    EXPECT_EQ(abfrage(QStringLiteral("Partner"), {}, QStringLiteral("Kennung")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(abfrage(QStringLiteral("ImportProtokoll")).size(), 3);
}
