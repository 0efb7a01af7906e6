// The run sequence.
#include "Steuerung.h"

#include "Fehler.h"
#include "Session.h"
#include "Uhr.h"

namespace stammlader::app {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Trennlinie = QStringLiteral("+ + + + + + + + + + + + + + + + + + + + + +");
const QString VollerImportAb = QStringLiteral("3.23.1.50");

bool NurZiffern(const QString& t)
{
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Leading zeros up to the width; a longer text keeps its last digits.
QString Stellen(const QString& t, int breite)
{
    return t.size() > breite ? t.right(breite) : t.rightJustified(breite, u'0');
}

} // namespace

std::optional<qint64> VersionAlsZahl(const QString& version)
{
    const QStringList teile = version.split(QLatin1Char('.'));
    if (teile.size() < 4)
        return std::nullopt;
    // the fourth part is the rest, points included
    const QString d = teile.mid(3).join(QLatin1Char('.'));
    if (teile[0].isEmpty() || !NurZiffern(teile[0]) || !NurZiffern(teile[1]) || !NurZiffern(teile[2])
        || !NurZiffern(d))
        return std::nullopt;
    const QString ziffern = teile[0] + Stellen(teile[1], 4) + Stellen(teile[2], 4) + Stellen(d, 6);
    bool ok = false;
    const qint64 zahl = ziffern.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return zahl;
}

void Steuerung::PatchlevelProtokollieren()
{
    try {
        const QString text = m_zustand.Session->PatchlevelErmitteln();
        if (!text.isEmpty())
            Write2Proto(text);
    } catch (const std::exception&) {
    }
}

void Steuerung::Lauf()
{
    Laufzustand& z = m_zustand;
    Ansicht& a = ansicht();

    // 1. the step indicator
    a.KnopfSichtbar(Knopf::Starten, false);
    for (int n = 0; n < 3; ++n) {
        a.SchrittSichtbar(n, true);
        a.SchrittFüllung(n, Farbe::Knopffläche);
        a.SchrittRahmen(n, Farbe::Blau);
    }
    SchrittAktuell(0);
    a.SchrittRahmen(0, Farbe::Fenstertext);
    WarteAnzeige(true);

    // 2.
    z.ImportLäuft = true;
    z.AbbruchGewünscht = false;
    z.WarteAufLogin = false;
    z.BenötigtVorhanden = false;
    z.ZurücksetzenVorhanden = false;
    ProgrammPfadBilden();
    z.LogDatei = z.ProgrammPfad + QStringLiteral("Stammlader.Log");

    bool wiederholungAnbieten = false;

    if (!ImportDateiVorhanden()) {
        // 3.
        ImportDateiFehlt();
        SchrittFehler(0);
        m_exitcode = Exitcode::NichtAusgeführt;
    } else {
        // 4.
        if (CfgDateiVorhanden()) {
            WarteAnzeige();
            if (!CfgDateiLesen()) {
                a.StatusSetzen(QStringLiteral("Fehler in CFG-File"));
                Write2Proto(z.CfgFehler);
            }
        } else {
            a.StatusSetzen(QStringLiteral("Ohne DXImport.cfg"));
        }
        WarteAnzeige();

        // 5.
        if (!ServerVerbindenGemeldet()) {
            Write2Proto(QStringLiteral("Hinweis: Stammlader.exe 'Als Administrator ausführen'!?"));
            if (!UpdaterVorhanden() || z.WiederholungErfolgt)
                SchrittFehler(0);
            wiederholungAnbieten = true;
            m_exitcode = Exitcode::NichtAusgeführt;
        } else {
            wiederholungAnbieten = Verbunden();
        }
    }

    // 10.
    z.ImportLäuft = false;

    // 11.
    if (wiederholungAnbieten) {
        a.KnopfSichtbar(Knopf::Starten, true);
        a.KnopfFett(Knopf::Starten, false);
        a.KnopfText(Knopf::Starten, QStringLiteral("Wiederholen"));
        if (UpdaterVorhanden()) {
            if (z.WiederholungErfolgt) {
                SchrittFehler(1);
            } else {
                z.WiederholungErfolgt = true;
                a.FensterAktiv(false);
                for (int n = 5; n >= 1; --n) {
                    a.KnopfText(Knopf::Starten, QStringLiteral("Wiederholen (%1)").arg(n));
                    WarteAnzeige();
                    uhr().schlafen(1000);
                }
                a.FensterAktiv(true);
                a.KnopfText(Knopf::Starten, QStringLiteral("Wiederholen"));
                a.KnopfAktiv(Knopf::Starten, true);
                Lauf();
            }
        }
    }

    // 12.
    FensterNachVorne();
}

bool Steuerung::VersionPrüfen()
{
    Laufzustand& z = m_zustand;
    QString version;
    try {
        version = z.Session->Version();
    } catch (const std::exception& e) {
        Write2Proto(QStringLiteral("Fehler beim Lesen der Serverversion"));
        Write2Proto(Fehlerbeschreibung(e));
    }
    const qsizetype leer = version.indexOf(QLatin1Char(' '));
    z.ServerVersion = leer >= 0 ? version.left(leer) : version;
    const std::optional<qint64> ab = VersionAlsZahl(VollerImportAb);
    const std::optional<qint64> ist = VersionAlsZahl(z.ServerVersion);
    // a version text that is not a.b.c.d cannot prove a recent server
    const bool vollerImport = ab && ist && *ab <= *ist;
    if (!vollerImport)
        Write2Proto(QStringLiteral("Vollwertiger Import ab DXVersion: ") + VollerImportAb);
    ansicht().VersionSetzen(z.ServerVersion);
    return vollerImport;
}

// Steps 6 to 9 of a connected run; true when a repetition is to be offered.
bool Steuerung::Verbunden()
{
    Laufzustand& z = m_zustand;
    Ansicht& a = ansicht();
    Importdienst& imp = *m_import;

    // 6.1, 6.2
    PatchlevelProtokollieren();
    if (z.EinstellungsTypLöschen) {
        try {
            if (m_registrierung->EinstellungsTypKomplettLöschen())
                Write2Proto(QStringLiteral("EinstellungsTyp <DXImport> komplett gelöscht"));
        } catch (const std::exception& e) {
            Write2Proto(QStringLiteral("Fehler beim Löschen des EinstellungsTyps <DXImport>"));
            Write2Proto(Fehlerbeschreibung(e));
        }
        z.EinstellungsTypLöschen = false;
    }

    // 6.3
    a.KnopfAktiv(Knopf::Beenden, false);
    z.ImportLäuft = true;

    // 6.4
    bool vollerImport = VersionPrüfen();

    // 6.5, 6.6
    Write2Proto(QStringLiteral("Stammlader wird ausgeführt ...."));
    a.StatusSetzen(QStringLiteral("Stammdatenimport"));
    a.KnopfSichtbar(Knopf::FehlerhafteImporte, false);
    imp.GelesenSätzeSetzen(0);
    SchrittAktuell(1);
    SchrittFertig(0);
    a.SchrittRahmen(1, Farbe::Fenstertext);
    WarteAnzeige(true);
    FensterNachVorne();

    // 6.7
    std::optional<bool> lief;
    bool gesperrt = false;
    try {
        lief = imp.ImportDurchführen(*z.Session, z.ImportDatei, z.LogDatei, vollerImport);
    } catch (const Fehler& e) {
        Write2Proto(QStringLiteral("Fehler beim Stammdatenimport:"));
        Write2Proto(Fehlerbeschreibung(e));
        gesperrt = e.nummer() == Fehlernummer::ImportGesperrt;
    } catch (const std::exception& e) {
        Write2Proto(QStringLiteral("Fehler beim Stammdatenimport:"));
        Write2Proto(Fehlerbeschreibung(e));
    }

    bool wiederholungAnbieten = false;
    int f = 0;
    int h = 0;
    auto zählen = [&] {
        f = imp.FehlerAnzahl();
        h = imp.HinweisAnzahl();
    };
    auto ablage = [&] { return f > 0 || h > 0 ? QStringLiteral("  Ablage:%1").arg(f + h) : QString(); };
    bool bereitsAusgeführt = false;

    if (!lief) {
        // the import broke off: reported above, offered again
        WarteAnzeige();
        zählen();
        a.StatusSetzen(QStringLiteral("Fehler beim Stammdatenimport"));
        a.InfoSetzen(QString());
        SchrittFehler(1);
        wiederholungAnbieten = true;
        // another run held the server throughout: this one imported nothing
        m_exitcode = gesperrt ? Exitcode::NichtAusgeführt : Exitcode::MitFehlern;
    } else if (*lief) {
        // 7.
        WarteAnzeige();
        zählen();
        if (f > 0 || imp.GelesenSätze() > 0) {
            if (h == 0 && vollerImport) {
                WarteAnzeige();
                Write2Proto(Ergebnis() + ablage());
                WarteAnzeige();
            }
            a.StatusSetzen(QStringLiteral("Stammdatenimport erfolgreich abgeschlossen"));
            a.InfoFett(false);
            a.InfoSetzen(QString());
            const bool updater = UpdaterVorhanden();
            // A delivery imported but not registered is declined by the next
            // run as imported: an unattended caller learns of it by the exit code.
            bool registriert = true;
            if (updater && f > 0) {
                a.StatusSetzen(QStringLiteral("Abgeschlossen mit fehlerhaften Importsätzen (%1)").arg(f));
                a.KnopfSichtbar(Knopf::FehlerhafteImporte, true);
                a.KnopfText(Knopf::FehlerhafteImporte, QStringLiteral("Fehlerhafte Importsätze (%1)").arg(f));
                z.FehlerText = imp.FehlerlisteText();
                wiederholungAnbieten = true;
            } else {
                SchrittAktuell(2);
                SchrittFertig(1);
                WarteAnzeige(true);
                try {
                    registriert = m_registrierung->WriteEingelesenAm();
                } catch (const std::exception& e) {
                    registriert = false;
                    Write2Proto(QStringLiteral("LaufzeitFehler in der Function WriteEingelesenAm"));
                    Write2Proto(Fehlerbeschreibung(e));
                }
                Write2Proto(registriert ? QStringLiteral("Stammlader erfolgreich abgeschlossen")
                                        : QStringLiteral("Hinweis: Einstellungstyp konnte nicht geschrieben werden"));
                if (vollerImport) {
                    WarteAnzeige();
                    a.InfoSetzen(Ergebnis());
                }
            }
            m_exitcode = f > 0 || !registriert ? Exitcode::MitFehlern : Exitcode::Importiert;
            if (!updater) {
                WarteAnzeige();
                try {
                    m_registrierung->VerfahrenÜbersetzen();
                } catch (const std::exception& e) {
                    Write2Proto(QStringLiteral("Fehler beim Übersetzen der Verfahren"));
                    Write2Proto(Fehlerbeschreibung(e));
                }
            }
            WarteAnzeige();
            try {
                m_registrierung->StatusPrüfenAktivieren();
            } catch (const std::exception& e) {
                Write2Proto(QStringLiteral("Fehler beim Aktivieren des Dauerauftrags <STATUS_PRÜFEN>"));
                Write2Proto(Fehlerbeschreibung(e));
            }
        } else {
            a.StatusSetzen(QStringLiteral("Stammdatenimport bereits vorhanden"));
            Write2Proto(QStringLiteral("Import wurde bereits ausgeführt am:"));
            Write2Proto(Ergebnis());
            bereitsAusgeführt = true;
        }
    } else {
        // 8., declined by the interpreter
        WarteAnzeige();
        zählen();
        a.StatusSetzen(QStringLiteral("Stammdatenimport wurde bereits ausgeführt"));
        Write2Proto(QStringLiteral("Import wurde bereits ausgeführt am:"));
        Write2Proto(Ergebnis() + ablage());
        bereitsAusgeführt = true;
    }
    if (bereitsAusgeführt) {
        a.InfoSetzen(QString());
        SchrittAktuell(2);
        SchrittFertig(1);
        WarteAnzeige(true);
        wiederholungAnbieten = false;
        m_exitcode = Exitcode::Importiert;
    }

    // 9.
    WarteAnzeige();
    z.DetailsText = DetailsZusammenstellen();
    if (f > 0) {
        const QString fehler = imp.FehlerlisteText();
        a.Meldung(fehler, Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
        z.DetailsText += CrLf + Trennlinie + CrLf + CrLf + QStringLiteral("Fehler:") + CrLf + CrLf + fehler;
    }
    if (h > 0) {
        z.DetailsText += CrLf + Trennlinie + CrLf + CrLf + QStringLiteral("Hinweise:") + CrLf + CrLf
                         + imp.HinweislisteText();
    }
    try {
        imp.ErgebnislistenLeeren();
    } catch (const std::exception&) {
    }
    z.DetailsVorhanden = true;
    a.KnopfFett(Knopf::Starten, false);
    a.KnopfFett(Knopf::Beenden, true);
    a.KnopfAktiv(Knopf::Beenden, true);
    a.KnopfFokus(Knopf::Beenden);
    if (!wiederholungAnbieten)
        SchrittFertig(2);
    return wiederholungAnbieten;
}

QString Steuerung::Ergebnis()
{
    try {
        return m_import->ImportErgebnis(m_zustand.ImportDatei);
    } catch (const std::exception& e) {
        Write2Proto(QStringLiteral("Fehler beim Lesen des Importprotokolls"));
        Write2Proto(Fehlerbeschreibung(e));
        return QString();
    }
}

QString Steuerung::DetailsZusammenstellen()
{
    WarteAnzeige();
    QString text = Ergebnis() + CrLf + CrLf + Trennlinie + CrLf + CrLf;
    WarteAnzeige();
    QStringList zeilen;
    try {
        zeilen = m_import->ImportDetails(m_zustand.ImportDatei);
    } catch (const std::exception& e) {
        Write2Proto(QStringLiteral("Fehler beim Lesen des Importprotokolls"));
        Write2Proto(Fehlerbeschreibung(e));
    }
    WarteAnzeige();
    for (const QString& zeile : zeilen)
        text += zeile + CrLf;
    return text;
}

bool Steuerung::ServerVerbindenGemeldet()
{
    bool verbunden = false;
    try {
        verbunden = m_verbindung->ServerVerbinden();
    } catch (const std::exception& e) {
        Write2Proto(QStringLiteral("Fehler beim Verbinden:"));
        Write2Proto(Fehlerbeschreibung(e));
    }
    if (verbunden && m_zustand.Session)
        return true;
    ansicht().StatusSetzen(QStringLiteral("Keine Verbindung zum Objektserver"));
    Write2Proto(QStringLiteral("Fehler: Verbindung zum Objektserver nicht möglich!"));
    return false;
}

} // namespace stammlader::app
