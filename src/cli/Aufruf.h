#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace stammlader::cli {

// What the console program is asked to do by its arguments.
struct Aufruf {
    enum class Art { Lauf, Hilfe, Version, Fehler };
    Art art = Art::Lauf;
    // The window's command line: every argument that is no option, joined
    // by blanks ("S:… P:… L:…", "/?", empty or anything else).
    QString kommandozeile;
    // Art::Fehler: what was wrong, for the line on standard error.
    QString fehler;
    bool vorschau = false;   // --vorschau
    bool änderungen = false; // --aenderungen, only with --vorschau
    QString bericht;         // --bericht DATEI.json; empty for none
};

// One option of the console program. A switch takes no value; an option
// with a value is written "--name WERT" or "--name=WERT".
struct Option {
    const char* lang;       // "--help"
    const char* kurz;       // "-h", or nullptr
    const char* wert;       // name of the value in the usage, nullptr for a switch
    const char* text;       // its line in the usage
    void (*anwenden)(Aufruf& aufruf, const QString& wert);
};

// The options, in the order the usage lists them.
std::span<const Option> Optionen();

// Reads the arguments (the program name not included). Any argument that
// begins with "-" is an option; "--" ends the options, so that what follows
// is taken as it stands. An unknown option or a missing value is Art::Fehler.
Aufruf AufrufLesen(const QStringList& argumente);

// The usage: both forms of the command line, the options, the exit codes,
// the environment variables and where the protocol goes.
QString Hilfetext();
// "stammlader-batch " and the version.
QString Versionstext();

} // namespace stammlader::cli
