#pragma once

#include "Editor.h"
#include "ServerMocks.h"
#include "Steuerung.h"

#include <functional>
#include <vector>

namespace stammlader::app {

// Doubles of the steps a run calls, for tests of the sequence and its views.
class EditorDouble : public Editorstart {
public:
    std::optional<qint64> Starten(const QString& datei) override
    {
        gestartet << datei;
        if (!startbar)
            return std::nullopt;
        return 4711;
    }
    QStringList gestartet;
    bool startbar = true;
};

class VerbindungDouble : public Verbindung {
public:
    explicit VerbindungDouble(Laufzustand& z) : m_z(z) {}
    bool ServerVerbinden() override
    {
        ++aufrufe;
        bool ok = ergebnisse.empty() ? ergebnis : ergebnisse[size_t(std::min<int>(aufrufe, int(ergebnisse.size())) - 1)];
        if (ok) {
            m_z.Session = session;
            m_z.SessionAngemeldet = true;
        }
        return ok;
    }
    bool ergebnis = true;
    std::vector<bool> ergebnisse;   // per call, the last one repeats
    int aufrufe = 0;
    std::shared_ptr<testing::NiceMock<server::MockSession>> session =
        std::make_shared<testing::NiceMock<server::MockSession>>();

private:
    Laufzustand& m_z;
};

class RegistrierungDouble : public Registrierung {
public:
    bool EinstellungsTypKomplettLöschen() override
    {
        aufrufe << QStringLiteral("KomplettLöschen");
        return löschenGelingt;
    }
    bool WriteEingelesenAm() override
    {
        aufrufe << QStringLiteral("WriteEingelesenAm");
        return schreibenGelingt;
    }
    void StatusPrüfenAktivieren() override { aufrufe << QStringLiteral("StatusPrüfenAktivieren"); }
    void VerfahrenÜbersetzen() override { aufrufe << QStringLiteral("VerfahrenÜbersetzen"); }
    QStringList aufrufe;
    bool löschenGelingt = true;
    bool schreibenGelingt = true;
};

class ImportDouble : public Importdienst {
public:
    bool ImportDurchführen(server::Session&, const QString& importDatei, const QString& logDatei,
                           bool& vollerImport) override
    {
        datei = importDatei;
        log = logDatei;
        voll = vollerImport;
        ++aufrufe;
        if (beimLauf)
            beimLauf(*this);
        return lief;
    }
    qint32 GelesenSätze() const override { return gelesen; }
    void GelesenSätzeSetzen(qint32 n) override { gelesen = n; }
    int FehlerAnzahl() const override { return fehler; }
    int HinweisAnzahl() const override { return hinweise; }
    QString FehlerlisteText() const override { return QStringLiteral("FEHLERLISTE"); }
    QString HinweislisteText() const override { return QStringLiteral("HINWEISLISTE"); }
    QString ImportErgebnis(const QString&) override { return ergebnis; }
    QStringList ImportDetails(const QString&) override { return details; }
    void ErgebnislistenLeeren() override
    {
        fehler = 0;
        hinweise = 0;
        ++geleert;
    }

    // What the next run of the interpreter leaves behind.
    bool lief = true;
    int gelesenNachLauf = 10;
    int fehlerNachLauf = 0;
    int hinweiseNachLauf = 0;
    std::function<void(ImportDouble&)> beimLauf = [](ImportDouble& d) {
        d.gelesen = d.gelesenNachLauf;
        d.fehler = d.fehlerNachLauf;
        d.hinweise = d.hinweiseNachLauf;
    };

    QString ergebnis = QStringLiteral("Importende: 18.03.2024 14:30:15 - Dauer: 00:00:05 - Angelegt: 3 - Geändert: 7");
    QStringList details = {QStringLiteral("Dauer: 00:00:05   AnzahlEinträge: 0   Am: s - e"), QString(),
                           QStringLiteral("1\t  ImportDaten\\ImportStammDaten.kon")};
    qint32 gelesen = 0;
    int fehler = 0;
    int hinweise = 0;
    int aufrufe = 0;
    int geleert = 0;
    QString datei, log;
    bool voll = false;
};

} // namespace stammlader::app
