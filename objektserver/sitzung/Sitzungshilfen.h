#pragma once

#include "Datenbank.h"
#include "Werte.h"
#include "Wert.h"

#include <QString>

// What the files of the session share.
namespace stammlader::objektserver::sitzung {

[[noreturn]] void fehler(int nummer, const QString& text);
// A value as text; empty for empty, null and values without a text.
QString wertText(const Wert& w);

} // namespace stammlader::objektserver::sitzung
