#pragma once

#include "Fehler.h"
#include "ObjektFabrik.h"
#include "Wert.h"

#include <QString>

#include <memory>
#include <vector>

namespace stammlader::server {

// Program identifier of the server installation's file component.
inline const QString DatenDateiProgrammId = QStringLiteral("quiLOGAData.File");

// The line-end automaton handed to the component: one row per character code
// 0..255, one column per state 1..L+1 (index 0 is state 1); an entry reads as
// 256 × next state + action.
using ZeilenendeTabelle = std::vector<std::vector<int>>;

// The file component "quiLOGAData.File": reads and writes one 8-bit text file.
// Positions and lengths are fixed-point numbers with four decimals in which
// 0.0001 stands for one character, hence the currency kind.
class DatenDatei : public Objekt {
public:
    QString KlassenName() const override { return QStringLiteral("File"); }

    virtual void setzeCharSet(const QString& zeichencode) = 0;
    virtual void SetDFA(ZeilenendeTabelle& tabelle) = 0;       // by reference
    // Opens the file; the name carries an access prefix ("RO:", "rw:", ...).
    virtual void setzeFileName(const QString& name) = 0;
    virtual Währung XPosition() = 0;
    virtual void setzeXPosition(Währung position) = 0;
    virtual Währung XLength() = 0;
    virtual void setzeXLength(Währung länge) = 0;
    // Reads up to anzahl characters and moves on.
    virtual QString ReadChars(int anzahl) = 0;
    // Reads one line into zeile (without its line end).
    virtual int ReadToken(QString& zeile) = 0;
    virtual void WriteChars(QString& zeichen) = 0;             // by reference
    virtual void Sync() = 0;
};

// Asks the factory for a file component. Raises error 429 when the factory
// is missing or does not know the component, and 13 when it hands out
// something else.
inline std::shared_ptr<DatenDatei> DatenDateiErzeugen(ObjektFabrik* fabrik)
{
    if (!fabrik)
        throw Fehler::objektErstellung();
    auto objekt = fabrik->Erzeugen(DatenDateiProgrammId);
    auto datei = std::dynamic_pointer_cast<DatenDatei>(objekt);
    if (!datei)
        throw Fehler::typen();
    return datei;
}

} // namespace stammlader::server
