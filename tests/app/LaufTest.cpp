#include "Aufbau.h"
#include "Fehler.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace stammlader;
using namespace stammlader::app;
using testing::Return;
using testing::Throw;

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Trenner = QStringLiteral("+ + + + + + + + + + + + + + + + + + + + + +");

QStringList Farben(const AnsichtRecorder& a)
{
    auto name = [](Farbe f) {
        switch (f) {
        case Farbe::Blau: return QStringLiteral("blau");
        case Farbe::Rot: return QStringLiteral("rot");
        case Farbe::Knopffläche: return QStringLiteral("-");
        case Farbe::Fenstertext: return QStringLiteral("text");
        }
        return QString();
    };
    return {name(a.schritte[0].füllung), name(a.schritte[1].füllung), name(a.schritte[2].füllung)};
}

TEST(VersionAlsZahl, Ziffernfolge)
{
    struct Fall {
        QString text;
        std::optional<qint64> zahl;
    };
    const Fall fälle[] = {
        {QStringLiteral("3.23.1.50"), 300230001000050},
        {QStringLiteral("3.24.0.1"), 300240000000001},
        {QStringLiteral("10.0.0.0"), 1000000000000000},
        {QStringLiteral("3.12345.1.1234567"), 323450001234567},   // cut to their last digits
        {QStringLiteral("3.23.1"), std::nullopt},
        {QStringLiteral("3.23.x.50"), std::nullopt},
        {QStringLiteral("drei"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("99999.1.1.1"), std::nullopt},   // too large for the number
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(VersionAlsZahl(f.text), f.zahl) << f.text.toStdString();
}

TEST(Lauf, Serverversion)
{
    struct Fall {
        QString version;
        bool voll;
        QString angezeigt;
    };
    const Fall fälle[] = {
        {QStringLiteral("3.23.1.49"), false, QStringLiteral("3.23.1.49")},
        {QStringLiteral("3.23.1.50"), true, QStringLiteral("3.23.1.50")},
        {QStringLiteral("3.24.0.1 Build 7 (Release)"), true, QStringLiteral("3.24.0.1")},
        {QStringLiteral("unbekannt"), false, QStringLiteral("unbekannt")},
    };
    const QString zeile = QStringLiteral("Vollwertiger Import ab DXVersion: 3.23.1.50");
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.version.toStdString());
        Aufbau a;
        a.Lieferung();
        ON_CALL(*a.verbindung.session, Version()).WillByDefault(Return(f.version));
        a.st.StartenGeklickt();
        EXPECT_EQ(a.import.voll, f.voll);
        EXPECT_EQ(a.ansicht.protokoll.contains(zeile), !f.voll);
        EXPECT_EQ(a.ansicht.version, f.angezeigt);
        EXPECT_EQ(a.st.Zustand().ServerVersion, f.angezeigt);
        // the summary goes to the protocol and info line only with the full import
        EXPECT_EQ(a.ansicht.protokoll.contains(a.import.ergebnis), f.voll);
        EXPECT_EQ(a.ansicht.info == a.import.ergebnis, f.voll);
    }
}

TEST(Lauf, VersionNichtLesbarBrichtNichtAb)
{
    Aufbau a;
    a.Lieferung();
    ON_CALL(*a.verbindung.session, Version()).WillByDefault(Throw(Fehler(-2147, QStringLiteral("RPC weg"))));
    a.st.StartenGeklickt();
    EXPECT_EQ(a.import.aufrufe, 1);
    EXPECT_FALSE(a.import.voll);
    EXPECT_TRUE(a.ansicht.protokoll.contains(QStringLiteral("RPC weg")));
    EXPECT_FALSE(a.st.Zustand().ImportLäuft);
}

TEST(Lauf, ErfolgreichOhneUpdater)
{
    Aufbau a;
    a.Lieferung();
    ON_CALL(*a.verbindung.session, PatchlevelErmitteln()).WillByDefault(Return(QStringLiteral("Patch 7")));
    a.st.StartenGeklickt();

    EXPECT_EQ(a.ansicht.protokoll,
              (QStringList{QStringLiteral("Patch 7"), QStringLiteral("Stammlader wird ausgeführt ...."),
                           a.import.ergebnis, QStringLiteral("Stammlader erfolgreich abgeschlossen")}));
    EXPECT_EQ(a.registrierung.aufrufe,
              (QStringList{QStringLiteral("WriteEingelesenAm"), QStringLiteral("VerfahrenÜbersetzen"),
                           QStringLiteral("StatusPrüfenAktivieren")}));
    EXPECT_EQ(a.ansicht.status, QStringLiteral("Stammdatenimport erfolgreich abgeschlossen"));
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("blau"), QStringLiteral("blau"), QStringLiteral("blau")}));
    EXPECT_EQ(a.import.datei, a.ordner.datei(QStringLiteral("ImportDaten/ImportStammDaten.kon")));
    EXPECT_EQ(a.import.log, a.ordner.pfad() + QStringLiteral("/Stammlader.Log"));
    EXPECT_EQ(a.import.geleert, 1);
    EXPECT_EQ(a.st.Exitcode(), Exitcode::Importiert);

    const Laufzustand& z = a.st.Zustand();
    EXPECT_FALSE(z.ImportLäuft);
    EXPECT_TRUE(z.DetailsVorhanden);
    EXPECT_EQ(z.DetailsText, a.import.ergebnis + CrLf + CrLf + Trenner + CrLf + CrLf + a.import.details.join(CrLf) + CrLf);
    // Beenden takes over; Starten stays hidden
    EXPECT_FALSE(a.ansicht.knöpfe[Knopf::Starten].sichtbar);
    EXPECT_TRUE(a.ansicht.knöpfe[Knopf::Beenden].aktiv);
    EXPECT_TRUE(a.ansicht.knöpfe[Knopf::Beenden].fett);
    EXPECT_EQ(a.ansicht.fokus, Knopf::Beenden);
    EXPECT_TRUE(a.ansicht.meldungen.isEmpty());
    EXPECT_GE(a.ansicht.nachVorne, 2);
}

TEST(Lauf, MitUpdaterOhneVerfahrenÜbersetzen)
{
    Aufbau a;
    a.Lieferung();
    a.Updater();
    a.st.StartenGeklickt();
    EXPECT_EQ(a.registrierung.aufrufe,
              (QStringList{QStringLiteral("WriteEingelesenAm"), QStringLiteral("StatusPrüfenAktivieren")}));
    EXPECT_EQ(a.verbindung.aufrufe, 1);
}

TEST(Lauf, RegistrierungMisslingt)
{
    Aufbau a;
    a.Lieferung();
    a.registrierung.schreibenGelingt = false;
    a.st.StartenGeklickt();
    EXPECT_EQ(a.ansicht.protokoll.last(), QStringLiteral("Hinweis: Einstellungstyp konnte nicht geschrieben werden"));
    EXPECT_EQ(a.ansicht.status, QStringLiteral("Stammdatenimport erfolgreich abgeschlossen"));
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("blau"), QStringLiteral("blau"), QStringLiteral("blau")}));
    // the next run declines the delivery as imported: the exit code alone tells an unattended caller
    EXPECT_EQ(a.st.Exitcode(), Exitcode::MitFehlern);
}

TEST(Lauf, SkriptFehlt)
{
    Aufbau a;
    a.ordner.schreiben(QStringLiteral("DXImport.cfg"), "ImportName:DXImport_20240315\r\n");
    a.st.StartenGeklickt();
    // Both name the full path looked for.
    const QString gesucht = QDir::toNativeSeparators(QDir(a.ordner.pfad()).absoluteFilePath(
        QStringLiteral("ImportDaten/ImportStammDaten.kon")));
    EXPECT_EQ(a.ansicht.status, QStringLiteral("Datei '%1' fehlt").arg(gesucht));
    EXPECT_EQ(a.ansicht.protokoll, QStringList{QStringLiteral("Es fehlt die <%1>").arg(gesucht)});
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("rot"), QStringLiteral("-"), QStringLiteral("-")}));
    EXPECT_EQ(a.verbindung.aufrufe, 0);
    EXPECT_FALSE(a.ansicht.knöpfe[Knopf::Starten].sichtbar);
    EXPECT_FALSE(a.ansicht.wartebalken);
    EXPECT_EQ(a.st.Exitcode(), Exitcode::NichtAusgeführt);
}

TEST(Lauf, Steuerdatei)
{
    struct Fall {
        QByteArray cfg;
        QString status;
        QString zeile;
    };
    const Fall fälle[] = {
        {QByteArray(), QStringLiteral("Ohne DXImport.cfg"), QString()},
        {"Benoetigt:x\r\n", QStringLiteral("Fehler in CFG-File"),
         QStringLiteral("In der CFG-Datei fehlt die Zeile <ImportName:>")},
    };
    for (const Fall& f : fälle) {
        Aufbau a;
        a.Lieferung(f.cfg);
        a.verbindung.ergebnis = false;
        a.st.StartenGeklickt();
        // the control file never stops the run
        EXPECT_EQ(a.verbindung.aufrufe, 1);
        EXPECT_EQ(a.ansicht.logMit(QStringLiteral("Status:")).value(0), f.status);
        EXPECT_EQ(a.ansicht.protokoll.contains(f.zeile), !f.zeile.isEmpty());
    }
}

TEST(Lauf, KeineVerbindungOhneUpdater)
{
    Aufbau a;
    a.Lieferung();
    a.verbindung.ergebnis = false;
    a.st.StartenGeklickt();
    EXPECT_EQ(a.ansicht.status, QStringLiteral("Keine Verbindung zum Objektserver"));
    EXPECT_EQ(a.ansicht.protokoll,
              (QStringList{QStringLiteral("Fehler: Verbindung zum Objektserver nicht möglich!"),
                           QStringLiteral("Hinweis: Stammlader.exe 'Als Administrator ausführen'!?")}));
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("rot"), QStringLiteral("-"), QStringLiteral("-")}));
    const auto& start = a.ansicht.knöpfe[Knopf::Starten];
    EXPECT_TRUE(start.sichtbar);
    EXPECT_FALSE(start.fett);
    EXPECT_EQ(start.text, QStringLiteral("Wiederholen"));
    EXPECT_EQ(a.verbindung.aufrufe, 1);
    EXPECT_EQ(a.import.aufrufe, 0);
    EXPECT_EQ(a.st.Exitcode(), Exitcode::NichtAusgeführt);
    EXPECT_FALSE(a.st.Zustand().DetailsVorhanden);
}

TEST(Lauf, KeineVerbindungMitUpdaterWiederholtEinmal)
{
    Aufbau a;
    a.Lieferung();
    a.Updater();
    a.verbindung.ergebnis = false;
    const qint64 vorher = a.uhr.millisekunden();
    a.st.StartenGeklickt();

    EXPECT_EQ(a.verbindung.aufrufe, 2);
    EXPECT_TRUE(a.st.Zustand().WiederholungErfolgt);
    // five one-second steps with the window disabled
    EXPECT_EQ(a.uhr.millisekunden() - vorher, 5000);
    EXPECT_EQ(a.ansicht.logMit(QStringLiteral("Knopftext:")),
              (QStringList{QStringLiteral("Wiederholen"), QStringLiteral("Wiederholen (5)"),
                           QStringLiteral("Wiederholen (4)"), QStringLiteral("Wiederholen (3)"),
                           QStringLiteral("Wiederholen (2)"), QStringLiteral("Wiederholen (1)"),
                           QStringLiteral("Wiederholen"), QStringLiteral("Wiederholen")}));
    EXPECT_EQ(a.ansicht.logMit(QStringLiteral("Fenster:")), (QStringList{QStringLiteral("aus"), QStringLiteral("an")}));
    EXPECT_TRUE(a.ansicht.aktiv);
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("rot"), QStringLiteral("rot"), QStringLiteral("-")}));
    EXPECT_EQ(a.ansicht.knöpfe[Knopf::Starten].text, QStringLiteral("Wiederholen"));

    // a later press repeats without a countdown
    a.st.StartenGeklickt();
    EXPECT_EQ(a.verbindung.aufrufe, 3);
    EXPECT_EQ(a.uhr.millisekunden() - vorher, 5000);
}

TEST(Lauf, WiederholungGelingt)
{
    Aufbau a;
    a.Lieferung();
    a.Updater();
    a.verbindung.ergebnisse = {false, true};
    a.st.StartenGeklickt();
    EXPECT_EQ(a.verbindung.aufrufe, 2);
    EXPECT_EQ(a.import.aufrufe, 1);
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("blau"), QStringLiteral("blau"), QStringLiteral("blau")}));
    EXPECT_EQ(a.st.Exitcode(), Exitcode::Importiert);
    // the protocol list keeps the first run's lines
    EXPECT_EQ(a.ansicht.protokoll.first(), QStringLiteral("Fehler: Verbindung zum Objektserver nicht möglich!"));
}

TEST(Lauf, FehlerhafteSätzeOhneUpdater)
{
    Aufbau a;
    a.Lieferung();
    a.import.fehlerNachLauf = 2;
    a.st.StartenGeklickt();
    EXPECT_TRUE(a.registrierung.aufrufe.contains(QStringLiteral("WriteEingelesenAm")));
    ASSERT_EQ(a.ansicht.meldungen.size(), 1);
    EXPECT_EQ(a.ansicht.meldungen[0].text, QStringLiteral("FEHLERLISTE"));
    EXPECT_FALSE(a.ansicht.knöpfe[Knopf::FehlerhafteImporte].sichtbar);
    EXPECT_TRUE(a.ansicht.protokoll.contains(a.import.ergebnis + QStringLiteral("  Ablage:2")));
    EXPECT_TRUE(a.st.Zustand().DetailsText.endsWith(CrLf + Trenner + CrLf + CrLf + QStringLiteral("Fehler:") + CrLf + CrLf
                                                    + QStringLiteral("FEHLERLISTE")));
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("blau"), QStringLiteral("blau"), QStringLiteral("blau")}));
    EXPECT_FALSE(a.ansicht.knöpfe[Knopf::Starten].sichtbar);
    EXPECT_EQ(a.st.Exitcode(), Exitcode::MitFehlern);
}

TEST(Lauf, FehlerhafteSätzeMitUpdater)
{
    Aufbau a;
    a.Lieferung();
    a.Updater();
    a.import.fehlerNachLauf = 3;
    a.import.gelesenNachLauf = 0;
    a.st.StartenGeklickt();

    // the run and its one repetition; neither registers
    EXPECT_EQ(a.import.aufrufe, 2);
    EXPECT_EQ(a.registrierung.aufrufe,
              (QStringList{QStringLiteral("StatusPrüfenAktivieren"), QStringLiteral("StatusPrüfenAktivieren")}));
    EXPECT_EQ(a.ansicht.status, QStringLiteral("Abgeschlossen mit fehlerhaften Importsätzen (3)"));
    const auto& knopf = a.ansicht.knöpfe[Knopf::FehlerhafteImporte];
    EXPECT_TRUE(knopf.sichtbar);
    EXPECT_EQ(knopf.text, QStringLiteral("Fehlerhafte Importsätze (3)"));
    EXPECT_EQ(a.st.Zustand().FehlerText, QStringLiteral("FEHLERLISTE"));
    EXPECT_EQ(a.ansicht.meldungen.size(), 2);
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("blau"), QStringLiteral("rot"), QStringLiteral("-")}));
    EXPECT_EQ(a.ansicht.knöpfe[Knopf::Starten].text, QStringLiteral("Wiederholen"));
    EXPECT_TRUE(a.ansicht.knöpfe[Knopf::Starten].sichtbar);
    EXPECT_EQ(a.st.Exitcode(), Exitcode::MitFehlern);
}

TEST(Lauf, VomInterpreterAbgelehnt)
{
    Aufbau a;
    a.Lieferung();
    a.import.lief = false;
    a.import.hinweiseNachLauf = 1;
    a.st.StartenGeklickt();
    EXPECT_EQ(a.ansicht.status, QStringLiteral("Stammdatenimport wurde bereits ausgeführt"));
    const QStringList p = a.ansicht.protokoll;
    ASSERT_GE(p.size(), 2);
    EXPECT_EQ(p[p.size() - 2], QStringLiteral("Import wurde bereits ausgeführt am:"));
    EXPECT_EQ(p.last(), a.import.ergebnis + QStringLiteral("  Ablage:1"));
    EXPECT_TRUE(a.registrierung.aufrufe.isEmpty());
    EXPECT_TRUE(a.ansicht.info.isEmpty());
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("blau"), QStringLiteral("blau"), QStringLiteral("blau")}));
    EXPECT_TRUE(a.st.Zustand().DetailsText.endsWith(QStringLiteral("Hinweise:") + CrLf + CrLf + QStringLiteral("HINWEISLISTE")));
    EXPECT_EQ(a.st.Exitcode(), Exitcode::Importiert);
}

TEST(Lauf, NichtsGelesen)
{
    Aufbau a;
    a.Lieferung();
    a.import.gelesenNachLauf = 0;
    a.st.StartenGeklickt();
    EXPECT_EQ(a.ansicht.status, QStringLiteral("Stammdatenimport bereits vorhanden"));
    EXPECT_EQ(a.ansicht.protokoll.last(), a.import.ergebnis);
    EXPECT_TRUE(a.registrierung.aufrufe.isEmpty());
    EXPECT_EQ(Farben(a.ansicht), (QStringList{QStringLiteral("blau"), QStringLiteral("blau"), QStringLiteral("blau")}));
}

TEST(Lauf, InterpreterFehlerWirdGemeldet)
{
    Aufbau a;
    a.Lieferung();
    a.import.beimLauf = [](ImportDouble&) {
        throw Fehler(-90000, QStringLiteral("Service Import : Fehler beim Import der Datei x"));
    };
    a.st.StartenGeklickt();
    EXPECT_TRUE(a.ansicht.protokoll.contains(QStringLiteral("Service Import : Fehler beim Import der Datei x")));
    EXPECT_EQ(Farben(a.ansicht).value(1), QStringLiteral("rot"));
    EXPECT_TRUE(a.registrierung.aufrufe.isEmpty());
    EXPECT_FALSE(a.st.Zustand().ImportLäuft);
    EXPECT_TRUE(a.ansicht.knöpfe[Knopf::Beenden].aktiv);
    EXPECT_EQ(a.ansicht.knöpfe[Knopf::Starten].text, QStringLiteral("Wiederholen"));
    EXPECT_EQ(a.import.geleert, 1);
    EXPECT_NE(a.st.Exitcode(), Exitcode::Importiert);
}

TEST(Lauf, RegistrierungVorherLöschen)
{
    for (bool gelingt : {true, false}) {
        Aufbau a;
        a.Lieferung();
        a.registrierung.löschenGelingt = gelingt;
        a.st.ServerInfoDoppelklick();
        a.st.StartenGeklickt();
        EXPECT_EQ(a.registrierung.aufrufe.value(0), QStringLiteral("KomplettLöschen"));
        EXPECT_EQ(a.ansicht.protokoll.contains(QStringLiteral("EinstellungsTyp <DXImport> komplett gelöscht")), gelingt);
        EXPECT_FALSE(a.st.Zustand().EinstellungsTypLöschen);
        // only once
        a.registrierung.aufrufe.clear();
        a.st.StartenGeklickt();
        EXPECT_FALSE(a.registrierung.aufrufe.contains(QStringLiteral("KomplettLöschen")));
    }
}

TEST(Lauf, BeendenIstWährendDesImportsGesperrt)
{
    Aufbau a;
    a.Lieferung();
    bool gesperrt = false;
    bool läuft = false;
    a.import.beimLauf = [&](ImportDouble& d) {
        gesperrt = !a.ansicht.knöpfe[Knopf::Beenden].aktiv;
        läuft = a.st.Zustand().ImportLäuft;
        d.gelesen = 1;
    };
    a.st.StartenGeklickt();
    EXPECT_TRUE(gesperrt);
    EXPECT_TRUE(läuft);
    // and the close box does nothing while the run lasts
    a.st.Zustand().ImportLäuft = true;
    EXPECT_FALSE(a.st.SchließenAnfrage(true));
}

TEST(Lauf, AbbruchWährendDerVerbindungFragt)
{
    Aufbau a;
    a.Lieferung();
    a.ansicht.antworten.push_back(Antwort::Ja);
    struct AbbrechendeVerbindung : Verbindung {
        Steuerung* st;
        AnsichtRecorder* ansicht;
        bool ServerVerbinden() override
        {
            ansicht->beiEreignissen = [this] { st->BeendenGeklickt(); };
            st->ansicht().EreignisseVerarbeiten();
            return false;
        }
    } v;
    v.st = &a.st;
    v.ansicht = &a.ansicht;
    a.st.SchritteSetzen(&v, &a.registrierung, &a.import);
    EXPECT_THROW(a.st.StartenGeklickt(), ProgrammBeendet);
    EXPECT_EQ(a.ansicht.meldungen.size(), 1);
}

} // namespace
