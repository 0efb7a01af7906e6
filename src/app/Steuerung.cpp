#include "Steuerung.h"

#include "Editor.h"
#include "Fehler.h"
#include "Gebietsschema.h"
#include "GrossKleinPfad.h"
#include "Session.h"
#include "Text.h"
#include "Uhr.h"
#include "Verbindungsangabe.h"

#include <QDir>
#include <QFileInfo>

namespace stammlader::app {

Ansicht::~Ansicht() = default;
Verbindung::~Verbindung() = default;
Registrierung::~Registrierung() = default;
Importdienst::~Importdienst() = default;

// Refuses by throwing because VorschauAusführen does not look at the returned bool: it takes a
// call that comes back as a preview that ran.
bool Importdienst::VorschauDurchführen(server::Session&, const QString&, const QString&, bool)
{
    throw Fehler::allgemein(QStringLiteral("Eine Vorschau ist mit diesem Import nicht möglich"));
}

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Drops the milliseconds so that two moments of the same second compare equal: 12:00:05.120 and
// 12:00:05.900 both become 12:00:05.
QDateTime aufSekunden(const QDateTime& zeit)
{
    QDateTime t = zeit;
    const QTime z = t.time();
    t.setTime(QTime(z.hour(), z.minute(), z.second()));
    return t;
}

} // namespace

// Umgebung holds references, so the view, clock, factory and editor must outlive this object.
Steuerung::Steuerung(Umgebung umgebung) : m_u(std::move(umgebung)) {}

// Only the pointers are kept and nothing here deletes them; the caller keeps the three objects
// alive as long as runs or previews may start.
void Steuerung::SchritteSetzen(Verbindung* verbindung, Registrierung* registrierung, Importdienst* import)
{
    m_verbindung = verbindung;
    m_registrierung = registrierung;
    m_import = import;
}

// --- start-up and handlers ---------------------------------------------------

void Steuerung::Laden(const QString& kommandozeile)
{
    Laufzustand& z = m_zustand;
    z.Kommandozeile = kommandozeile;
    z.SessionAngemeldet = false;
    z.ClientBereit = false;
    z.ImportLäuft = false;
    z.EinstellungsTypLöschen = false;

    ansicht().InfoSetzen(QString());
    // Taken before the date is appended, so that a later delivery starts from the bare caption and
    // dates do not pile up.
    m_grundtitel = ansicht().Titel();
    TitelMitImportDatum();
    ansicht().StatusSetzen(QStringLiteral("Stammdatenimport"));
    ansicht().VolleHöhe(false);

    if (!kommandozeile.isEmpty()) {
        Write2Proto(QStringLiteral("Aufruf: ") + kommandozeile);
        // Asking for the help ends the program with 0 before AutoStart is looked at, so no run
        // starts.
        if (kommandozeile.startsWith(QStringLiteral("/?"))) {
            HilfeAnzeigen();
            ansicht().ProgrammEnde(0);
            return;
        }
    }

    z.AutoStart = kommandozeile.startsWith(QStringLiteral("S:"));
    // The run is started from inside Laden, so everything it relies on has to be set above this
    // line.
    if (z.AutoStart)
        StartenGeklickt();
}

void Steuerung::TitelMitImportDatum()
{
    Laufzustand& z = m_zustand;
    // The order counts: the first call builds ProgrammPfad, the second uses it to set CfgDatei,
    // the third opens that file. If one fails, the caption stays as it is; otherwise it gets the
    // date, as in " - 20240105".
    if (ImportDateiVorhanden() && CfgDateiVorhanden() && CfgDateiLesen() && !z.ImportDatum.isEmpty())
        ansicht().TitelSetzen(m_grundtitel + QStringLiteral(" - ") + z.ImportDatum);
}

void Steuerung::KommandozeileÜbernehmen(const QString& kommandozeile)
{
    m_zustand.Kommandozeile = kommandozeile;
    m_zustand.AutoStart = kommandozeile.startsWith(QStringLiteral("S:"));
}

void Steuerung::LieferungWechseln(const QString& ordner)
{
    // Empty when Laden has not stored a caption yet. Later the window may already show a date, so
    // the caption is not read again.
    if (m_grundtitel.isEmpty())
        m_grundtitel = ansicht().Titel();
    m_u.programmOrdner = ordner;
    // The date and the caption are reset first because TitelMitImportDatum changes nothing when
    // the new folder lacks a usable control file; the old delivery's date would stay visible.
    m_zustand.ImportDatum.clear();
    ansicht().TitelSetzen(m_grundtitel);
    TitelMitImportDatum();
}

bool Steuerung::SchließenAnfrage(bool vomBenutzer)
{
    if (!vomBenutzer)
        return true;
    if (!m_zustand.ImportLäuft)
        ProgrammBeenden();
    return false;
}

void Steuerung::StartenGeklickt()
{
    Lauf();
}

void Steuerung::BeendenGeklickt()
{
    if (!m_zustand.ImportLäuft) {
        m_zustand.AbbruchGewünscht = true;
        while (m_zustand.WarteAufLogin)
            ansicht().EreignisseVerarbeiten();
        ProgrammBeenden();
        return;
    }
    const Antwort a = ansicht().Meldung(
        QStringLiteral("Die Anwendung ist noch aktiv!") + CrLf + CrLf
            + QStringLiteral("Soll der Import jetzt abgebrochen werden?"),
        Knöpfe::JaNein, Symbol::Stopp, Antwort::Nein);
    // Any answer but Ja leaves the import running.
    if (a == Antwort::Ja)
        ProgrammBeenden();
}

void Steuerung::DetailsGeklickt()
{
    Laufzustand& z = m_zustand;
    if (z.DetailsVorhanden)
        VarEdit(z.DetailsText, QStringLiteral("Details"));
    // The window shrinks only when it was extended and there are no details. Without details,
    // presses alternate between full and small; with details, every press opens the viewer and
    // asks for full height.
    ansicht().VolleHöhe(!(z.Erweitert && !z.DetailsVorhanden));
    z.Erweitert = !z.Erweitert;
}

void Steuerung::FehlerhafteImporteGeklickt()
{
    VarEdit(QStringLiteral("DXVersion: ") + m_zustand.ServerVersion + CrLf + CrLf + m_zustand.FehlerText,
            QStringLiteral("Stammlader Fehlerhafte Importsätze"));
}

// Sets a mark only; Laden clears it again.
void Steuerung::ServerInfoDoppelklick()
{
    m_zustand.EinstellungsTypLöschen = true;
}

void Steuerung::InfoDoppelklick()
{
    ansicht().Meldung(ansicht().Info(), Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
}

void Steuerung::ProtokollDoppelklick()
{
    QString text;
    const QStringList zeilen = ansicht().Protokollzeilen();
    for (const QString& zeile : zeilen)
        text += zeile + CrLf;
    // The empty title leaves the title part out of the viewer's file name.
    VarEdit(text, QString());
}

// --- services ------------------------------------------------------------------

void Steuerung::Write2Proto(const QString& zeile)
{
    // every line of every step, the command line and faults included
    ansicht().ProtokollzeileAnhängen(GeheimnisseVerbergen(zeile));
}

// Notes the time as well, so the blinking in the other WarteAnzeige does not undo this setting
// within the same second.
void Steuerung::WarteAnzeige(bool sichtbar)
{
    ansicht().WartebalkenSichtbar(sichtbar);
    m_zustand.LetzterWarteWechsel = aufSekunden(uhr().jetzt());
    ansicht().EreignisseVerarbeiten();
}

void Steuerung::WarteAnzeige()
{
    const QDateTime jetzt = aufSekunden(uhr().jetzt());
    // Flips the bar at most once per second of the clock, however often the steps call. The first
    // call finds no time stored and flips at once; a clock set back counts as a new second too.
    if (!m_zustand.LetzterWarteWechsel || *m_zustand.LetzterWarteWechsel != jetzt) {
        ansicht().WartebalkenSichtbar(!ansicht().IstWartebalkenSichtbar());
        m_zustand.LetzterWarteWechsel = jetzt;
    }
    ansicht().EreignisseVerarbeiten();
}

void Steuerung::FortschrittAnzeigen(int /*prozent*/)
{
    try {
        WarteAnzeige();
        ansicht().EreignisseVerarbeiten();
    } catch (const std::exception&) {
        // progress is a courtesy; it never stops an import
    }
}

void Steuerung::FortschrittAnzeigen(int prozent, const QString& text)
{
    // Called for every record: the figure changes about a hundred times per
    // file, and the window needs its events a few dozen times a second, not for
    // every record of a million.
    const qint64 ms = uhr().millisekunden();
    const bool neu = prozent != m_fortschritt.prozent || text != m_fortschritt.text;
    // Unchanged figures are skipped for 20 ms: after a display at 1000, a call at 1015 returns and
    // one at 1020 goes on. The test ms >= m_fortschritt.ms keeps a clock that runs backwards from
    // blocking the display.
    if (!neu && ms >= m_fortschritt.ms && ms - m_fortschritt.ms < kFortschrittPauseMs)
        return;
    // Stored before anything is drawn, so that a display that throws is not tried again by the
    // very next record with the same figures.
    m_fortschritt.ms = ms;
    m_fortschritt.prozent = prozent;
    m_fortschritt.text = text;
    try {
        WarteAnzeige();
        // Comparing with the text really shown brings the progress back when something else has
        // written to the info field.
        if (!neu && ansicht().Info() == m_fortschritt.anzeige)
            return;
        QString zahl;
        if (prozent > 100) {
            zahl = QStringLiteral("100,0");
        } else {
            QLocale locale = Gebietsschema::benutzer().locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            // The percentage is a whole number, so the decimal is always 0: 42 appears as "42,0"
            // with German settings.
            zahl = locale.toString(double(prozent), 'f', 1);
        }
        m_fortschritt.anzeige = QStringLiteral("Importiere: ") + text + CrLf + QStringLiteral("Fortschritt: ") + zahl;
        ansicht().InfoSetzen(m_fortschritt.anzeige);
        ansicht().EreignisseVerarbeiten();
    } catch (const std::exception&) {
    }
}

void Steuerung::FensterNachVorne()
{
    try {
        ansicht().NachVorne();
    } catch (const std::exception&) {
    }
}

// Processes events at least once, even for 0 ms. If the events take no time, Warten(50) sleeps 20,
// 20 and 10 ms. Handlers can run in here, so the state may have changed when it returns.
void Steuerung::Warten(int ms)
{
    const qint64 start = uhr().millisekunden();
    for (;;) {
        ansicht().EreignisseVerarbeiten();
        const qint64 rest = ms - (uhr().millisekunden() - start);
        if (rest <= 0)
            break;
        // short naps keep the window alive without spinning a core
        uhr().schlafen(int(qMin<qint64>(rest, 20)));
    }
}

void Steuerung::SchrittAktuell(int schritt)
{
    ansicht().WartebalkenAnSchritt(schritt);
}

void Steuerung::SchrittFertig(int schritt)
{
    ansicht().SchrittFüllung(schritt, Farbe::Blau);
    ansicht().SchrittRahmen(schritt, Farbe::Blau);
}

// Unlike SchrittFertig, this also hides the wait bar.
void Steuerung::SchrittFehler(int schritt)
{
    ansicht().SchrittFüllung(schritt, Farbe::Rot);
    ansicht().SchrittRahmen(schritt, Farbe::Rot);
    WarteAnzeige(false);
}

void Steuerung::HilfeAnzeigen()
{
    const QStringList zeilen = {
        QStringLiteral("Config-Datei auslesen"),
        QStringLiteral("Es gibt feste Regeln:"),
        QStringLiteral("  - die CFG-Datei heisst immer \"DXImport.cfg\" (gross/klein egal)"),
        QStringLiteral("  - der Inhalt der CFG-Datei ist Case-sensitiv"),
        QStringLiteral("  - die erste Zeile muss beginnen mit \"ImportName:\""),
        QStringLiteral("  - der ImportName baut sich IMMER so auf: DXImport_<yyyymmdd>"),
        QStringLiteral("  - die Einstellung \"Benoetigt:\" wird mit oe geschrieben - NICHT mit ö!!"),
        QStringLiteral("  - die Benoetigt-Items werden durch Semikolon getrennt"),
        QStringLiteral("  - die Zeile \"Benoetigt:\" ist optional und kann auch entfallen"),
        QStringLiteral("  - die Import-Datei heisst immer \"ImportStammDaten.kon\" (gross/klein egal)"),
        QStringLiteral("  - zum Zurücksetzen von alten Imports gibt es einen optionalen Patameter:"),
        QStringLiteral("    <100JahreZurueckSetzen> -> 100JahreZurueckSetzen:yyyymmdd[;yyyymmdd]"),
    };
    ansicht().Meldung(zeilen.join(CrLf), Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
}

// Each logoff has its own try, so a failure in the first neither skips the second nor keeps the
// program open. The exit code is that of the last run or preview, or 2 when there was none.
void Steuerung::ProgrammBeenden()
{
    Laufzustand& z = m_zustand;
    try {
        // Only a session whose class name is exactly "LocalSession" gets the dialog logoff.
        if (z.ClientBereit && z.LocalSession && z.LocalSession->KlassenName() == QStringLiteral("LocalSession"))
            z.LocalSession->DialogAbmelden();
    } catch (const std::exception&) {
    }
    try {
        if (z.SessionAngemeldet && z.Session)
            z.Session->SessionAbmelden();
    } catch (const std::exception&) {
    }
    // Released only after the logoff above, which still needs the session, and before the window
    // is told to end.
    z.Session.reset();
    ansicht().ProgrammEnde(m_exitcode);
}

// Starts from programmOrdner instead of ProgrammPfad, so it can be asked before any search has
// built that path.
bool Steuerung::UpdaterVorhanden() const
{
    return QFileInfo(NamenSuchen(QDir(m_u.programmOrdner).filePath(QStringLiteral("DXUpdate.exe"))).pfad).isFile();
}

} // namespace stammlader::app
