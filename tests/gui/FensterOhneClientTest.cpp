// The installed layout from the first start: the program in a folder of its
// own, the demo delivery elsewhere, no Dextrion client. The window alone
// chooses delivery and server and imports with "Starten".
#include "Desktopstart.h"
#include "FensterStammlader.h"
#include "Lieferungswahl.h"
#include "Serverdialog.h"

#include "Importanbindung.h"
#include "LokaleSitzung.h"
#include "Programm.h"
#include "ServerAnlegen.h"
#include "ServerObjektFabrik.h"
#include "ServerSession.h"
#include "Serververbindung.h"
#include "Speicher.h"
#include "TempOrdner.h"
#include "TestServer.h"

#include "Anwendung.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <memory>

using namespace stammlader;
using app::Knopf;

namespace {

// Copies a folder tree.
void Kopieren(const QString& von, const QString& nach)
{
    QDirIterator it(von, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString datei = it.next();
        const QString ziel = nach + datei.mid(von.size());
        QDir().mkpath(QFileInfo(ziel).absolutePath());
        QFile::copy(datei, ziel);
    }
}

class OhneClient : public ::testing::Test {
protected:
    Anwendung anwendung{"gui_server_tests"};
    TempOrdner ordner;
    QString programme = ordner.datei(QStringLiteral("usr/bin"));
    QString lieferung = ordner.datei(QStringLiteral("Lieferungen/Demo 2026"));
    std::map<QByteArray, QByteArray> alt;

    void SetUp() override
    {
        QDir().mkpath(programme);
        QDir().mkpath(ordner.datei(QStringLiteral("proc")));   // no process runs a client
        Kopieren(QStringLiteral(DEMO_ORDNER "/lieferung"), lieferung);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "DEXTRION_SERVER_DB",
                                 "STAMMLADER_PROGRAMMPFAD", "STAMMLADER_EDITOR"}) {
            alt[name] = qgetenv(name);
            qunsetenv(name);
        }
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            qputenv(name, QFile::encodeName(ordner.datei(QStringLiteral("home/") + QLatin1String(name))));
        qputenv("STAMMLADER_EDITOR", "true");
    }
    void TearDown() override
    {
        for (const auto& [name, wert] : alt) {
            if (wert.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), wert);
        }
    }
};

TEST_F(OhneClient, TheDemoDeliveryIsImportedIntoANewLocalServerThroughTheWindowAlone)
{
    // First start: the user picks the delivery's ImportDaten folder.
    gui::Lieferungswahl wahl;
    int ordnerdialoge = 0;
    wahl.DialogbeantworterSetzen([&](QFileDialog& d) {
        ++ordnerdialoge;
        d.setDirectory(lieferung + QStringLiteral("/ImportDaten"));
        return int(QDialog::Accepted);
    });
    const QString ordnerGewählt = wahl.Ordner(programme, true);
    ASSERT_EQ(ordnerGewählt, QDir::cleanPath(lieferung));

    objektserver::ServerObjektFabrik serverFabrik;
    client::ClientObjektFabrik fabrik(serverFabrik);
    gui::frmStammlader w;
    app::Programm programm(w, fabrik, QStringLiteral("stammlader"), ordnerGewählt);
    app::Importanbindung import(programm.steuerung(), fabrik);
    programm.ImportSetzen(import);
    w.SteuerungSetzen(&programm.steuerung());
    QStringList meldungen;
    w.MeldungsbeantworterSetzen([&](QMessageBox& box) {
        meldungen << box.text();
        return box.standardButton(box.defaultButton());
    });
    QList<int> enden;
    w.ProgrammEndeSetzen([&](int code) { enden << code; });

    // installed as the package lays it out: <prefix>/bin and <prefix>/share/stammlader
    EXPECT_TRUE(gui::MitgelieferterKatalog(programme).isEmpty());
    QDir().mkpath(ordner.datei(QStringLiteral("usr/share/stammlader")));
    const QString katalog = ordner.datei(QStringLiteral("usr/share/stammlader/katalog.json"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DEMO_ORDNER "/katalog.json"), katalog));
    EXPECT_EQ(gui::MitgelieferterKatalog(programme), QFileInfo(katalog).canonicalFilePath());
    gui::Desktopstart::Serverwege wege;
    wege.vorgaben = {objektserver::ServerObjektFabrik::StandardPfad(), gui::MitgelieferterKatalog(programme)};
    wege.anleger = [](const QString& datei, const QString& katalog) { objektserver::ServerAnlegenAusDatei(datei, katalog); };
    wege.prüfer = [](const QString&) -> std::optional<QString> { return QStringLiteral("nicht erwartet"); };
    gui::Desktopstart desktop(w, programm.steuerung(), wahl, wege, ordner.datei(QStringLiteral("proc")));
    QStringList serverdialoge;
    desktop.DialogbeantworterSetzen([&](gui::Serverdialog& d) {
        serverdialoge << d.DateiFeld()->text();
        d.OkKnopf()->click();   // the offered local server, created with the shipped catalogue
        return d.result();
    });
    desktop.Einrichten(QString());
    w.LieferungZeigen(ordnerGewählt);
    w.Laden(QString());
    w.show();
    ASSERT_TRUE(w.Knopf(Knopf::Starten)->isEnabled());

    w.Knopf(Knopf::Starten)->click();

    const QString db = ordner.datei(QStringLiteral("home/XDG_DATA_HOME/dextrion/server.db"));
    EXPECT_EQ(serverdialoge, QStringList{QDir::toNativeSeparators(db)}) << "asked once, offering the default file";
    EXPECT_TRUE(QFileInfo(db).isFile()) << "created with its folders";
    EXPECT_EQ(w.Status(), QStringLiteral("Stammdatenimport erfolgreich abgeschlossen"))
        << w.Protokollzeilen().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.ServerName(), db);
    EXPECT_EQ(w.ServerProtokoll(), QStringLiteral("NCACN_IP_TCP"));
    const QString logs = ordner.datei(QStringLiteral("home/XDG_STATE_HOME/stammlader"));
    EXPECT_TRUE(w.Protokollzeilen().contains(QStringLiteral("Aufruf: S:%1 P:NCACN_IP_TCP L:%2").arg(db, logs)));
    EXPECT_TRUE(w.Protokollzeilen().contains(QStringLiteral("Stammlader erfolgreich abgeschlossen")));
    EXPECT_EQ(QDir(logs).entryList({QStringLiteral("Protokoll Import *.txt")}, QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(lieferung + QStringLiteral("/Stammlader.Log"))) << "the delivery stays untouched";
    EXPECT_TRUE(enden.isEmpty());

    {
        objektserver::Speicher speicher(db);
        objektserver::Anweisung zahl = speicher.db().anweisung(QStringLiteral("SELECT COUNT(*) FROM \"k_ImportProtokoll\""));
        ASSERT_TRUE(zahl.schritt());
        EXPECT_GT(zahl.ganzzahl(0), 1) << "the journal holds the delivery's files";
    }

    // The context menu's server choice offers the remembered server and a new start.
    EXPECT_FALSE(w.Knopf(Knopf::Starten)->isVisible());
    w.ServerWählenAktion()->trigger();
    ASSERT_EQ(serverdialoge.size(), 2);
    EXPECT_EQ(serverdialoge[1], QDir::toNativeSeparators(db));
    EXPECT_TRUE(w.Knopf(Knopf::Starten)->isVisible());
    EXPECT_EQ(w.Knopf(Knopf::Starten)->text(), QStringLiteral("&Starten"));
    w.Knopf(Knopf::Starten)->click();
    EXPECT_EQ(serverdialoge.size(), 2) << "the chosen server is not asked for again";
    EXPECT_TRUE(w.Protokollzeilen().contains(QStringLiteral("Import wurde bereits ausgeführt am:")));

    // Remembered beside the delivery: a second window asks for nothing.
    const std::optional<app::Serverwahl> gemerkt = app::GemerkterServer();
    ASSERT_TRUE(gemerkt);
    EXPECT_EQ(*gemerkt, (app::Serverwahl{app::Serverwahl::Art::Lokal, db}));
    gui::Lieferungswahl später;
    EXPECT_EQ(später.Ordner(programme, true), ordnerGewählt);
    EXPECT_EQ(ordnerdialoge, 1);
}

} // namespace

namespace {

TEST_F(OhneClient, ARunningClientKeepsTheClientsWayAndACancelledDialogStartsNothing)
{
    objektserver::ServerObjektFabrik serverFabrik;
    client::ClientObjektFabrik fabrik(serverFabrik);
    gui::frmStammlader w;
    app::Programm programm(w, fabrik, QStringLiteral("stammlader"), lieferung);
    gui::Lieferungswahl wahl;
    gui::Desktopstart::Serverwege wege;
    wege.anleger = [](const QString&, const QString&) { FAIL() << "nothing to create"; };
    wege.prüfer = [](const QString&) { return std::optional<QString>(); };
    const QString proc = ordner.datei(QStringLiteral("proc"));
    gui::Desktopstart desktop(w, programm.steuerung(), wahl, wege, proc);
    int dialoge = 0;
    desktop.DialogbeantworterSetzen([&](gui::Serverdialog&) {
        ++dialoge;
        return int(QDialog::Rejected);
    });
    desktop.Einrichten(QString());
    const app::Laufzustand& z = programm.steuerung().Zustand();

    // No client, the dialog cancelled: no run, nothing remembered.
    EXPECT_FALSE(desktop.VorDemStart());
    EXPECT_EQ(dialoge, 1);
    EXPECT_FALSE(app::GemerkterServer());
    EXPECT_FALSE(z.AutoStart);

    // An installed client runs: the client's way, without asking.
    const QString client = ordner.schreiben(QStringLiteral("Client/quiLOGA Dextrion Client.exe"), "#!/bin/sh\n");
    QDir().mkpath(proc + QStringLiteral("/4711"));
    QFile::link(client, proc + QStringLiteral("/4711/exe"));
    EXPECT_TRUE(desktop.VorDemStart());
    EXPECT_EQ(dialoge, 1);
    EXPECT_FALSE(z.AutoStart);
    EXPECT_TRUE(z.Kommandozeile.isEmpty());

    // A start with the updater's command line keeps it for every run.
    gui::Desktopstart mitKommandozeile(w, programm.steuerung(), wahl, wege, proc);
    mitKommandozeile.Einrichten(QStringLiteral("S:localhost P:NCACN_IP_TCP L:/tmp"));
    QFile::remove(proc + QStringLiteral("/4711/exe"));
    EXPECT_TRUE(mitKommandozeile.VorDemStart());
    EXPECT_EQ(dialoge, 1);
}

} // namespace

namespace {

TEST_F(OhneClient, ASharedServerChosenInTheDialogIsImportedIntoTheNetworkWay)
{
    const QString klein = ordner.datei(QStringLiteral("Klein"));
    ordner.schreiben(QStringLiteral("Klein/DXImport.cfg"), "ImportName:DXImport_20240315\r\n");
    ordner.schreiben(QStringLiteral("Klein/ImportDaten/ImportStammDaten.kon"),
                     "( $REV: 1 $ )\r\n[Ort]\r\nKennung=HH\r\n[Ort]\r\nKennung=HB\r\n");
    const QString katalog = ordner.schreiben(
        QStringLiteral("katalog.json"),
        R"({"klassen": [{"name": "Ort", "identifikation": ["Kennung"], "felder": [{"name": "Kennung"}]}]})");
    ServerOrt ort(ordner, QStringLiteral("geteilt"), true);
    objektserver::ServerAnlegenAusDatei(ort.ort(), katalog);

    objektserver::ServerObjektFabrik serverFabrik;
    client::ClientObjektFabrik fabrik(serverFabrik);
    gui::frmStammlader w;
    app::Programm programm(w, fabrik, QStringLiteral("stammlader"), klein);
    app::Importanbindung import(programm.steuerung(), fabrik);
    programm.ImportSetzen(import);
    w.SteuerungSetzen(&programm.steuerung());
    w.MeldungsbeantworterSetzen([](QMessageBox& box) { return box.standardButton(box.defaultButton()); });
    w.ProgrammEndeSetzen([](int) {});
    gui::Lieferungswahl wahl;
    gui::Desktopstart::Serverwege wege;
    wege.anleger = [](const QString&, const QString&) { FAIL() << "nothing to create"; };
    wege.prüfer = [&fabrik](const QString& adresse) {
        return app::GemeinsamenServerPrüfen(fabrik, adresse, {QStringLiteral("Service"), QStringLiteral("8026917")});
    };
    gui::Desktopstart desktop(w, programm.steuerung(), wahl, wege, ordner.datei(QStringLiteral("proc")));
    desktop.DialogbeantworterSetzen([&](gui::Serverdialog& d) {
        d.GemeinsamKnopf()->setChecked(true);
        d.AdresseFeld()->setText(ort.ort());
        d.OkKnopf()->click();
        return d.result();
    });
    desktop.Einrichten(QString());
    w.LieferungZeigen(klein);
    w.Laden(QString());
    w.show();
    w.Knopf(Knopf::Starten)->click();

    EXPECT_EQ(w.Status(), QStringLiteral("Stammdatenimport erfolgreich abgeschlossen"))
        << w.Protokollzeilen().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.ServerName(), ort.ort());
    EXPECT_EQ(w.ServerProtokoll(), QStringLiteral("IIOP"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblCorbaJaNein"))->text(), QStringLiteral("Corba"));
    objektserver::Speicher speicher(ort.ort());
    objektserver::Anweisung zahl = speicher.db().anweisung(QStringLiteral("SELECT COUNT(*) FROM \"k_Ort\""));
    ASSERT_TRUE(zahl.schritt());
    EXPECT_EQ(zahl.ganzzahl(0), 2);
}

} // namespace
