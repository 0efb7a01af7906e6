#pragma once

#include <QString>
#include <QStringList>

namespace stammlader::app {

// The controls the run talks to.
enum class Knopf {
    Starten,              // btnStart
    Beenden,              // btnCancel
    Details,              // cmdDetails
    FehlerhafteImporte,   // cmdFehlerhafteImporte
};

// Colours of the step indicator.
enum class Farbe {
    Knopffläche,   // the system button-face colour
    Blau,          // (0, 0, 255)
    Rot,           // (255, 0, 0)
    Fenstertext,   // the system window-text colour
};

enum class Knöpfe { Ok, JaNein };
enum class Symbol { Keins, Information, Ausrufezeichen, Stopp };
enum class Antwort { Ok, Ja, Nein };

// The window as the run sees it. The run never touches a widget; the Qt
// window, the console and the tests' recorder implement this.
class Ansicht {
public:
    virtual ~Ansicht();

    // Window caption.
    virtual void TitelSetzen(const QString& text) = 0;
    virtual QString Titel() const = 0;

    // Status line (lblFrageStatus).
    virtual void StatusSetzen(const QString& text) = 0;
    virtual QString Status() const = 0;
    virtual void StatusFett(bool fett) = 0;

    // Info line (lblInfoImport).
    virtual void InfoSetzen(const QString& text) = 0;
    virtual QString Info() const = 0;
    virtual void InfoFett(bool fett) = 0;

    // Step indicator: steps 0..2 and the wait bar.
    virtual void SchrittSichtbar(int schritt, bool sichtbar) = 0;
    virtual void SchrittFüllung(int schritt, Farbe farbe) = 0;
    virtual void SchrittRahmen(int schritt, Farbe farbe) = 0;
    virtual void WartebalkenSichtbar(bool sichtbar) = 0;
    virtual bool IstWartebalkenSichtbar() const = 0;
    // Moves the wait bar to the left edge of a step.
    virtual void WartebalkenAnSchritt(int schritt) = 0;

    // Buttons.
    virtual void KnopfText(Knopf knopf, const QString& text) = 0;
    virtual void KnopfSichtbar(Knopf knopf, bool sichtbar) = 0;
    virtual void KnopfAktiv(Knopf knopf, bool aktiv) = 0;
    virtual void KnopfFett(Knopf knopf, bool fett) = 0;
    virtual void KnopfFokus(Knopf knopf) = 0;

    // Server frame. Name and protocol are read back by the connection step.
    virtual void ServerNameSetzen(const QString& text) = 0;
    virtual QString ServerName() const = 0;
    virtual void ServerProtokollSetzen(const QString& text) = 0;
    virtual QString ServerProtokoll() const = 0;
    virtual void VersionSetzen(const QString& text) = 0;   // lblVersionDX
    virtual void CorbaSetzen(const QString& text) = 0;     // lblCorbaJaNein

    // Protocol list (lstDebug): appends a line, scrolls it into view, no selection.
    virtual void ProtokollzeileAnhängen(const QString& zeile) = 0;
    virtual QStringList Protokollzeilen() const = 0;

    // The whole window.
    virtual void VolleHöhe(bool voll) = 0;   // full or compact height, stripe laid out anew
    virtual void Minimieren() = 0;
    virtual void Wiederherstellen() = 0;
    // To the top of the window order, normal state, repainted.
    virtual void NachVorne() = 0;
    virtual void FensterAktiv(bool aktiv) = 0;

    // A message box with the program's title; the real window asks, a
    // console takes the default.
    virtual Antwort Meldung(const QString& text, Knöpfe knöpfe, Symbol symbol, Antwort vorgabe) = 0;

    // Handles pending events; handlers of the window may run inside.
    virtual void EreignisseVerarbeiten() = 0;

    // Ends the program at once with the exit code. The real views do not
    // return from here.
    virtual void ProgrammEnde(int code) = 0;
};

} // namespace stammlader::app
