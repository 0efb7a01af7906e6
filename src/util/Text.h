#pragma once

#include <QString>
#include <QStringView>

namespace stammlader {

// "Trimmed" in this program means spaces (code 32) only, never tabs.
QString LeerzeichenTrimmen(QStringView text);
QString LinksTrimmen(QStringView text);
QString RechtsTrimmen(QStringView text);

// Comparison "in capitals": both sides upper-cased.
bool GleichOhneGrossKlein(QStringView a, QStringView b);

} // namespace stammlader
