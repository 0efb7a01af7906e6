#include "Benutzername.h"
#include "Benutzerordner.h"
#include "ClntKonfig.h"
#include "Fehler.h"
#include "Mapping.h"
#include "ProfilDatei.h"
#include "Uhr.h"
#include "../platform/XdgHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace stammlader;

namespace {

class ClntKonfigTest : public ::testing::Test {
protected:
    ClntKonfigTest() { SetzeProgrammUhr(&m_uhr); }
    ~ClntKonfigTest() override { SetzeProgrammUhr(nullptr); }

    QString pfad(const QString& relativ) const { return m_home.ordner().datei(relativ); }
    QString ordner(const QString& relativ) const
    {
        QDir().mkpath(pfad(relativ));
        return pfad(relativ) + QLatin1Char('/');
    }
    void schreiben(const QString& relativ, const QByteArray& inhalt) const { m_home.ordner().schreiben(relativ, inhalt); }
    QByteArray lesen(const QString& datei) const
    {
        QFile f(datei);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString lokal() const { return m_home.daten() + QStringLiteral("/Velmora GmbH/ZEB-Dextrion Server/"); }
    static QString benutzer() { return BetriebssystemBenutzer().value_or(QStringLiteral("Unbekannt")); }

    XdgHome m_home;
    TestUhr m_uhr{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
};

TEST_F(ClntKonfigTest, TheNearestFolderUpwardsWithTheFileIsTheInstallation)
{
    schreiben(QStringLiteral("inst/QUILOGA.INI"), "[Global]\r\nServerProtokoll=CORBA ; Protokoll\r\n");
    schreiben(QStringLiteral("quiLOGA.ini"), "[Global]\r\nServerProtokoll=falsch\r\n");
    const QString programm = ordner(QStringLiteral("inst/bin/tief"));
    ClntKonfig k(programm);
    const QString inst = pfad(QStringLiteral("inst")) + QLatin1Char('/');
    EXPECT_EQ(k.InstallationsVerzeichnis()->Value(), Wert(inst));
    EXPECT_EQ(k.KonfigurationServer()->Value(), Wert(inst + QStringLiteral("quiLOGA.ini")));
    EXPECT_EQ(k.ServerProtokoll()->Value(), Wert(QStringLiteral("CORBA")));
    EXPECT_EQ(k.ProgrammVerzeichnisClient()->Value(), Wert(programm));
    EXPECT_EQ(k.UpdateVerzeichnis()->Value(), Wert(programm));
    EXPECT_EQ(k.DebugVerzeichnis()->Value(), Wert(inst + QStringLiteral("Debug/")));
    EXPECT_EQ(k.DateienVerzeichnis()->Value(), Wert(inst));
    EXPECT_EQ(k.UseLocalAppData()->Value(), Wert(false));
    EXPECT_FALSE(QFileInfo::exists(lokal()));
}

TEST_F(ClntKonfigTest, WithoutAnyFileTheInstallationIsTheRoot)
{
    // the temporary folders have no quiLOGA.ini above them; the root must not have one either
    if (QFileInfo::exists(QStringLiteral("/quiLOGA.ini")) || QFileInfo::exists(QStringLiteral("/quiloga.ini")))
        GTEST_SKIP();
    ClntKonfig k(ordner(QStringLiteral("prog")));
    EXPECT_EQ(k.InstallationsVerzeichnis()->Value(), Wert(QStringLiteral("/")));
    EXPECT_EQ(k.KonfigurationServer()->Value(), Wert(QStringLiteral("/quiLOGA.ini")));
    EXPECT_EQ(k.ServerProtokoll()->Value(), Wert(QString()));
    EXPECT_EQ(k.OpenOfficePort()->Value(), Wert::integer(0));
}

TEST_F(ClntKonfigTest, FirstUseOfThePerUserCopyCreatesIt)
{
    schreiben(QStringLiteral("inst/quiLOGA.ini"),
              "[Global]\r\nUseLocalAppData=Ja\r\nServerProtokoll=LOCAL\r\nServerName=nurGlobal\r\n");
    const QString programm = ordner(QStringLiteral("inst"));
    {
        ClntKonfig k(programm);
        EXPECT_EQ(k.UseLocalAppData()->Value(), Wert(true));
        EXPECT_EQ(k.UpdateVerzeichnis()->Value(), Wert(lokal()));
    }
    EXPECT_EQ(lesen(lokal() + QStringLiteral("quiLOGA.ini")),
              ("[Global]\r\nUpdateFrom=" + programm + " ; Basisverzeichnis der quiLOGA-Installation\r\n").toUtf8());

    // from now on the per-user file is asked first, the installation's after it
    schreiben(QStringLiteral("data/Velmora GmbH/ZEB-Dextrion Server/quiLOGA.ini"),
              "[Global]\r\nUpdateFrom=x\r\nServerProtokoll=CORBA\r\nUseLocalAppData=Nein\r\n");
    ClntKonfig k(programm);
    EXPECT_EQ(k.ServerProtokoll()->Value(), Wert(QStringLiteral("CORBA")));
    EXPECT_EQ(k.ServerNameGlobal()->Value(), Wert(QStringLiteral("nurGlobal")));
    EXPECT_EQ(k.UseLocalAppData()->Value(), Wert(true));
    // a server name stored only in "Global" is not the user's
    EXPECT_EQ(k.ServerName()->Value(), Wert(QString()));
    EXPECT_EQ(k.DialogArbeitsplatzAutomatischUpdaten()->Value(), Wert(false));
}

TEST_F(ClntKonfigTest, RunningFromThePerUserFolderFollowsUpdateFrom)
{
    const QString inst = ordner(QStringLiteral("server/inst"));
    schreiben(QStringLiteral("server/inst/quiLOGA.ini"), "[Global]\r\nServerProtokoll=aus UpdateFrom\r\n");
    schreiben(QStringLiteral("data/Velmora GmbH/ZEB-Dextrion Server/quiLOGA.ini"),
              ("[Global]\r\nUpdateFrom=" + inst + " ; Basis\r\nServerProtokoll=aus Kopie\r\n").toUtf8());
    ClntKonfig k(lokal());
    EXPECT_EQ(k.InstallationsVerzeichnis()->Value(), Wert(inst));
    EXPECT_EQ(k.KonfigurationServer()->Value(), Wert(inst + QStringLiteral("quiLOGA.ini")));
    EXPECT_EQ(k.ServerProtokoll()->Value(), Wert(QStringLiteral("aus UpdateFrom")));
    EXPECT_EQ(k.DateienVerzeichnis()->Value(), Wert(inst));
    // the table points to the new variables
    EXPECT_EQ(k.pathDefaultEintragen(QStringLiteral("$qdx-server$/x")), inst + QStringLiteral("x"));
}

TEST_F(ClntKonfigTest, PerUserCopyWithoutUpdateFromStaysTheInstallation)
{
    schreiben(QStringLiteral("data/Velmora GmbH/ZEB-Dextrion Server/quiLOGA.ini"),
              "[Global]\r\nServerProtokoll=aus Kopie\r\n");
    ClntKonfig k(lokal());
    EXPECT_EQ(k.InstallationsVerzeichnis()->Value(), Wert(lokal()));
    EXPECT_EQ(k.ServerProtokoll()->Value(), Wert(QStringLiteral("aus Kopie")));
}

TEST_F(ClntKonfigTest, TheUsersServerNameAndTheDefaultThatDependsOnIt)
{
    schreiben(QStringLiteral("inst/quiLOGA.ini"),
              ("[User." + benutzer() + "]\r\nServerName=srv01 ; Rechner\r\nServerHistory.1=a\r\nServerHistory.2=b\r\n"
               "[Steuerung]\r\nZeitregelDFÜ=täglich\r\n")
                  .toLatin1());
    ClntKonfig k(ordner(QStringLiteral("inst")));
    EXPECT_EQ(k.ServerName()->Value(), Wert(QStringLiteral("srv01")));
    EXPECT_EQ(k.ServerName()->Kommentar(), QStringLiteral("Rechner"));
    EXPECT_EQ(k.DialogArbeitsplatzAutomatischUpdaten()->Value(), Wert(true));
    EXPECT_EQ(k.ServerHistory()->Value(), Wert::listeAb1({Wert(QStringLiteral("a")), Wert(QStringLiteral("b"))}));
    EXPECT_EQ(k.ProzessDatenfernübertragungAutomatischAnstarten()->Value(), Wert(QStringLiteral("täglich")));
}

struct MitgliedFall {
    ClntKonfig::Var (*mitglied)(const ClntKonfig&);
    const char* schlüssel;
    const char* sektion;
    qint16 typ;
    const char* beschreibung;
};

#define M(name) +[](const ClntKonfig& k) { return k.name(); }

TEST_F(ClntKonfigTest, EveryMemberHasItsPlace)
{
    const MitgliedFall fälle[] = {
        {M(UseLocalAppData), "UseLocalAppData", "", 11, "LocalAppData Verzeichnis für den aktuellen Benutzer verwenden"},
        {M(InstallationsVerzeichnis), "", "", 100, "Basisverzeichnis der quiLOGA-Installation"},
        {M(KonfigurationServer), "", "", 101, "Pfad der quiLOGA.ini-Datei"},
        {M(ProgrammVerzeichnisClient), "ProgrammVerzeichnisClient", "", 100, "Programmverzeichnis des Dialogarbeitsplatzes"},
        {M(UpdateVerzeichnis), "", "", 100, "Verzeichnis in dem Updates eingespielt werden"},
        {M(DebugVerzeichnis), "DebugVerzeichnis", "quiLOGA", 100, "Verzeichnis für Debugdateien"},
        {M(DialogArbeitsplatzAutomatischUpdaten), "DialogarbeitsplatzAutomatischUpdaten", "", 11,
         "Dialogarbeitsplatz automatisch updaten"},
        {M(DialogArbeitsplatzAutomatischTeilUpdaten), "DialogarbeitsplatzAutomatischTeilUpdaten", "", 11,
         "Dialogarbeitsplatz automatisch updaten nur Dialoge ohne Registrierung"},
        {M(DialogArbeitsplatzLetzterUpdate), "DialogarbeitsplatzLetzterUpdate", "", 7, "Zeitpunkt des letzten Updates"},
        {M(ServerDAVerzeichnis), "ServerDAVerzeichnis", "", 100, "Dialogarbeitsplatz-Freigabe des Dextrion Servers"},
        {M(ServerProtokoll), "ServerProtokoll", "", 8, "Transport-Protokoll für die Server-Kommunikation"},
        {M(UserName), "UserName", "USER", 8, "Benutzer-Name zur Anmeldung an den Dextrion Server"},
        {M(ServerName), "ServerName", "USER", 8, "Rechner-Name des Dextrion Servers"},
        {M(ServerNameGlobal), "ServerName", "", 8, "Rechner-Name des Dextrion Servers"},
        {M(ServerHistory), "ServerHistory", "USER", 103, "Andere Server-Namen"},
        {M(ProtokollAnpassen), "ProtokollAnpassen", "USER", 11, "Position des Protokolldialogs speichern"},
        {M(ProtokollTop), "ProtokollTop", "USER", 3, "Oberkante des Protokolldialogs"},
        {M(ProtokollLeft), "ProtokollLeft", "USER", 3, "Linke Kante des Protokolldialogs"},
        {M(ProtokollWidth), "ProtokollWidth", "USER", 3, "Breite des Protokolldialogs"},
        {M(ProtokollHeight), "ProtokollHeight", "USER", 3, "Höhe des Protokolldialogs"},
        {M(ProtokollFontSize), "ProtokollFontSize", "USER", 3, "Schriftgröße des Protokolldialogs"},
        {M(ProtokollColWidth), "ProtokollColWidth", "USER", 103, "Spaltenbreiten des Protokolldialogs"},
        {M(AMDAnzeigen), "AMDAnzeigen", "USER", 8, "Wenn Status AMD Rot einmal am Tag aufrufen"},
        {M(DateienVerzeichnis), "DateienVerzeichnis", "quiLOGA", 100, "Verzeichnis für Arbeitsdateien"},
        {M(KeinCorbaDotNet), "KeinCorbaDotNet", "", 11, ""},
        {M(OpenOfficePort), "OpenOffice.Port", "quiLOGA", 2, "Port für Openoffice-Server"},
        {M(ProzessKommunikationKrankenhausAutomatischAnstarten), "ZeitregelKommunikationKH", "Steuerung", 8, ""},
        {M(ProzessKommunikationKrankenkasseAutomatischAnstarten), "ZeitregelKommunikationKK", "Steuerung", 8, ""},
        {M(ProzessTerminplanAutomatischAnstarten), "ZeitregelTerminplan", "Steuerung", 8, ""},
        {M(ProzessDatenfernübertragungAutomatischAnstarten), "ZeitregelDFÜ", "Steuerung", 8, ""},
    };
    schreiben(QStringLiteral("inst/quiLOGA.ini"), "[Global]\r\n");
    ClntKonfig k(ordner(QStringLiteral("inst")));
    for (const auto& f : fälle) {
        const auto v = f.mitglied(k);
        ASSERT_TRUE(v) << f.schlüssel;
        SCOPED_TRACE(f.beschreibung);
        EXPECT_EQ(v->Variable(), QString::fromUtf8(f.schlüssel));
        EXPECT_EQ(v->Sektion(), QString::fromUtf8(f.sektion));
        EXPECT_EQ(v->Typ(), f.typ);
        EXPECT_EQ(v->Kommentar(), QString::fromUtf8(f.beschreibung));
    }
}
#undef M

TEST_F(ClntKonfigTest, TableEntriesAndPlaceholders)
{
    schreiben(QStringLiteral("inst/quiLOGA.ini"), "[Global]\r\n");
    const QString programm = ordner(QStringLiteral("inst"));
    ClntKonfig k(programm);
    EXPECT_EQ(k.pathDefaultEintragen(QStringLiteral("$regCompany$|$REGPRODUCT$|$regVersion$")),
              QStringLiteral("Velmora GmbH|ZEB-Dextrion Server|3.0"));
    EXPECT_EQ(k.pathDefaultEintragen(QStringLiteral("$localAppData$/x")), lokal() + QStringLiteral("x"));
    EXPECT_EQ(k.pathDefaultEintragen(QStringLiteral("$localAppDataIni$")), lokal() + QStringLiteral("quiLOGA.ini"));
    EXPECT_EQ(k.pathDefaultEintragen(QStringLiteral("$APPPATH$")), programm);
    EXPECT_EQ(k.pathDefaultEintragen(QStringLiteral("$DebugVerzeichnis$")), programm + QStringLiteral("Debug/"));
    EXPECT_EQ(k.pathDefaultEintragen(QStringLiteral("$gibtsnicht$")), QStringLiteral("$gibtsnicht$"));

    // a new variable under a table name replaces the entry
    auto neu = k.NewKonfigVar(QString(), QString(), 8, QString(), Wert(QStringLiteral("ersetzt")), Wert("AppPath"));
    EXPECT_EQ(k.pathDefaultEintragen(QStringLiteral("$AppPath$")), QStringLiteral("ersetzt"));
    k.NewKonfigVar(QString(), QString(), 8, QString(), Wert(QStringLiteral("ohne Namen")));
    EXPECT_EQ(k.pathDefaultEintragen(QStringLiteral("$AppPath$")), QStringLiteral("ersetzt"));
}

TEST_F(ClntKonfigTest, ReloadBuildsTheCatalogueAgain)
{
    schreiben(QStringLiteral("inst/quiLOGA.ini"), "[Global]\r\nServerProtokoll=eins\r\n");
    ClntKonfig k(ordner(QStringLiteral("inst")));
    auto alt = k.ServerProtokoll();
    EXPECT_EQ(alt->Value(), Wert(QStringLiteral("eins")));
    schreiben(QStringLiteral("inst/quiLOGA.ini"), "[Global]\r\nServerProtokoll=zwei\r\n");
    k.Reload();
    EXPECT_NE(k.ServerProtokoll(), alt);
    EXPECT_EQ(k.ServerProtokoll()->Value(), Wert(QStringLiteral("zwei")));
    EXPECT_EQ(k.Variablen()->Count(), 11);
}

TEST_F(ClntKonfigTest, AFolderThatCannotBeCreatedFailsTheCreation)
{
    schreiben(QStringLiteral("inst/quiLOGA.ini"), "[Global]\r\nUseLocalAppData=Ja\r\n");
    schreiben(QStringLiteral("data/Velmora GmbH"), "eine Datei, kein Ordner");
    EXPECT_THROW(ClntKonfig k(ordner(QStringLiteral("inst"))), Fehler);
}

} // namespace
