#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace stammlader::server {
class Session;
}

namespace stammlader::app {

// Everything a run shares between its steps and keeps between runs. The
// window logic owns one; the steps get it by reference.
struct Laufzustand {
    // The command line as given (the program name not included).
    QString Kommandozeile;

    // Control file and import script.
    QString ProgrammPfad;        // the program's folder, ending with the separator
    QString ImportDatei;         // ProgrammPfad + "ImportDaten/ImportStammDaten.kon" (as found)
    QString CfgDatei;            // ProgrammPfad + "DXImport.cfg" (as found)
    QString ImportDatum;         // text after "DXImport_" of the ImportName line
    QStringList BenötigtListe;  // items in order (the first item is number 1)
    QStringList ZurücksetzenListe;
    bool BenötigtVorhanden = false;
    bool ZurücksetzenVorhanden = false;
    QString CfgFehler;

    // Protocol file of the interpreter.
    QString LogDatei;

    // Composed by the run.
    QString ServerVersion;
    QString DetailsText;
    QString FehlerText;

    // Window state.
    bool ImportLäuft = false;
    bool AbbruchGewünscht = false;
    bool WarteAufLogin = false;
    bool AutoStart = false;
    bool EinstellungsTypLöschen = false;
    bool DetailsVorhanden = false;
    bool Erweitert = false;
    bool WiederholungErfolgt = false;

    // Connection, kept from run to run.
    std::shared_ptr<server::Session> Session;
    std::shared_ptr<server::Session> LocalSession;
    bool ClientBereit = false;
    bool SessionAngemeldet = false;
    QString ClientVerzeichnis;   // ending with the separator; empty until found
    QString BenutzerKennung;
    // The way the logon took ("netz", "lokal"; empty: none), the identity of
    // the server reached, and why the network way failed (empty: it did not).
    QString ServerWeg;
    QString ServerKennung;
    QString NetzwegGrund;

    // Last toggle of the wait bar, whole seconds.
    std::optional<QDateTime> LetzterWarteWechsel;
};

} // namespace stammlader::app
