#include "Serververbindung.h"

#include "Chiffre.h"
#include "DateiKopieren.h"
#include "Dateiname.h"
#include "Dateisystem.h"
#include "Fehler.h"
#include "GrossKleinPfad.h"
#include "Muster.h"
#include "ObjektFabrik.h"
#include "Pfad.h"
#include "ProfilDatei.h"
#include "ProzessListe.h"
#include "Session.h"
#include "Steuerung.h"
#include "Uhr.h"
#include "Verbindungsangabe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <utility>

namespace stammlader::app {

ClientKonfiguration::~ClientKonfiguration() = default;

namespace {

const QString NcacnIpTcp = QStringLiteral("NCACN_IP_TCP");

QString mitTrenner(const QString& ordner)
{
    if (ordner.isEmpty() || IstPfadtrenner(ordner.back()))
        return ordner;
    return ordner + NativerTrenner();
}

} // namespace

Anmeldedaten TechnischeAnmeldungLesen(const QString& programmPfad)
{
    const QString datei = GroßKleinPfad(mitTrenner(programmPfad) + QStringLiteral("Stammlader.ini"));
    const QString sektion = QStringLiteral("Anmeldung");
    Anmeldedaten daten{QStringLiteral("Service"), QStringLiteral("8026917")};
    if (const std::optional<QString> b = ProfilLesen(datei, sektion, QStringLiteral("Benutzer")); b && !b->isEmpty())
        daten.benutzer = *b;
    if (const std::optional<QString> p = ProfilLesen(datei, sektion, QStringLiteral("Passwort")); p && !p->isEmpty()) {
        if (p->size() >= 2 && p->startsWith(QLatin1Char('{')) && p->endsWith(QLatin1Char('}')))
            daten.passwort = Entschlüsseln(p->mid(1, p->size() - 2), datei);
        else
            daten.passwort = *p;
    }
    return daten;
}

QStringList DirLaden(const QString& sDir, const QString& sDateiMuster, bool bVerzeichnisse)
{
    QStringList namen;
    const QDir ordner(NativerPfad(mitTrenner(sDir)));
    if (!ordner.exists())
        return namen;
    const QDir::Filters filter = bVerzeichnisse ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files;
    const QStringList einträge = ordner.entryList(filter, QDir::NoSort);
    for (const QString& name : einträge)
        if (bVerzeichnisse || PasstZuMuster(name, sDateiMuster))
            namen.append(name);
    return namen;
}

Serververbindung::Serververbindung(Steuerung& steuerung, ClientKonfigurationErzeugen konfiguration,
                                   std::function<Anmeldedaten()> anmeldedaten, QString procOrdner)
    : m_s(steuerung), m_konfiguration(std::move(konfiguration)), m_anmeldedaten(std::move(anmeldedaten)),
      m_proc(std::move(procOrdner))
{
    if (!m_anmeldedaten)
        m_anmeldedaten = [this] { return TechnischeAnmeldungLesen(m_s.Zustand().ProgrammPfad); };
}

std::shared_ptr<server::Session> Serververbindung::sessionErzeugen(const QString& programmId)
{
    auto session = std::dynamic_pointer_cast<server::Session>(m_s.fabrik().Erzeugen(programmId));
    if (!session)
        throw Fehler::typen();
    return session;
}

// --- ServerVerbinden -----------------------------------------------------------

bool Serververbindung::kommandozeileAuswerten(QString& server, QString& protokoll)
{
    Laufzustand& z = m_s.Zustand();
    const QString& kz = z.Kommandozeile;
    const QString p = QStringLiteral(" P:");
    const QString l = QStringLiteral(" L:");
    if (!kz.startsWith(QStringLiteral("S:")) || !kz.contains(p) || !kz.contains(l))
        return false;
    m_s.Write2Proto(QStringLiteral("Aufruf: ") + kz);

    const qsizetype posL = kz.indexOf(l);
    const QString logOrdner = mitTrenner(kz.mid(posL + l.size()));
    if (!logOrdner.isEmpty() && VerzeichnisExistiert(logOrdner)) {
        const QString name = QStringLiteral("Protokoll Import ")
            + m_s.uhr().jetzt().toString(QStringLiteral("dd.MM.yyyy HH mm ss")) + QStringLiteral(".txt");
        const QString datei = NativerPfad(logOrdner) + DateiNameBereinigen(name);
        // A folder the protocol cannot be written to would lose it; it goes
        // to the program's folder instead, and the protocol says so. The probe
        // leaves nothing behind: a run that imports nothing writes no protocol.
        bool beschreibbar = false;
        if (QFileInfo::exists(datei)) {
            QFile vorhanden(datei);
            beschreibbar = vorhanden.open(QIODevice::WriteOnly | QIODevice::Append);
        } else {
            QTemporaryFile probe(NativerPfad(logOrdner) + QStringLiteral(".stammlader-XXXXXX"));
            beschreibbar = probe.open();
        }
        if (beschreibbar) {
            z.LogDatei = datei;
        } else {
            m_s.Write2Proto(QStringLiteral("Protokollordner nicht beschreibbar: ") + logOrdner);
            m_s.Write2Proto(QStringLiteral("Protokoll in: ") + z.LogDatei);
        }
    }

    const QString vorL = kz.left(posL);
    const qsizetype posP = vorL.indexOf(p);
    // " P:" only after " L:" names no protocol; the rest before " L:" is the server.
    protokoll = posP >= 0 ? vorL.mid(posP + p.size()) : QString();
    server = (posP >= 0 ? vorL.left(posP) : vorL).mid(2);
    m_s.ansicht().ServerProtokollSetzen(protokoll);
    m_s.ansicht().ServerNameSetzen(GeheimnisseVerbergen(server));
    return true;
}

bool Serververbindung::clientProgrammeAktualisieren()
{
    const Laufzustand& z = m_s.Zustand();
    const QString programm = mitTrenner(z.ProgrammPfad);
    // names of a delivery in any case, as on Windows
    const QString bin = NamenSuchen(programm + QStringLiteral("bin")).pfad;
    if (DateiExistiert(NamenSuchen(programm + QStringLiteral("DXUpdate.exe")).pfad)
        || !DateiExistiert(bin + NativerTrenner() + QStringLiteral("*.exe")))
        return true;
    if (z.ClientVerzeichnis.isEmpty()
        || !DateiExistiert(z.ClientVerzeichnis + QStringLiteral("quiLOGA Dextrion Server.exe"))) {
        m_s.ansicht().Meldung(QStringLiteral("Dieser Stammlader muss auf dem DX Server ausgeführt werden!"), Knöpfe::Ok,
                              Symbol::Keins, Antwort::Ok);
        m_s.ansicht().ProgrammEnde(Exitcode::NichtAusgeführt);
        return false;
    }
    const QStringList programme = DirLaden(bin, QStringLiteral("*.exe"));
    for (const QString& name : programme) {
        m_s.Write2Proto(QStringLiteral("- aktualisiere: ") + name);
        try {
            DateiKopieren(bin + NativerTrenner() + name, z.ClientVerzeichnis + name);
        } catch (const std::exception& e) {
            m_s.Write2Proto(Fehlerbeschreibung(e));
        }
    }
    return true;
}

void Serververbindung::bibliothekenKopieren()
{
    const Laufzustand& z = m_s.Zustand();
    if (z.ClientVerzeichnis.isEmpty())
        return;
    for (const QString& name : {QStringLiteral("QDXProxy.net.dll"), QStringLiteral("VBorb.net.dll"),
                                QStringLiteral("crypto.dll")}) {
        if (!DateiExistiert(z.ClientVerzeichnis + name))
            continue;
        try {
            DateiKopieren(z.ClientVerzeichnis + name, mitTrenner(z.ProgrammPfad) + name);
        } catch (const std::exception& e) {
            m_s.Write2Proto(Fehlerbeschreibung(e));
        }
    }
}

bool Serververbindung::ServerVerbinden()
{
    Laufzustand& z = m_s.Zustand();
    QString server;
    QString protokoll;

    if (z.AutoStart) {
        z.ClientBereit = true;
        kommandozeileAuswerten(server, protokoll);
    } else if (GetClientDialog()) {
        if (!clientProgrammeAktualisieren())
            return false;
        bibliothekenKopieren();
        if (Change2ClientDir()) {
            z.ClientBereit = true;
            server = m_s.ansicht().ServerName();
            protokoll = m_s.ansicht().ServerProtokoll();
        } else {
            m_s.Write2Proto(QStringLiteral("Es konnte nicht in das Verzeichnis"));
            m_s.Write2Proto(QLatin1Char('<') + z.ClientVerzeichnis + QLatin1Char('>'));
            m_s.Write2Proto(QStringLiteral("gewechselt werden"));
        }
    }

    z.ServerWeg.clear();
    z.ServerKennung.clear();
    z.NetzwegGrund.clear();
    if (!z.ClientBereit)
        return false;

    if (protokoll.toUpper() == NcacnIpTcp) {
        m_s.Write2Proto(QStringLiteral("Protokoll = NCACN_IP_TCP"));
        // Replaced at once by the local login's own object; a fault here shows
        // up again there with its own line.
        try {
            z.Session = sessionErzeugen(z.AutoStart ? QStringLiteral("quiLOGAComServer.Session")
                                                    : QStringLiteral("quiLOGAComClient.LocalSession"));
        } catch (const std::exception&) {
        }
        return LocalSessionAnmelden(5);
    }

    bool corba = true;
    try {
        z.Session = sessionErzeugen(QStringLiteral("QDXProxy.CorbaClient"));
    } catch (const std::exception& e) {
        m_s.Write2Proto(QStringLiteral("Create:Proxy:CorbaClient:Err:") + Fehlerbeschreibung(e));
        corba = false;
    }
    // A server the network way names: the local way may stand in only for
    // that same server. Without a network way or a name there is none.
    const bool netzGenannt = corba && !server.trimmed().isEmpty();
    if (corba) {
        try {
            z.Session->InitIP(protokoll, server);
        } catch (const std::exception&) {
            try {
                z.Session->InitClient(protokoll, server, QString());
            } catch (const std::exception& e) {
                m_grund = Fehlerbeschreibung(e);
                corba = false;
            }
        }
    }
    if (corba && CorbaSessionAnmelden(5)) {
        m_s.ansicht().CorbaSetzen(QStringLiteral("Corba"));
        return true;
    }
    if (!netzGenannt)
        return LocalSessionAnmelden(5);
    QString netzKennung;
    if (const auto netz = std::exchange(m_erzeugt, nullptr); corba && netz) {
        try {
            netzKennung = netz->ServerKennung();
        } catch (const std::exception&) {
        }
    }
    z.NetzwegGrund = m_grund;
    const bool angemeldet = lokalStattNetzweg(server, netzKennung);
    m_erzeugt.reset();
    return angemeldet;
}

bool Serververbindung::lokalStattNetzweg(const QString& server, const QString& netzKennung)
{
    const auto zulassen = [&](server::Session& lokal) {
        QString kennung;
        QString ort;
        try {
            kennung = lokal.ServerKennung();
            ort = lokal.ServerOrt();
        } catch (const std::exception&) {
        }
        if (!netzKennung.isEmpty() && kennung == netzKennung) {
            m_s.Write2Proto(QStringLiteral("Hinweis: Der Netzweg ist gescheitert (%1); der lokale Weg führt zum "
                                           "selben Server (Kennung %2).")
                                .arg(m_s.Zustand().NetzwegGrund, kennung));
            return true;
        }
        const QString unbekannt = QStringLiteral("unbekannt");
        m_s.Write2Proto(QStringLiteral("Fehler: Der Netzweg zum Server '%1' (Kennung %2) ist gescheitert: %3")
                            .arg(server, netzKennung.isEmpty() ? unbekannt : netzKennung, m_s.Zustand().NetzwegGrund));
        m_s.Write2Proto(QStringLiteral("Der lokale Weg führt zum Server '%1' (Kennung %2), nicht nachweislich zum "
                                       "selben; es wird nichts importiert.")
                            .arg(ort.isEmpty() ? unbekannt : ort, kennung.isEmpty() ? unbekannt : kennung));
        return false;
    };
    return sessionAnmelden(QStringLiteral("quiLOGAComServer.Session"), QStringLiteral("Create:ComServer:Session:Err:"),
                           QStringLiteral("Local"), 5, zulassen);
}

// --- client ----------------------------------------------------------------------

bool Serververbindung::GetClientDialog()
{
    Laufzustand& z = m_s.Zustand();
    Ansicht& ansicht = m_s.ansicht();
    z.WarteAufLogin = true;
    QString schritt = QStringLiteral("A");
    try {
        z.LocalSession = sessionErzeugen(QStringLiteral("quiLOGAComClient.LocalSession"));
        m_s.Warten(1000);
        schritt = QStringLiteral("GetQuilogaIni");
        GetQuilogaIni();
    } catch (const std::exception&) {
        m_s.Write2Proto(QStringLiteral("Fehler in GetClientDialog(") + schritt + QLatin1Char(')'));
        z.WarteAufLogin = false;
        return false;
    }

    ansicht.Minimieren();
    ansicht.EreignisseVerarbeiten();

    bool gesehen = false;
    std::unique_ptr<ClientKonfiguration> konfiguration;
    for (int i = 1; i <= 100; ++i) {
        if (z.AbbruchGewünscht)
            break;
        std::optional<QString> fehler;
        try {
            konfiguration = m_konfiguration();
        } catch (const std::exception& e) {
            fehler = Fehlerbeschreibung(e);
        }
        ansicht.StatusSetzen(QStringLiteral("Warte auf Login %1 / 100").arg(i));
        if (!fehler) {
            try {
                (void)z.LocalSession->Version();
            } catch (const std::exception& e) {
                fehler = Fehlerbeschreibung(e);
            }
        }
        if (!fehler) {
            gesehen = true;
            break;
        }
        // The first fault stays visible.
        if (!ansicht.Info().contains(QStringLiteral("Err: ")))
            ansicht.InfoSetzen(GeheimnisseVerbergen(QStringLiteral("Err: ") + *fehler));
        m_s.Warten(1000);
        ansicht.EreignisseVerarbeiten();
    }

    ansicht.Wiederherstellen();
    ansicht.EreignisseVerarbeiten();

    if (gesehen) {
        QString protokoll;
        try {
            protokoll = konfiguration->ServerProtokoll();
            ansicht.ServerProtokollSetzen(protokoll);
        } catch (const std::exception&) {
        }
        try {
            ansicht.ServerNameSetzen(GeheimnisseVerbergen(konfiguration->ServerName()));
        } catch (const std::exception&) {
        }
        if (protokoll.toUpper() == NcacnIpTcp && ProzessLäuft(QStringLiteral("qdxservice.exe"), m_proc))
            ansicht.ServerProtokollSetzen(QStringLiteral("CORBA"));
        try {
            z.BenutzerKennung = z.LocalSession->BenutzerKennung();
        } catch (const std::exception&) {
        }
        m_s.Write2Proto(QStringLiteral("Angemeldeter Benutzer: ") + z.BenutzerKennung);
    }
    z.WarteAufLogin = false;
    return gesehen;
}

void Serververbindung::GetQuilogaIni()
{
    Laufzustand& z = m_s.Zustand();
    const QList<Prozess> prozesse = ProzessListe(m_proc);
    for (const Prozess& p : prozesse) {
        if (p.dateiName.toUpper() == QLatin1String("QUILOGA DEXTRION CLIENT.EXE")) {
            z.ClientVerzeichnis = Verzeichnisteil(p.pfad);
            break;
        }
    }
    if (z.ClientVerzeichnis.isEmpty())
        return;
    QString d = z.ClientVerzeichnis;
    // The root itself is not searched.
    while (Elternverzeichnis(d) != d) {
        // The client writes the name in any case; the file system here minds it.
        if (DateiImOrdnerOhneGroßKlein(d, QStringLiteral("quiloga.ini"))) {
            const QString quelle = GroßKleinPfad(d + QStringLiteral("quiloga.ini"));
            // An older copy keeps its name; a first one takes the client's.
            const QString programm = mitTrenner(z.ProgrammPfad);
            const QString ziel = DateiImOrdnerOhneGroßKlein(programm, QStringLiteral("quiloga.ini"))
                ? GroßKleinPfad(programm + QStringLiteral("quiloga.ini"))
                : programm + Dateiteil(quelle);
            DateiKopieren(quelle, ziel);
            return;
        }
        d = Elternverzeichnis(d);
    }
}

bool Serververbindung::Change2ClientDir()
{
    try {
        ArbeitsordnerSetzen(m_s.Zustand().ClientVerzeichnis);
        return true;
    } catch (const std::exception& e) {
        m_s.Write2Proto(QStringLiteral("RTE in Change2ClientDir()"));
        m_s.Write2Proto(Fehlerbeschreibung(e));
        return false;
    }
}

// --- login ------------------------------------------------------------------------

bool Serververbindung::AnmeldenMitVersuchen(const QString& art, int versuche)
{
    Laufzustand& z = m_s.Zustand();
    Anmeldedaten daten;
    try {
        daten = m_anmeldedaten();
    } catch (const std::exception& e) {
        m_grund = QStringLiteral("Anmeldedaten aus Stammlader.ini nicht lesbar: ") + Fehlerbeschreibung(e);
        m_s.Write2Proto(m_grund);
        return false;
    }
    bool ergebnis = false;
    QString letzterFehler;
    for (int i = 1; i <= versuche; ++i) {
        QString sessionId;
        m_s.ansicht().StatusSetzen(QStringLiteral("Try Login %1 %2 / %3").arg(art).arg(i).arg(versuche));
        try {
            ergebnis = z.Session->SessionAnmelden(daten.benutzer, daten.passwort, QStringLiteral("Stammlader"));
        } catch (const std::exception& e) {
            letzterFehler = Fehlerbeschreibung(e);
        }
        try {
            sessionId = z.Session->SessionId();
        } catch (const std::exception&) {
        }
        if (!sessionId.isEmpty()) {
            ergebnis = true;
            break;
        }
        m_s.Warten(1000);
    }
    if (!ergebnis) {
        const QString zeile = QStringLiteral("Session Anmelden nach %1 Versuchen erfolglos").arg(versuche);
        m_s.Write2Proto(zeile);
        m_grund = letzterFehler.isEmpty() ? zeile : zeile + QStringLiteral(": ") + letzterFehler;
    }
    return ergebnis;
}

bool Serververbindung::sessionAnmelden(const QString& programmId, const QString& fehlerPrefix, const QString& art,
                                       int versuche, const std::function<bool(server::Session&)>& zulassen)
{
    Laufzustand& z = m_s.Zustand();
    m_erzeugt.reset();
    try {
        z.Session = sessionErzeugen(programmId);
    } catch (const std::exception& e) {
        m_grund = Fehlerbeschreibung(e);
        m_s.Write2Proto(fehlerPrefix + m_grund);
        return false;
    }
    m_erzeugt = z.Session;
    if (zulassen && !zulassen(*z.Session))
        return false;
    const bool angemeldet = AnmeldenMitVersuchen(art, versuche);
    if (angemeldet) {
        m_erzeugt.reset();   // only a failed logon's session is asked for its server afterwards
        z.SessionAngemeldet = true;
        z.ServerWeg = art == QLatin1String("Corba") ? QStringLiteral("netz") : QStringLiteral("lokal");
        try {
            z.ServerKennung = z.Session->ServerKennung();
        } catch (const std::exception&) {
        }
    }
    return angemeldet;
}

bool Serververbindung::CorbaSessionAnmelden(int versuche)
{
    return sessionAnmelden(QStringLiteral("QDXProxy.Session"), QStringLiteral("Create:Proxy:Session:Err:"),
                           QStringLiteral("Corba"), versuche);
}

bool Serververbindung::LocalSessionAnmelden(int versuche)
{
    return sessionAnmelden(QStringLiteral("quiLOGAComServer.Session"), QStringLiteral("Create:ComServer:Session:Err:"),
                           QStringLiteral("Local"), versuche);
}

} // namespace stammlader::app
