#pragma once

#include <QString>

#include <cstdio>
#include <optional>

namespace stammlader::app {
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

} // namespace stammlader::cli
