#pragma once

#include "Fortschritt.h"
#include "Importdienst.h"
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

    void FortschrittAnzeigen(int prozent, const QString& text) override;
    void StatusAnzeigen(const QString& text) override;

    import::Importdienst& Dienst() { return m_dienst; }

private:
    Steuerung& m_s;
    import::Importdienst m_dienst;
};

} // namespace stammlader::app
