#pragma once

#include <QString>

namespace stammlader {

// Replaces every occurrence, left to right, never searching a replacement
// again. An empty search text leaves the text as it is.
void Ersetzen(QString& text, const QString& suche, const QString& ersatz);

} // namespace stammlader
