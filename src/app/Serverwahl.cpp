/*
 * Remembers which server a window without a running client uses and turns that choice into the
 * command line which Serververbindung takes apart again. A shared server can be tried beforehand
 * with a logon and logoff of its own, apart from any run's state. Choice and address are stored as
 * two keys in the user's settings file.
 */
#include "Serverwahl.h"

#include "Benutzerordner.h"
#include "Fehler.h"
#include "Lieferung.h"
#include "ObjektFabrik.h"
#include "ProzessListe.h"
#include "Serververbindung.h"
#include "Session.h"

#include <QDir>
#include <QSettings>

namespace stammlader::app {

namespace {

const QString ArtSchlüssel = QStringLiteral("Server/Art");
const QString AdresseSchlüssel = QStringLiteral("Server/Adresse");
const QString Lokal = QStringLiteral("lokal");
const QString Gemeinsam = QStringLiteral("gemeinsam");

} // namespace

std::optional<Serverwahl> GemerkterServer()
{
    const QSettings einstellungen(Einstellungsdatei(), QSettings::IniFormat);
    const QString art = einstellungen.value(ArtSchlüssel).toString();
    const QString adresse = einstellungen.value(AdresseSchlüssel).toString();
    // Both keys must fit: an empty address or an unknown kind counts as no choice, so a damaged
    // entry is not taken for a local server.
    if (adresse.isEmpty() || (art != Lokal && art != Gemeinsam))
        return std::nullopt;
    return Serverwahl{art == Lokal ? Serverwahl::Art::Lokal : Serverwahl::Art::Gemeinsam, adresse};
}

bool ServerMerken(const Serverwahl& wahl)
{
    QSettings einstellungen(Einstellungsdatei(), QSettings::IniFormat);
    einstellungen.setValue(ArtSchlüssel, wahl.art == Serverwahl::Art::Lokal ? Lokal : Gemeinsam);
    einstellungen.setValue(AdresseSchlüssel, wahl.adresse);
    // Written out now, because status() can report a failed write only after it has been
    // attempted.
    einstellungen.sync();
    return einstellungen.status() == QSettings::NoError;
}

QString Protokollordner()
{
    return BenutzerZustandsOrdner() + QDir::separator() + QStringLiteral("stammlader");
}

QString KommandozeileFür(const Serverwahl& wahl, const QString& protokollordner)
{
    // The local way ignores the server name and opens DEXTRION_SERVER_DB; the
    // file stands there so that the window shows which server it is.
    const QString protokoll = wahl.art == Serverwahl::Art::Lokal ? QStringLiteral("NCACN_IP_TCP") : QStringLiteral("IIOP");
    // A shared server "db1" with folder "/tmp/p" gives "S:db1 P:IIOP L:/tmp/p". The three values
    // go in with one arg call, so a "%2" inside an address is not replaced. The address must not
    // contain " P:" or " L:", where the reader splits the line.
    return QStringLiteral("S:%1 P:%2 L:%3").arg(wahl.adresse, protokoll, protokollordner);
}

std::optional<QString> GemeinsamenServerPrüfen(server::ObjektFabrik& fabrik, const QString& adresse,
                                                const Anmeldedaten& anmeldung)
{
    try {
        auto client = std::dynamic_pointer_cast<server::Session>(fabrik.Erzeugen(QStringLiteral("QDXProxy.CorbaClient")));
        if (!client)
            throw Fehler::typen();
        client->InitIP(QStringLiteral("IIOP"), adresse);
        auto session = std::dynamic_pointer_cast<server::Session>(fabrik.Erzeugen(QStringLiteral("QDXProxy.Session")));
        if (!session)
            throw Fehler::typen();
        const bool angemeldet = session->SessionAnmelden(anmeldung.benutzer, anmeldung.passwort, QStringLiteral("Stammlader"));
        // As in a run, a session id outweighs a false result; only both together mean that the
        // logon was refused.
        if (!angemeldet && session->SessionId().isEmpty())
            return QStringLiteral("Der Server nimmt die Anmeldung des technischen Benutzers '%1' nicht an.")
                .arg(anmeldung.benutzer);
        // Still inside the try, so a failing logoff is reported as a reason too.
        session->SessionAbmelden();
    } catch (const std::exception& e) {
        return Fehlerbeschreibung(e);
    }
    return std::nullopt;
}

bool ClientLäuft(const QString& procOrdner)
{
    return ProzessLäuft(QStringLiteral("quiLOGA Dextrion Client.exe"), procOrdner);
}

} // namespace stammlader::app
