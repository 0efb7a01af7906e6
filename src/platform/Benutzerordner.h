#pragma once

#include <QString>

namespace stammlader {

// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), without
// a trailing separator.
QString BenutzerKonfigOrdner();

// The user's local application data folder ($XDG_DATA_HOME, else
// ~/.local/share), without a trailing separator.
QString LokaleAnwendungsdaten();

// The user's folder for state such as logs ($XDG_STATE_HOME, else
// ~/.local/state), without a trailing separator.
QString BenutzerZustandsOrdner();

// The per-user WIN.INI: $XDG_CONFIG_HOME/quiLOGA/WIN.INI.
QString WinIniPfad();

} // namespace stammlader
