#pragma once

#include <QString>

#include <optional>

namespace stammlader {

// The name of the user the process runs as, from the account database;
// nothing when the account cannot be found.
std::optional<QString> BetriebssystemBenutzer();

} // namespace stammlader
