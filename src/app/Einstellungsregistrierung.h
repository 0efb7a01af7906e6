#pragma once

#include "Schritte.h"
#include "Wert.h"

#include <QString>

#include <memory>

namespace stammlader::server {
class KlassenObjekt;
}

namespace stammlader::app {

class Steuerung;

// The delivery's record in the server: entries of the settings type
// "DXImport", and the two closing server steps of a successful run. Every
// operation works on the run state's logged-on Session.
class Einstellungsregistrierung final : public Registrierung {
public:
    explicit Einstellungsregistrierung(Steuerung& steuerung) : m_s(steuerung) {}

    // The settings type's number; 0 when not found, −1 when the look-up faulted.
    int EinstellungsTypSuchen();
    // Finds or creates the settings type; its number, or 0 / −1 when that failed.
    int EinstellungsTypAnlegen();
    // The entry list 0..m; the empty entry list when there is none.
    Wert EinstellungenLesen(int nummer);
    bool EinstellungenLöschen(int nummer);
    bool WriteNewValues(int nummer, const Wert& liste);

    bool WriteEingelesenAm() override;
    bool EinstellungsTypKomplettLöschen() override;
    void StatusPrüfenAktivieren() override;
    void VerfahrenÜbersetzen() override;

    // The list with the single value null at position 0.
    static Wert LeereEinstellungsliste();

private:
    std::shared_ptr<server::KlassenObjekt> objekt(const QString& klasse);
    void fehlerProtokollieren(const QString& meldung, const std::exception& fehler);

    Steuerung& m_s;
};

} // namespace stammlader::app
