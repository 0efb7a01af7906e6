#pragma once

#include <QString>

#include <optional>

namespace stammlader {

// Last modification of a file as a date (days since 30.12.1899, local wall
// clock, milliseconds kept). A missing file raises error 53 "Datei nicht gefunden".
double DateiGeändert(const QString& pfad);

// Size in bytes and last modification (as DateiGeändert) of a file, from
// one look at it; nothing when it is missing. Never raises.
struct Dateistand {
    qint64 größe = 0;
    double geändert = 0;
};
std::optional<Dateistand> DateistandLesen(const QString& pfad);

} // namespace stammlader
