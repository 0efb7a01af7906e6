#pragma once

#include <QString>

namespace stammlader::app {
class Steuerung;
}

namespace stammlader::cli {

class Konsolenansicht;

// One unattended run: the window's start-up with the command line, a run as
// a press of "Starten" would start it when the command line did not, the
// details text, then log-off. The exit code.
int BatchAusführen(app::Steuerung& steuerung, Konsolenansicht& ansicht, const QString& kommandozeile);

} // namespace stammlader::cli
