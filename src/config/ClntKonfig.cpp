#include "ClntKonfig.h"

#include "Benutzerordner.h"
#include "GrossKleinPfad.h"
#include "Mapping.h"
#include "OrdnerAnlegen.h"
#include "Pfad.h"
#include "Text.h"

namespace stammlader {

namespace {

const QString kKonfigDatei = QStringLiteral("quiLOGA.ini");
const QString kBasisverzeichnis = QStringLiteral("Basisverzeichnis der quiLOGA-Installation");

QString mitTrenner(const QString& pfad)
{
    if (!pfad.isEmpty() && IstPfadtrenner(pfad.back()))
        return pfad;
    return pfad + NativerTrenner();
}

// The nearest folder upwards that holds the configuration file, drive root
// included; empty when there is none.
QString installationSuchen(QString ordner)
{
    while (!ordner.isEmpty() && !DateiImOrdnerOhneGroßKlein(ordner, kKonfigDatei)) {
        const QString eltern = Elternverzeichnis(ordner);
        ordner = eltern == ordner ? QString() : eltern;
    }
    return ordner;
}

bool istNurTrenner(const QString& pfad) { return pfad.size() == 1 && IstPfadtrenner(pfad[0]); }

} // namespace

ClntKonfig::ClntKonfig(const QString& programmPfad) : m_programmPfad(programmPfad)
{
    try {
        aufbauen();
    } catch (...) {
        abbauen();
        throw;
    }
}

ClntKonfig::~ClntKonfig() { abbauen(); }

void ClntKonfig::Reload()
{
    abbauen();
    aufbauen();
}

ClntKonfig::Var ClntKonfig::NewKonfigVar(const QString& sSection, const QString& sVariable, qint16 iType,
                                         const QString& sKommentar, const Wert& vDefault, const Wert& vVarName)
{
    auto var = std::make_shared<KonfigVar>();
    var->Init(m_variablen, sSection, sVariable, iType, sKommentar, vDefault);
    if (!IstNichtAngegeben(vVarName))
        m_variablen->SetzeItem(vVarName.text(), Wert(std::static_pointer_cast<Objekt>(var)));
    return var;
}

QString ClntKonfig::pathDefaultEintragen(const QString& sPath) const
{
    KonfigVar ohneOrt;
    ohneOrt.Init(m_variablen, QString(), QString(), int(Art::Text), QString());
    return ohneOrt.pathDefaultEintragen(sPath);
}

void ClntKonfig::basisVariablen(const QString& installation)
{
    m.InstallationsVerzeichnis =
        NewKonfigVar({}, {}, KonfigVar::Verzeichnis, kBasisverzeichnis, Wert(installation), Wert("QDX-SERVER"));
    m.KonfigurationServer =
        NewKonfigVar({}, {}, KonfigVar::Dateipfad, QStringLiteral("Pfad der quiLOGA.ini-Datei"),
                     Wert(QStringLiteral("$QDX-SERVER$") + NativerTrenner() + kKonfigDatei), Wert("KONFIGURATIONSERVER"));
}

void ClntKonfig::aufbauen()
{
    m_variablen = std::make_shared<Mapping>();
    m_variablen->SetzeDefault(Wert(QString()));
    const QString firma = QStringLiteral("Velmora GmbH");
    const QString produkt = QStringLiteral("ZEB-Dextrion Server");
    m_variablen->SetzeItem(QStringLiteral("regCompany"), Wert(firma));
    m_variablen->SetzeItem(QStringLiteral("regProduct"), Wert(produkt));
    m_variablen->SetzeItem(QStringLiteral("regVersion"), Wert(QStringLiteral("3.0")));
    const QString lokal = LokaleAnwendungsdaten() + NativerTrenner() + firma + NativerTrenner() + produkt + NativerTrenner();
    m_variablen->SetzeItem(QStringLiteral("localAppData"), Wert(lokal));
    m_variablen->SetzeItem(QStringLiteral("localAppDataIni"), Wert(lokal + kKonfigDatei));
    const QString appPath = mitTrenner(m_programmPfad);
    m_variablen->SetzeItem(QStringLiteral("AppPath"), Wert(appPath));

    QString installation = installationSuchen(appPath);

    auto useLocalAppData = [&] {
        m.UseLocalAppData = NewKonfigVar({}, QStringLiteral("UseLocalAppData"), int(Art::Boolean),
                                         QStringLiteral("LocalAppData Verzeichnis für den aktuellen Benutzer verwenden"),
                                         Wert(false), Wert("USELOCALAPPDATA"));
    };
    auto updateFrom = [&] {
        return NewKonfigVar({}, QStringLiteral("UpdateFrom"), KonfigVar::Verzeichnis, kBasisverzeichnis,
                            Wert(QString()));
    };
    useLocalAppData();
    basisVariablen(installation);

    // running from the per-user copy: the installation is where "UpdateFrom" points
    if (GleichOhneGroßKlein(installation, lokal)) {
        const QString von = updateFrom()->Value().text();
        if (!istNurTrenner(von)) {
            installation = von;
            basisVariablen(installation);
            useLocalAppData();
        }
    }

    if (m.UseLocalAppData->Value().boolean()) {
        OrdnerAnlegen(lokal);
        if (!DateiImOrdnerOhneGroßKlein(lokal, kKonfigDatei))
            updateFrom()->Value(m.InstallationsVerzeichnis->Value());
    }

    m.ProgrammVerzeichnisClient =
        NewKonfigVar({}, QStringLiteral("ProgrammVerzeichnisClient"), KonfigVar::Verzeichnis,
                     QStringLiteral("Programmverzeichnis des Dialogarbeitsplatzes"), Wert(QStringLiteral("$APPPATH$")));
    const Wert updateVorgabe =
        m.UseLocalAppData->Value().boolean() ? Wert(lokal) : m.ProgrammVerzeichnisClient->Value();
    m.UpdateVerzeichnis = NewKonfigVar({}, {}, KonfigVar::Verzeichnis,
                                       QStringLiteral("Verzeichnis in dem Updates eingespielt werden"), updateVorgabe);

    const QString user = QStringLiteral("USER");
    const QString quiloga = QStringLiteral("quiLOGA");
    const QString steuerung = QStringLiteral("Steuerung");
    const QString rechnerName = QStringLiteral("Rechner-Name des Dextrion Servers");
    const qint16 boolean = int(Art::Boolean);
    const qint16 text = int(Art::Text);
    const qint16 lang = int(Art::Long);

    m.DebugVerzeichnis = NewKonfigVar(quiloga, QStringLiteral("DebugVerzeichnis"), KonfigVar::Verzeichnis,
                                      QStringLiteral("Verzeichnis für Debugdateien"),
                                      Wert(QStringLiteral("$QDX-SERVER$") + NativerTrenner() + QStringLiteral("Debug")
                                           + NativerTrenner()),
                                      Wert("DEBUGVERZEICHNIS"));
    // its default depends on the per-user server name, so that one is made first
    m.ServerName = NewKonfigVar(user, QStringLiteral("ServerName"), text, rechnerName);
    const bool mitServer = !m.ServerName->Value().text().isEmpty();
    m.DialogArbeitsplatzAutomatischUpdaten =
        NewKonfigVar({}, QStringLiteral("DialogarbeitsplatzAutomatischUpdaten"), boolean,
                     QStringLiteral("Dialogarbeitsplatz automatisch updaten"), Wert(mitServer));
    m.DialogArbeitsplatzAutomatischTeilUpdaten =
        NewKonfigVar({}, QStringLiteral("DialogarbeitsplatzAutomatischTeilUpdaten"), boolean,
                     QStringLiteral("Dialogarbeitsplatz automatisch updaten nur Dialoge ohne Registrierung"),
                     Wert(false));
    m.DialogArbeitsplatzLetzterUpdate = NewKonfigVar({}, QStringLiteral("DialogarbeitsplatzLetzterUpdate"),
                                                     int(Art::Datum), QStringLiteral("Zeitpunkt des letzten Updates"));
    m.ServerDAVerzeichnis = NewKonfigVar({}, QStringLiteral("ServerDAVerzeichnis"), KonfigVar::Verzeichnis,
                                         QStringLiteral("Dialogarbeitsplatz-Freigabe des Dextrion Servers"));
    m.ServerProtokoll = NewKonfigVar({}, QStringLiteral("ServerProtokoll"), text,
                                     QStringLiteral("Transport-Protokoll für die Server-Kommunikation"),
                                     Wert(QString()));
    m.UserName = NewKonfigVar(user, QStringLiteral("UserName"), text,
                              QStringLiteral("Benutzer-Name zur Anmeldung an den Dextrion Server"));
    m.ServerNameGlobal = NewKonfigVar({}, QStringLiteral("ServerName"), text, rechnerName);
    m.ServerHistory =
        NewKonfigVar(user, QStringLiteral("ServerHistory"), KonfigVar::Liste, QStringLiteral("Andere Server-Namen"));
    m.ProtokollAnpassen = NewKonfigVar(user, QStringLiteral("ProtokollAnpassen"), boolean,
                                       QStringLiteral("Position des Protokolldialogs speichern"));
    m.ProtokollTop =
        NewKonfigVar(user, QStringLiteral("ProtokollTop"), lang, QStringLiteral("Oberkante des Protokolldialogs"));
    m.ProtokollLeft =
        NewKonfigVar(user, QStringLiteral("ProtokollLeft"), lang, QStringLiteral("Linke Kante des Protokolldialogs"));
    m.ProtokollWidth =
        NewKonfigVar(user, QStringLiteral("ProtokollWidth"), lang, QStringLiteral("Breite des Protokolldialogs"));
    m.ProtokollHeight =
        NewKonfigVar(user, QStringLiteral("ProtokollHeight"), lang, QStringLiteral("Höhe des Protokolldialogs"));
    m.ProtokollFontSize = NewKonfigVar(user, QStringLiteral("ProtokollFontSize"), lang,
                                       QStringLiteral("Schriftgröße des Protokolldialogs"));
    m.ProtokollColWidth = NewKonfigVar(user, QStringLiteral("ProtokollColWidth"), KonfigVar::Liste,
                                       QStringLiteral("Spaltenbreiten des Protokolldialogs"));
    m.AMDAnzeigen = NewKonfigVar(user, QStringLiteral("AMDAnzeigen"), text,
                                 QStringLiteral("Wenn Status AMD Rot einmal am Tag aufrufen"));
    m.DateienVerzeichnis =
        NewKonfigVar(quiloga, QStringLiteral("DateienVerzeichnis"), KonfigVar::Verzeichnis,
                     QStringLiteral("Verzeichnis für Arbeitsdateien"), Wert(installation), Wert("DATEIENVERZEICHNIS"));
    m.KeinCorbaDotNet = NewKonfigVar({}, QStringLiteral("KeinCorbaDotNet"), boolean, {}, Wert(false));
    m.OpenOfficePort = NewKonfigVar(quiloga, QStringLiteral("OpenOffice.Port"), int(Art::Integer),
                                    QStringLiteral("Port für Openoffice-Server"), Wert::integer(0));
    m.ProzessKommunikationKrankenhausAutomatischAnstarten =
        NewKonfigVar(steuerung, QStringLiteral("ZeitregelKommunikationKH"), text, {});
    m.ProzessKommunikationKrankenkasseAutomatischAnstarten =
        NewKonfigVar(steuerung, QStringLiteral("ZeitregelKommunikationKK"), text, {});
    m.ProzessTerminplanAutomatischAnstarten = NewKonfigVar(steuerung, QStringLiteral("ZeitregelTerminplan"), text, {});
    m.ProzessDatenfernübertragungAutomatischAnstarten =
        NewKonfigVar(steuerung, QStringLiteral("ZeitregelDFÜ"), text, {});
}

void ClntKonfig::abbauen()
{
    // the variables hold the table and the table holds variables: empty it first
    if (m_variablen)
        m_variablen->Clear();
    m = Mitglieder{};
    m_variablen.reset();
}

} // namespace stammlader
