#pragma once

#include "Ansicht.h"

#include <cstdio>
#include <map>

namespace stammlader::cli {

// Thrown where the console program ends; main turns it into the exit code,
// so everything on the way out is released in order.
struct Programmende {
    int code;
};

// The view of an unattended run: protocol lines on standard output as they
// are written; status, progress and message texts on standard error. A
// message box takes its default answer. Where standard error is no terminal
// (a log), progress is written at most once per ten percent.
class Konsolenansicht final : public app::Ansicht {
public:
    // terminal: standard error is a terminal, so status and progress share
    // one line that is written over.
    Konsolenansicht(std::FILE* aus, std::FILE* fehler, bool terminal);

    void TitelSetzen(const QString& text) override { m_titel = text; }
    QString Titel() const override { return m_titel; }
    void StatusSetzen(const QString& text) override;
    QString Status() const override { return m_status; }
    void StatusFett(bool) override {}
    void InfoSetzen(const QString& text) override;
    QString Info() const override { return m_info; }
    void InfoFett(bool) override {}

    void SchrittSichtbar(int, bool) override {}
    void SchrittFüllung(int, app::Farbe) override {}
    void SchrittRahmen(int, app::Farbe) override {}
    void WartebalkenSichtbar(bool sichtbar) override { m_wartebalken = sichtbar; }
    bool IstWartebalkenSichtbar() const override { return m_wartebalken; }
    void WartebalkenAnSchritt(int) override {}

    void KnopfText(app::Knopf knopf, const QString& text) override;
    void KnopfSichtbar(app::Knopf, bool) override {}
    void KnopfAktiv(app::Knopf, bool) override {}
    void KnopfFett(app::Knopf, bool) override {}
    void KnopfFokus(app::Knopf) override {}

    void ServerNameSetzen(const QString& text) override { m_serverName = text; }
    QString ServerName() const override { return m_serverName; }
    void ServerProtokollSetzen(const QString& text) override { m_serverProtokoll = text; }
    QString ServerProtokoll() const override { return m_serverProtokoll; }
    void VersionSetzen(const QString&) override {}
    void CorbaSetzen(const QString&) override {}

    void ProtokollzeileAnhängen(const QString& zeile) override;
    QStringList Protokollzeilen() const override { return m_protokoll; }

    void VolleHöhe(bool) override {}
    void Minimieren() override {}
    void Wiederherstellen() override {}
    void NachVorne() override {}
    void FensterAktiv(bool) override {}

    app::Antwort Meldung(const QString& text, app::Knöpfe knöpfe, app::Symbol symbol,
                         app::Antwort vorgabe) override;
    void EreignisseVerarbeiten() override {}
    [[noreturn]] void ProgrammEnde(int code) override;

    // The details text after an empty line on standard output.
    void DetailsAusgeben(const QString& text);
    // A line of its own on standard error, kept on a terminal too.
    void Hinweis(const QString& text);
    // One line of the program's own on standard output.
    void ZeileAusgeben(const QString& text);
    // Protocol lines go to standard error instead, so that standard output
    // holds only what the program prints itself (a preview).
    void ProtokollAufFehlerausgabe(bool ja) { m_protokollAufFehler = ja; }

private:
    void Anzeigen(const QString& text);
    // Progress texts that a log need not keep: false when the text is progress
    // within the tenth already shown.
    bool FortschrittZeigen(const QString& text);
    void ZeileSchließen();

    std::FILE* m_aus;
    std::FILE* m_fehler;
    bool m_terminal;
    bool m_zeileOffen = false;
    bool m_protokollAufFehler = false;
    QString m_titel = QStringLiteral("Stammlader - Dextrion Server");
    QString m_status, m_info, m_serverName, m_serverProtokoll, m_letzteAnzeige;
    bool m_wartebalken = false;
    int m_fortschrittZehntel = -1;   // the tenth of progress last written to a log
    QStringList m_protokoll;
};

} // namespace stammlader::cli
