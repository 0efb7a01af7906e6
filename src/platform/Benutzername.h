#pragma once

#include <QString>

#include <optional>

namespace stammlader {

// The name of the user the process runs as, from the account database;
// nothing when the account cannot be found.
std::optional<QString> BetriebssystemBenutzer();

// The host name of this workstation as the network knows it; empty when the
// system has none.
QString Rechnername();

} // namespace stammlader
