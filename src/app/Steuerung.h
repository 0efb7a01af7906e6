#pragma once

#include "Ansicht.h"
#include "Laufzustand.h"
#include "Schritte.h"

#include <QString>

#include <limits>
#include <optional>

namespace stammlader {
class Uhr;
class Editorstart;
namespace server {
class ObjektFabrik;
}
} // namespace stammlader

namespace stammlader::app {

// What the logic needs from its surroundings.
struct Umgebung {
    Ansicht& ansicht;
    Uhr& uhr;
    server::ObjektFabrik& fabrik;
    Editorstart& editor;
    QString programmOrdner;   // the folder of the program (ProgrammPfad is built from it)
    QString tempOrdner;       // the user's own temporary folder (viewer files go below it)
    QString programmName = QStringLiteral("Stammlader");   // own file name without extension
};

// Exit codes of the unattended run.
namespace Exitcode {
inline constexpr int Importiert = 0;         // imported, or already imported
inline constexpr int MitFehlern = 1;         // imported with faulty records
inline constexpr int NichtAusgeführt = 2;    // script missing, no connection
}

// The window's logic: start-up, handlers, the services the steps call and the
// run sequence. Talks to the user only through the Ansicht.
class Steuerung {
public:
    explicit Steuerung(Umgebung umgebung);

    Laufzustand& Zustand() { return m_zustand; }
    Ansicht& ansicht() { return m_u.ansicht; }
    Uhr& uhr() { return m_u.uhr; }
    server::ObjektFabrik& fabrik() { return m_u.fabrik; }
    const Umgebung& umgebung() const { return m_u; }

    // The steps of a run; must be set before a run starts.
    void SchritteSetzen(Verbindung* verbindung, Registrierung* registrierung, Importdienst* import);

    // Events of the window.
    void Laden(const QString& kommandozeile);
    // The next press of "Starten" runs as if the program had been started
    // with this command line (the window without a client names its server
    // so); an empty one brings back the client's way.
    void KommandozeileÜbernehmen(const QString& kommandozeile);
    // Another delivery for the next run; the caption follows its control file.
    void LieferungWechseln(const QString& ordner);
    // Close box or system menu (vomBenutzer) or any other source; true lets it through.
    bool SchließenAnfrage(bool vomBenutzer);
    void StartenGeklickt();
    void BeendenGeklickt();
    void DetailsGeklickt();
    void FehlerhafteImporteGeklickt();
    void ServerInfoDoppelklick();
    void InfoDoppelklick();
    void ProtokollDoppelklick();

    // Services for the steps.
    void Write2Proto(const QString& zeile);
    // The editor's process id, nothing after a failure (already reported).
    std::optional<qint64> VarEdit(const QString& wert, const QString& titel);
    void WarteAnzeige();
    void WarteAnzeige(bool sichtbar);
    void FortschrittAnzeigen(int prozent);
    void FortschrittAnzeigen(int prozent, const QString& text);
    void FensterNachVorne();
    void Warten(int ms);
    void SchrittAktuell(int schritt);
    void SchrittFertig(int schritt);
    void SchrittFehler(int schritt);
    void HilfeAnzeigen();
    void ProgrammBeenden();

    // Control file.
    bool ImportDateiVorhanden();
    // Where the import script was looked for, as a full path.
    QString ImportDateiGesucht() const;
    // Says in the status line and the protocol that the script is missing, naming where.
    void ImportDateiFehlt();
    bool CfgDateiVorhanden();
    bool CfgDateiLesen();

    void PatchlevelProtokollieren();

    // A preview of the run: the script and control file checked, connection
    // and login as a run makes them, then the interpreter walks the delivery
    // without writing anything. 0 when the run would go without a fault, 1
    // when a file would fault, 2 when it could not start. Nothing is logged
    // off here; ProgrammBeenden does that, as after a run.
    int VorschauAusführen(const QString& kommandozeile);
    QString DetailsZusammenstellen();

    // The exit code the last run earned.
    int Exitcode() const { return m_exitcode; }
    // "DXUpdate.exe" lies in the program's folder.
    bool UpdaterVorhanden() const;

private:
    void Lauf();
    // Connects; a failure is named in the status line and the protocol.
    bool ServerVerbindenGemeldet();
    bool Verbunden();
    // Reads the server's version into the run state; true when the full
    // import (with its journal) is allowed.
    bool VersionPrüfen();
    QString Ergebnis();
    void ProgrammPfadBilden();
    void TitelMitImportDatum();

    Umgebung m_u;
    Laufzustand m_zustand;
    QString m_grundtitel;   // the caption before the control file's date was added
    Verbindung* m_verbindung = nullptr;
    Registrierung* m_registrierung = nullptr;
    Importdienst* m_import = nullptr;
    int m_exitcode = Exitcode::NichtAusgeführt;
    // Why the import script or the control file was not found: two names
    // that differ only in case.
    QString m_importMehrdeutig;
    QString m_cfgMehrdeutig;
    // the progress last shown, and when
    static constexpr qint64 kFortschrittPauseMs = 20;
    struct {
        int prozent = std::numeric_limits<int>::min();
        QString text;
        QString anzeige;
        qint64 ms = 0;
    } m_fortschritt;
};

// "3.23.1.50" → 300230001000050; nothing for a text that is not four
// dot-separated whole numbers.
std::optional<qint64> VersionAlsZahl(const QString& version);

// Splits at every occurrence of the separator; empty items stay.
QStringList TextZerlegen(const QString& text, const QString& trenner);

} // namespace stammlader::app
