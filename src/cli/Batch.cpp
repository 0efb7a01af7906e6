#include "Batch.h"

#include "Konsolenansicht.h"
#include "Steuerung.h"

namespace stammlader::cli {

int BatchAusführen(app::Steuerung& steuerung, Konsolenansicht& ansicht, const QString& kommandozeile)
{
    try {
        steuerung.Laden(kommandozeile);
        if (!steuerung.Zustand().AutoStart)
            steuerung.StartenGeklickt();
        if (steuerung.Zustand().DetailsVorhanden)
            ansicht.DetailsAusgeben(steuerung.Zustand().DetailsText);
        steuerung.ProgrammBeenden();
    } catch (const Programmende& ende) {
        return ende.code;
    }
    return steuerung.Exitcode();
}

} // namespace stammlader::cli
