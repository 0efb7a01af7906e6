#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace stammlader::app {
class Importanbindung;
class Steuerung;
}

namespace stammlader::cli {

class Konsolenansicht;
struct Aufruf;

// Help, version and a faulty argument are answered without a run: the exit
// code. Nothing when the run is to start.
std::optional<int> OhneLauf(const Aufruf& aufruf, std::FILE* aus, std::FILE* fehler);

// One unattended run: the window's start-up with the command line, a run as
// a press of "Starten" would start it when the command line did not, the
// details text, then log-off. The exit code.
int BatchAusführen(app::Steuerung& steuerung, Konsolenansicht& ansicht, const QString& kommandozeile);

// What the console program takes besides the window's command line.
struct Batchoptionen {
    bool vorschau = false;    // --vorschau: show what a run would do, change nothing
    bool änderungen = false;  // --aenderungen: the preview lists the objects it would create or change
    QString bericht;          // --bericht DATEI.json: the machine-readable report; empty for none
    QStringList argumente;    // the whole argument list, for the report
};

// A run or a preview with the options; the report is written at the end,
// whatever the outcome.
int BatchAusführen(app::Steuerung& steuerung, Konsolenansicht& ansicht, app::Importanbindung& import,
                   const QString& kommandozeile, const Batchoptionen& optionen);

} // namespace stammlader::cli
