#pragma once

#include "Ansicht.h"

#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <map>

namespace stammlader::app {

// Thrown by the recorder where the real views end the process.
struct ProgrammBeendet {
    int code;
};

// A view that keeps what it was told and writes every change to a log, so a
// test can check both the end state and the order of things.
class AnsichtRecorder : public Ansicht {
public:
    struct Knopfzustand {
        QString text;
        bool sichtbar = true;
        bool aktiv = true;
        bool fett = false;
    };
    struct Schrittzustand {
        bool sichtbar = false;
        Farbe füllung = Farbe::Knopffläche;
        Farbe rahmen = Farbe::Blau;
    };
    struct Meldungsaufruf {
        QString text;
        Knöpfe knöpfe;
        Symbol symbol;
        Antwort vorgabe;
    };

    AnsichtRecorder()
    {
        knöpfe[Knopf::Starten] = {QStringLiteral("Starten"), true, true, true};
        knöpfe[Knopf::Beenden] = {QStringLiteral("Beenden"), true, true, false};
        knöpfe[Knopf::Details] = {QStringLiteral("Details"), true, true, false};
        knöpfe[Knopf::FehlerhafteImporte] = {QStringLiteral("Fehlerhafte Importsätze"), false, true, true};
    }

    // --- recorded state
    QString titel = QStringLiteral("Stammlader - Dextrion Server");
    QString status, info, serverName, serverProtokoll, version, corba;
    bool statusFett = true, infoFett = false;
    std::array<Schrittzustand, 3> schritte{};
    bool wartebalken = false;
    int wartebalkenSchritt = 0;
    std::map<Knopf, Knopfzustand> knöpfe;
    Knopf fokus = Knopf::Starten;
    QStringList protokoll;
    bool volleHöhe = false;
    bool minimiert = false;
    bool aktiv = true;
    int nachVorne = 0;
    int ereignisseVerarbeitet = 0;
    QList<Meldungsaufruf> meldungen;
    QStringList log;   // every call, in order

    // --- what the test controls
    std::deque<Antwort> antworten;            // next answers; empty: the default
    std::function<void()> beiEreignissen;     // runs inside EreignisseVerarbeiten

    // --- Ansicht
    void TitelSetzen(const QString& t) override { titel = t; log << QStringLiteral("Titel:") + t; }
    QString Titel() const override { return titel; }
    void StatusSetzen(const QString& t) override { status = t; log << QStringLiteral("Status:") + t; }
    QString Status() const override { return status; }
    void StatusFett(bool f) override { statusFett = f; }
    void InfoSetzen(const QString& t) override { info = t; log << QStringLiteral("Info:") + t; }
    QString Info() const override { return info; }
    void InfoFett(bool f) override { infoFett = f; }

    void SchrittSichtbar(int n, bool s) override { schritte.at(size_t(n)).sichtbar = s; }
    void SchrittFüllung(int n, Farbe f) override
    {
        schritte.at(size_t(n)).füllung = f;
        log << QStringLiteral("Füllung%1:%2").arg(n).arg(int(f));
    }
    void SchrittRahmen(int n, Farbe f) override { schritte.at(size_t(n)).rahmen = f; }
    void WartebalkenSichtbar(bool s) override { wartebalken = s; }
    bool IstWartebalkenSichtbar() const override { return wartebalken; }
    void WartebalkenAnSchritt(int n) override
    {
        wartebalkenSchritt = n;
        log << QStringLiteral("Aktuell:%1").arg(n);
    }

    void KnopfText(Knopf k, const QString& t) override
    {
        knöpfe[k].text = t;
        log << QStringLiteral("Knopftext:") + t;
    }
    void KnopfSichtbar(Knopf k, bool s) override { knöpfe[k].sichtbar = s; }
    void KnopfAktiv(Knopf k, bool a) override { knöpfe[k].aktiv = a; }
    void KnopfFett(Knopf k, bool f) override { knöpfe[k].fett = f; }
    void KnopfFokus(Knopf k) override { fokus = k; }

    void ServerNameSetzen(const QString& t) override { serverName = t; }
    QString ServerName() const override { return serverName; }
    void ServerProtokollSetzen(const QString& t) override { serverProtokoll = t; }
    QString ServerProtokoll() const override { return serverProtokoll; }
    void VersionSetzen(const QString& t) override { version = t; }
    void CorbaSetzen(const QString& t) override { corba = t; }

    void ProtokollzeileAnhängen(const QString& z) override
    {
        protokoll << z;
        log << QStringLiteral("Proto:") + z;
    }
    QStringList Protokollzeilen() const override { return protokoll; }

    void VolleHöhe(bool v) override { volleHöhe = v; }
    void Minimieren() override { minimiert = true; }
    void Wiederherstellen() override { minimiert = false; }
    void NachVorne() override { ++nachVorne; }
    void FensterAktiv(bool a) override
    {
        aktiv = a;
        log << QStringLiteral("Fenster:") + (a ? QStringLiteral("an") : QStringLiteral("aus"));
    }

    Antwort Meldung(const QString& text, Knöpfe k, Symbol s, Antwort vorgabe) override
    {
        meldungen.append({text, k, s, vorgabe});
        log << QStringLiteral("Meldung:") + text;
        if (antworten.empty())
            return vorgabe;
        const Antwort a = antworten.front();
        antworten.pop_front();
        return a;
    }

    void EreignisseVerarbeiten() override
    {
        ++ereignisseVerarbeitet;
        if (beiEreignissen) {
            // one handler call per arming, as a click is handled once
            auto f = std::move(beiEreignissen);
            beiEreignissen = nullptr;
            f();
        }
    }

    void ProgrammEnde(int code) override
    {
        log << QStringLiteral("Ende:%1").arg(code);
        throw ProgrammBeendet{code};
    }

    // Log entries that start with the prefix, without it.
    QStringList logMit(const QString& präfix) const
    {
        QStringList r;
        for (const QString& e : log) {
            if (e.startsWith(präfix))
                r << e.mid(präfix.size());
        }
        return r;
    }
};

} // namespace stammlader::app
