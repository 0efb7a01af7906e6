#pragma once

#include "Datenbank.h"

#include <memory>

namespace stammlader::objektserver {

// Opens the storage; a file is created only with anlegen.
std::unique_ptr<Datenbank> DatenbankÖffnen(const QString& ort, Speicherart art, bool anlegen);

} // namespace stammlader::objektserver
