#include "Aufbau.h"
#include "Fehler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace stammlader;
using namespace stammlader::app;
using testing::Return;
using testing::Throw;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// --- start-up and command line -------------------------------------------------

struct Aufruf {
    QString zeile;
    bool hilfe;
    bool autoStart;
};

TEST(Start, Kommandozeilen)
{
    const Aufruf fälle[] = {
        {QString(), false, false},
        {QStringLiteral("/?"), true, false},
        {QStringLiteral("/?x"), true, false},
        {QStringLiteral("x /?"), false, false},
        {QStringLiteral("S:SRV1 P:NCACN_IP_TCP L:/tmp"), false, true},
        {QStringLiteral("S:"), false, true},
        {QStringLiteral("s:SRV1"), false, false},
        {QStringLiteral(" S:SRV1"), false, false},
    };
    for (const Aufruf& f : fälle) {
        SCOPED_TRACE(f.zeile.toStdString());
        Aufbau a;
        a.Lieferung();
        a.verbindung.ergebnis = false;
        bool beendet = false;
        try {
            a.st.Laden(f.zeile);
        } catch (const ProgrammBeendet& e) {
            beendet = true;
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(beendet, f.hilfe);
        EXPECT_EQ(a.ansicht.meldungen.size(), f.hilfe ? 1 : 0);
        EXPECT_EQ(a.st.Zustand().AutoStart, f.autoStart);
        EXPECT_EQ(a.verbindung.aufrufe, f.autoStart ? 1 : 0);
        if (f.zeile.isEmpty())
            EXPECT_TRUE(a.ansicht.protokoll.isEmpty());
        else
            EXPECT_EQ(a.ansicht.protokoll.value(0), QStringLiteral("Aufruf: ") + f.zeile);
    }
}

TEST(Start, HilfetextHatZwölfZeilen)
{
    Aufbau a;
    EXPECT_THROW(a.st.Laden(QStringLiteral("/?")), ProgrammBeendet);
    ASSERT_EQ(a.ansicht.meldungen.size(), 1);
    const QString text = a.ansicht.meldungen[0].text;
    EXPECT_FALSE(text.endsWith(CrLf));
    const QStringList zeilen = text.split(CrLf);
    ASSERT_EQ(zeilen.size(), 12);
    EXPECT_EQ(zeilen[0], QStringLiteral("Config-Datei auslesen"));
    EXPECT_EQ(zeilen[2], QStringLiteral("  - die CFG-Datei heisst immer \"DXImport.cfg\" (gross/klein egal)"));
    EXPECT_EQ(zeilen[11],
              QStringLiteral("    <100JahreZurueckSetzen> -> 100JahreZurueckSetzen:yyyymmdd[;yyyymmdd]"));
    for (int i = 2; i < 11; ++i)
        EXPECT_TRUE(zeilen[i].startsWith(QStringLiteral("  - "))) << i;
    EXPECT_EQ(a.ansicht.meldungen[0].knöpfe, Knöpfe::Ok);
}

TEST(Start, TitelMitImportdatum)
{
    struct Fall {
        QByteArray cfg;   // null: no control file
        bool skript;
        QString titel;
    };
    const QString basis = QStringLiteral("Stammlader - Dextrion Server");
    const Fall fälle[] = {
        {"ImportName:DXImport_20240315\r\n", true, basis + QStringLiteral(" - 20240315")},
        {"ImportName:DXImport_2024031\r\n", true, basis},
        {QByteArray(), true, basis},
        {"ImportName:DXImport_20240315\r\n", false, basis},
    };
    for (const Fall& f : fälle) {
        Aufbau a;
        if (f.skript)
            a.Lieferung(f.cfg);
        else
            a.ordner.schreiben(QStringLiteral("DXImport.cfg"), f.cfg);
        a.st.Laden(QString());
        EXPECT_EQ(a.ansicht.titel, f.titel);
        EXPECT_EQ(a.ansicht.status, QStringLiteral("Stammdatenimport"));
        EXPECT_TRUE(a.ansicht.info.isEmpty());
        EXPECT_FALSE(a.ansicht.volleHöhe);
    }
}

// --- closing and Beenden ----------------------------------------------------

TEST(Schließen, WährendEinesLaufsNichts)
{
    Aufbau a;
    a.st.Zustand().ImportLäuft = true;
    EXPECT_FALSE(a.st.SchließenAnfrage(true));
    EXPECT_TRUE(a.ansicht.logMit(QStringLiteral("Ende:")).isEmpty());
    // the system's own requests go through untouched
    EXPECT_TRUE(a.st.SchließenAnfrage(false));
}

TEST(Schließen, OhneLaufMeldetAbUndEndet)
{
    Aufbau a;
    auto lokal = std::make_shared<testing::NiceMock<server::MockSession>>();
    auto session = std::make_shared<testing::NiceMock<server::MockSession>>();
    ON_CALL(*lokal, KlassenName()).WillByDefault(Return(QStringLiteral("LocalSession")));
    EXPECT_CALL(*lokal, DialogAbmelden()).WillOnce(Throw(Fehler::allgemein(QStringLiteral("weg"))));
    EXPECT_CALL(*session, SessionAbmelden()).Times(1);
    Laufzustand& z = a.st.Zustand();
    z.LocalSession = lokal;
    z.Session = session;
    z.ClientBereit = true;
    z.SessionAngemeldet = true;
    EXPECT_THROW(a.st.SchließenAnfrage(true), ProgrammBeendet);
    EXPECT_EQ(z.Session, nullptr);
}

TEST(Schließen, AbmeldenNurWoAngemeldet)
{
    Aufbau a;
    auto lokal = std::make_shared<testing::StrictMock<server::MockSession>>();
    auto session = std::make_shared<testing::StrictMock<server::MockSession>>();
    // a local session slot that holds another kind of object is not logged off
    EXPECT_CALL(*lokal, KlassenName()).WillOnce(Return(QStringLiteral("Session")));
    Laufzustand& z = a.st.Zustand();
    z.LocalSession = lokal;
    z.Session = session;
    z.ClientBereit = true;
    z.SessionAngemeldet = false;
    EXPECT_THROW(a.st.ProgrammBeenden(), ProgrammBeendet);
}

TEST(Beenden, FragtWährendEinesLaufs)
{
    for (Antwort antwort : {Antwort::Nein, Antwort::Ja}) {
        Aufbau a;
        a.st.Zustand().ImportLäuft = true;
        a.ansicht.antworten.push_back(antwort);
        bool beendet = false;
        try {
            a.st.BeendenGeklickt();
        } catch (const ProgrammBeendet&) {
            beendet = true;
        }
        EXPECT_EQ(beendet, antwort == Antwort::Ja);
        ASSERT_EQ(a.ansicht.meldungen.size(), 1);
        const auto& m = a.ansicht.meldungen[0];
        EXPECT_EQ(m.text, QStringLiteral("Die Anwendung ist noch aktiv!\r\n\r\nSoll der Import jetzt abgebrochen werden?"));
        EXPECT_EQ(m.knöpfe, Knöpfe::JaNein);
        EXPECT_EQ(m.symbol, Symbol::Stopp);
        EXPECT_EQ(m.vorgabe, Antwort::Nein);
    }
}

TEST(Beenden, OhneLaufSetztAbbruchUndEndet)
{
    Aufbau a;
    EXPECT_THROW(a.st.BeendenGeklickt(), ProgrammBeendet);
    EXPECT_TRUE(a.st.Zustand().AbbruchGewünscht);
    EXPECT_TRUE(a.ansicht.meldungen.isEmpty());
}

// --- Details and the other handlers -----------------------------------------------

TEST(Details, VorDemLaufWechseltDieHöhe)
{
    Aufbau a;
    a.st.DetailsGeklickt();
    EXPECT_TRUE(a.ansicht.volleHöhe);
    a.st.DetailsGeklickt();
    EXPECT_FALSE(a.ansicht.volleHöhe);
    EXPECT_TRUE(a.editor.gestartet.isEmpty());
}

TEST(Details, NachDemLaufZeigtJederDruckDenText)
{
    Aufbau a;
    a.st.Zustand().DetailsVorhanden = true;
    a.st.Zustand().DetailsText = QStringLiteral("Die Details");
    for (int i = 0; i < 3; ++i) {
        a.st.DetailsGeklickt();
        EXPECT_TRUE(a.ansicht.volleHöhe) << i;
    }
    ASSERT_EQ(a.editor.gestartet.size(), 3);
    EXPECT_TRUE(a.editor.gestartet[0].endsWith(QStringLiteral("/ZEB-DX/Edit/Details - Stammlader - 143015.txt")));
    QFile f(a.editor.gestartet[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Die Details"));
}

TEST(Handler, FehlerhafteImporteUndProtokollImBetrachter)
{
    Aufbau a;
    a.st.Zustand().ServerVersion = QStringLiteral("3.24.0.1");
    a.st.Zustand().FehlerText = QStringLiteral("Kataloge\\Orte.kon   Rev: 3");
    a.st.FehlerhafteImporteGeklickt();
    a.st.Write2Proto(QStringLiteral("eins"));
    a.st.Write2Proto(QString());
    a.st.Write2Proto(QStringLiteral("Zürich"));
    a.uhr.vorstellen(1000);
    a.st.ProtokollDoppelklick();
    ASSERT_EQ(a.editor.gestartet.size(), 2);
    EXPECT_EQ(QFileInfo(a.editor.gestartet[0]).fileName(),
              QStringLiteral("Stammlader Fehlerhafte Importsätze - Stammlader - 143015.txt"));
    QFile f0(a.editor.gestartet[0]);
    ASSERT_TRUE(f0.open(QIODevice::ReadOnly));
    // For the desktop's editor: UTF-8 with LF.
    EXPECT_EQ(f0.readAll(), QByteArray("DXVersion: 3.24.0.1\n\nKataloge\\Orte.kon   Rev: 3"));
    EXPECT_EQ(QFileInfo(a.editor.gestartet[1]).fileName(), QStringLiteral("Stammlader - 143016.txt"));
    QFile f1(a.editor.gestartet[1]);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly));
    EXPECT_EQ(f1.readAll(), QByteArray("eins\n\nZ\xc3\xbcrich\n"));
}

TEST(Handler, InfoZeileUndServerInfo)
{
    Aufbau a;
    a.ansicht.InfoSetzen(QStringLiteral("Importiere: x"));
    a.st.InfoDoppelklick();
    ASSERT_EQ(a.ansicht.meldungen.size(), 1);
    EXPECT_EQ(a.ansicht.meldungen[0].text, QStringLiteral("Importiere: x"));
    EXPECT_EQ(a.ansicht.meldungen[0].knöpfe, Knöpfe::Ok);
    EXPECT_FALSE(a.st.Zustand().EinstellungsTypLöschen);
    a.st.ServerInfoDoppelklick();
    EXPECT_TRUE(a.st.Zustand().EinstellungsTypLöschen);
}

// --- window services ------------------------------------------------------------

TEST(Dienste, WarteAnzeigeWechseltHöchstensEinmalJeSekunde)
{
    Aufbau a;
    a.st.WarteAnzeige(true);
    EXPECT_TRUE(a.ansicht.wartebalken);
    a.uhr.vorstellen(400);   // 14:30:15.400, the same second
    a.st.WarteAnzeige();
    EXPECT_TRUE(a.ansicht.wartebalken);
    a.uhr.vorstellen(600);
    a.st.WarteAnzeige();
    EXPECT_FALSE(a.ansicht.wartebalken);
    a.st.WarteAnzeige();
    EXPECT_FALSE(a.ansicht.wartebalken);
    a.uhr.vorstellen(1000);
    a.st.WarteAnzeige();
    EXPECT_TRUE(a.ansicht.wartebalken);
    EXPECT_EQ(a.ansicht.ereignisseVerarbeitet, 5);
}

TEST(Dienste, FortschrittAnzeigen)
{
    struct Fall {
        int prozent;
        QString zahl;
    };
    const Fall fälle[] = {{0, QStringLiteral("0,0")},
                          {42, QStringLiteral("42,0")},
                          {100, QStringLiteral("100,0")},
                          {150, QStringLiteral("100,0")},
                          {-5, QStringLiteral("-5,0")}};
    for (const Fall& f : fälle) {
        Aufbau a;
        a.st.FortschrittAnzeigen(f.prozent, QStringLiteral("Orte.kon"));
        EXPECT_EQ(a.ansicht.info, QStringLiteral("Importiere: Orte.kon\r\nFortschritt: ") + f.zahl);
    }
    Aufbau a;
    a.ansicht.InfoSetzen(QStringLiteral("bleibt"));
    a.st.FortschrittAnzeigen(50);
    EXPECT_EQ(a.ansicht.info, QStringLiteral("bleibt"));
    EXPECT_GE(a.ansicht.ereignisseVerarbeitet, 1);
}

TEST(Dienste, FortschrittJedesSatzesZeigtNurÄnderungenUndHältDasFensterWach)
{
    Aufbau a;
    const QString orte = QStringLiteral("Importiere: Orte.kon\r\nFortschritt: ");
    a.st.FortschrittAnzeigen(5, QStringLiteral("Orte.kon"));
    EXPECT_EQ(a.ansicht.info, orte + QStringLiteral("5,0"));

    // the same figure again and again within a moment: no new text, the events wait
    const int ereignisse = a.ansicht.ereignisseVerarbeitet;
    for (int i = 0; i < 1000; ++i)
        a.st.FortschrittAnzeigen(5, QStringLiteral("Orte.kon"));
    EXPECT_EQ(a.ansicht.ereignisseVerarbeitet, ereignisse);

    struct Schritt {
        const char* was;
        int prozent;
        const char* text;
        qint64 vorMs;          // the clock moves first
        const char* fremd;     // someone else's info text before the call
        QString info;          // expected afterwards
        bool ereignisse;       // events were processed
    } schritte[] = {
        {"a new figure shows at once", 6, "Orte.kon", 0, nullptr, orte + QStringLiteral("6,0"), true},
        {"a new file shows at once", 6, "Plz.kon", 0, nullptr,
         QStringLiteral("Importiere: Plz.kon\r\nFortschritt: 6,0"), true},
        {"the same figure later keeps the window alive", 6, "Plz.kon", 25, nullptr,
         QStringLiteral("Importiere: Plz.kon\r\nFortschritt: 6,0"), true},
        {"an overwritten text comes back", 6, "Plz.kon", 25, "anders",
         QStringLiteral("Importiere: Plz.kon\r\nFortschritt: 6,0"), true},
        {"within the pause nothing happens", 6, "Plz.kon", 5, nullptr,
         QStringLiteral("Importiere: Plz.kon\r\nFortschritt: 6,0"), false},
    };
    for (const Schritt& s : schritte) {
        a.uhr.vorstellen(s.vorMs);
        if (s.fremd)
            a.ansicht.InfoSetzen(QString::fromUtf8(s.fremd));
        const int vorher = a.ansicht.ereignisseVerarbeitet;
        a.st.FortschrittAnzeigen(s.prozent, QString::fromUtf8(s.text));
        EXPECT_EQ(a.ansicht.info, s.info) << s.was;
        EXPECT_EQ(a.ansicht.ereignisseVerarbeitet > vorher, s.ereignisse) << s.was;
    }
}

TEST(Dienste, WartenVerarbeitetEreignisseBisDieZeitUmIst)
{
    Aufbau a;
    a.st.Warten(1000);
    EXPECT_GE(a.uhr.millisekunden(), 1000);
    EXPECT_LT(a.uhr.millisekunden(), 1100);
    EXPECT_GT(a.ansicht.ereignisseVerarbeitet, 10);
}

TEST(Dienste, Schritte)
{
    Aufbau a;
    a.st.WarteAnzeige(true);
    a.st.SchrittAktuell(2);
    EXPECT_EQ(a.ansicht.wartebalkenSchritt, 2);
    a.st.SchrittFertig(0);
    EXPECT_EQ(a.ansicht.schritte[0].füllung, Farbe::Blau);
    EXPECT_EQ(a.ansicht.schritte[0].rahmen, Farbe::Blau);
    a.st.SchrittFehler(1);
    EXPECT_EQ(a.ansicht.schritte[1].füllung, Farbe::Rot);
    EXPECT_EQ(a.ansicht.schritte[1].rahmen, Farbe::Rot);
    EXPECT_FALSE(a.ansicht.wartebalken);
}

// --- VarEdit ---------------------------------------------------------------------

TEST(VarEdit, LegtDenOrdnerPrivatAnUndKürztAlteDateien)
{
    Aufbau a;
    ASSERT_EQ(a.st.VarEdit(QStringLiteral("ein langer alter Text"), QStringLiteral("  Details ")), 4711);
    ASSERT_EQ(a.st.VarEdit(QStringLiteral("\"kurz\""), QStringLiteral("Details")), 4711);
    ASSERT_EQ(a.editor.gestartet.size(), 2);
    EXPECT_EQ(a.editor.gestartet[0], a.editor.gestartet[1]);
    QFile f(a.editor.gestartet[1]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"kurz\""));
    for (const QString& o : {QStringLiteral("ZEB-DX"), QStringLiteral("ZEB-DX/Edit")}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(a.temp.datei(o)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << o.toStdString();
    }
    EXPECT_TRUE(a.ansicht.meldungen.isEmpty());
}

TEST(VarEdit, FolgtKeinemLink)
{
    Aufbau a;
    const QString ziel = a.temp.schreiben(QStringLiteral("fremd.txt"), "unberührt");
    QDir().mkpath(a.temp.datei(QStringLiteral("ZEB-DX/Edit")));
    ASSERT_TRUE(QFile::link(ziel, a.temp.datei(QStringLiteral("ZEB-DX/Edit/Details - Stammlader - 143015.txt"))));
    EXPECT_FALSE(a.st.VarEdit(QStringLiteral("neu"), QStringLiteral("Details")));
    EXPECT_EQ(a.temp.lesen(QStringLiteral("fremd.txt")), QByteArray("unberührt"));
    ASSERT_EQ(a.ansicht.meldungen.size(), 1);
    EXPECT_TRUE(a.ansicht.meldungen[0].text.startsWith(QStringLiteral("VarEdit - Fehler: ")));
    EXPECT_TRUE(a.editor.gestartet.isEmpty());
}

TEST(VarEdit, OrdnerAlsLinkWirdAbgelehnt)
{
    Aufbau a;
    TempOrdner woanders;
    ASSERT_TRUE(QFile::link(woanders.pfad(), a.temp.datei(QStringLiteral("ZEB-DX"))));
    EXPECT_FALSE(a.st.VarEdit(QStringLiteral("neu"), QString()));
    ASSERT_EQ(a.ansicht.meldungen.size(), 1);
    EXPECT_TRUE(a.ansicht.meldungen[0].text.startsWith(QStringLiteral("VarEdit - Fehler: ")));
    EXPECT_TRUE(QDir(woanders.pfad()).isEmpty());
}

TEST(VarEdit, FehlerDesEditorsWirdGemeldet)
{
    Aufbau a;
    a.editor.startbar = false;
    EXPECT_FALSE(a.st.VarEdit(QStringLiteral("x"), QStringLiteral("T")));
    ASSERT_EQ(a.ansicht.meldungen.size(), 1);
    EXPECT_EQ(a.ansicht.meldungen[0].text,
              QStringLiteral("VarEdit - Fehler: Der Editor kann nicht gestartet werden"));
    EXPECT_EQ(a.ansicht.meldungen[0].knöpfe, Knöpfe::Ok);
}

TEST(VarEdit, TemporärerOrdnerFehlt)
{
    Aufbau a;
    AnsichtRecorder ansicht;
    Steuerung st{Umgebung{ansicht, a.uhr, a.fabrik, a.editor, a.ordner.pfad(), a.temp.datei(QStringLiteral("gibtsnicht"))}};
    EXPECT_FALSE(st.VarEdit(QStringLiteral("x"), QStringLiteral("T")));
    ASSERT_EQ(ansicht.meldungen.size(), 1);
    EXPECT_TRUE(ansicht.meldungen[0].text.startsWith(QStringLiteral("VarEdit - Fehler: ")));
}

} // namespace
