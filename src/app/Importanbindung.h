#pragma once

#include "Fortschritt.h"
#include "ImportMeldungen.h"
#include "Importdienst.h"
#include "Laufbericht.h"
#include "Schritte.h"

namespace stammlader::server {
class ObjektFabrik;
}

namespace stammlader::app {

class Steuerung;

// The import engine as a step of the run; its progress goes to the window.
class Importanbindung final : public Importdienst, public import::Fortschrittsanzeige {
public:
    Importanbindung(Steuerung& steuerung, server::ObjektFabrik& fabrik);

    bool ImportDurchführen(server::Session& session, const QString& importDatei, const QString& logDatei,
                           bool& vollerImport) override;
    qint32 GelesenSätze() const override { return m_dienst.GelesenSätze; }
    void GelesenSätzeSetzen(qint32 anzahl) override { m_dienst.GelesenSätze = anzahl; }
    int FehlerAnzahl() const override;
    int HinweisAnzahl() const override;
    QString FehlerlisteText() const override;
    QString HinweislisteText() const override;
    QString ImportErgebnis(const QString& datei) override;
    QStringList ImportDetails(const QString& datei) override;
    void ErgebnislistenLeeren() override;
    bool VorschauDurchführen(server::Session& session, const QString& importDatei, const QString& logDatei,
                             bool vollerImport) override;

    // What the last run or preview decided per file, and its faults and
    // hints as they stood when the interpreter returned.
    const import::Dateiberichte& Dateiberichte() const { return m_berichte; }
    // Another listener of the runs and previews besides the file reports; not owned.
    void BeobachterHinzufügen(import::Laufbeobachter* beobachter) { m_beobachter.Hinzufügen(beobachter); }
    void BeobachterEntfernen(import::Laufbeobachter* beobachter) { m_beobachter.Entfernen(beobachter); }
    const import::ImportMeldungen& LetzteMeldungen() const { return m_letzteMeldungen; }
    // Record headers of a file, read once more when the run did not read it whole.
    int SätzeZählen(const QString& pfad);

    void FortschrittAnzeigen(int prozent, const QString& text) override;
    void StatusAnzeigen(const QString& text) override;

    import::Importdienst& Dienst() { return m_dienst; }

private:
    // Runs the interpreter and keeps its lists as it leaves them, also when
    // it fails: the summary calls after it may change them.
    template <typename Lauf>
    bool MeldungenFesthalten(Lauf&& lauf);

    Steuerung& m_s;
    import::Importdienst m_dienst;
    import::Dateiberichte m_berichte;
    import::Beobachterliste m_beobachter;
    import::ImportMeldungen m_letzteMeldungen;
};

} // namespace stammlader::app
