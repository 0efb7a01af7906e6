// The run sequence.
#include "Steuerung.h"

namespace stammlader::app {

std::optional<qint64> VersionAlsZahl(const QString& version)
{
    (void)version;
    return std::nullopt;
}

void Steuerung::Lauf() {}

} // namespace stammlader::app
