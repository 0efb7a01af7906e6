#include "Batch.h"

#include "Aufruf.h"
#include "Benutzername.h"
#include "Bericht.h"
#include "Fehler.h"
#include "Importanbindung.h"
#include "Konsolenansicht.h"
#include "Steuerung.h"
#include "Uhr.h"
#include "Vorschauliste.h"

#include <memory>
#include <optional>

namespace stammlader::cli {

namespace {

void Schreiben(std::FILE* f, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

// The command-line form names a log folder; when the protocol could not go
// there it lies beside the program, and the console says so.
void ProtokollortMelden(app::Steuerung& steuerung, Konsolenansicht& ansicht)
{
    const app::Laufzustand& z = steuerung.Zustand();
    const QString& kz = z.Kommandozeile;
    if (!kz.startsWith(QStringLiteral("S:")) || !kz.contains(QStringLiteral(" P:")) || !kz.contains(QStringLiteral(" L:")))
        return;
    if (!z.ProgrammPfad.isEmpty() && z.LogDatei == z.ProgrammPfad + QStringLiteral("Stammlader.Log"))
        ansicht.Hinweis(QStringLiteral("Protokoll in: ") + z.LogDatei);
}

} // namespace

std::optional<int> OhneLauf(const Aufruf& aufruf, std::FILE* aus, std::FILE* fehler)
{
    switch (aufruf.art) {
    case Aufruf::Art::Lauf:
        return std::nullopt;
    case Aufruf::Art::Hilfe:
        Schreiben(aus, Hilfetext());
        return 0;
    case Aufruf::Art::Version:
        Schreiben(aus, Versionstext() + QLatin1Char('\n'));
        return 0;
    case Aufruf::Art::Fehler:
        break;
    }
    Schreiben(fehler, QStringLiteral("stammlader-batch: ") + aufruf.fehler
                          + QStringLiteral("\nHilfe: stammlader-batch --help\n"));
    return app::Exitcode::NichtAusgeführt;
}

int BatchAusführen(app::Steuerung& steuerung, Konsolenansicht& ansicht, const QString& kommandozeile)
{
    try {
        steuerung.Laden(kommandozeile);
        if (!steuerung.Zustand().AutoStart)
            steuerung.StartenGeklickt();
        if (steuerung.Zustand().DetailsVorhanden)
            ansicht.DetailsAusgeben(steuerung.Zustand().DetailsText);
        ProtokollortMelden(steuerung, ansicht);
        steuerung.ProgrammBeenden();
    } catch (const Programmende& ende) {
        return ende.code;
    }
    return steuerung.Exitcode();
}

namespace {

int vorschau(app::Steuerung& steuerung, Konsolenansicht& ansicht, app::Importanbindung& anbindung,
             const QString& kommandozeile, std::vector<import::Dateiergebnis>& dateien)
{
    ansicht.ProtokollAufFehlerausgabe(true);
    ansicht.ZeileAusgeben(VorschauAnfang);
    try {
        const int code = steuerung.VorschauAusführen(kommandozeile);
        if (code != app::Exitcode::NichtAusgeführt) {
            dateien = anbindung.Dateiberichte().Ergebnisse();
            for (import::Dateiergebnis& e : dateien)
                if (e.sätze < 0 && !e.pfad.isEmpty() && e.entscheidung != import::Entscheidung::Übergangen)
                    e.sätze = anbindung.SätzeZählen(e.pfad);
            for (const QString& zeile : Vorschauliste(dateien))
                ansicht.ZeileAusgeben(zeile);
        } else {
            ansicht.ZeileAusgeben(QStringLiteral("Die Vorschau konnte nicht ausgeführt werden: ")
                                  + ansicht.Status());
        }
        ansicht.ZeileAusgeben(VorschauEnde);
        steuerung.ProgrammBeenden();
    } catch (const Programmende& ende) {
        return ende.code;
    }
    return steuerung.Exitcode();
}

} // namespace

int BatchAusführen(app::Steuerung& steuerung, Konsolenansicht& ansicht, app::Importanbindung& anbindung,
                   const QString& kommandozeile, const Batchoptionen& optionen)
{
    app::Berichtsdaten d;
    d.beginn = steuerung.uhr().jetzt();
    int code = app::Exitcode::NichtAusgeführt;
    // A preview of changes writes each file's objects when the file ends, and
    // every object into the report's stream as it comes.
    std::unique_ptr<app::Änderungsstrom> strom;
    std::optional<import::Änderungsliste> änderungen;
    if (optionen.vorschau && optionen.änderungen) {
        if (!optionen.bericht.isEmpty()) {
            try {
                strom = std::make_unique<app::Änderungsstrom>();
            } catch (const std::exception& e) {
                Schreiben(stderr, QStringLiteral("Stammlader: ") + Fehlerbeschreibung(e) + QLatin1Char('\n'));
                return app::Exitcode::NichtAusgeführt;
            }
        }
        import::Änderungsliste::Objekt objekt;
        if (strom)
            objekt = [&strom](const QString& importName, const server::Satzvorschau& satz, bool verglichen) {
                strom->Satz(importName, satz, verglichen);
            };
        änderungen.emplace(
            [&ansicht](const import::Dateiänderungen& datei) {
                for (const QString& zeile : Änderungsblock(datei))
                    ansicht.ZeileAusgeben(zeile);
            },
            std::move(objekt));
        anbindung.BeobachterHinzufügen(&*änderungen);
        d.mitÄnderungen = true;
        d.änderungen = strom.get();
    }
    struct Abmelden {
        app::Importanbindung& anbindung;
        import::Laufbeobachter* beobachter;
        ~Abmelden()
        {
            if (beobachter)
                anbindung.BeobachterEntfernen(beobachter);
        }
    } abmelden{anbindung, änderungen ? &*änderungen : nullptr};
    if (optionen.vorschau) {
        code = vorschau(steuerung, ansicht, anbindung, kommandozeile, d.dateien);
        if (änderungen)
            d.änderungszahlen = änderungen->Zahlen();
    } else {
        code = BatchAusführen(steuerung, ansicht, kommandozeile);
        d.dateien = anbindung.Dateiberichte().Ergebnisse();
    }
    if (optionen.bericht.isEmpty())
        return code;

    d.ende = steuerung.uhr().jetzt();
    d.programmVersion = QStringLiteral(STAMMLADER_VERSION);
    d.benutzer = BetriebssystemBenutzer().value_or(QString());
    d.rechner = Rechnername();
    d.argumente = optionen.argumente;
    d.vorschau = optionen.vorschau;
    d.serverName = ansicht.ServerName();
    d.serverProtokoll = ansicht.ServerProtokoll();
    d.serverVersion = steuerung.Zustand().ServerVersion;
    d.serverWeg = steuerung.Zustand().ServerWeg;
    d.serverKennung = steuerung.Zustand().ServerKennung;
    d.netzwegGrund = steuerung.Zustand().NetzwegGrund;
    d.status = ansicht.Status();
    d.exitcode = code;
    d.gelesenSätze = anbindung.GelesenSätze();
    d.meldungen = anbindung.LetzteMeldungen();
    try {
        app::BerichtSchreiben(optionen.bericht, d);
    } catch (const std::exception& e) {
        const QByteArray text = (QStringLiteral("Stammlader: ") + Fehlerbeschreibung(e) + QLatin1Char('\n')).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    }
    return code;
}

} // namespace stammlader::cli
