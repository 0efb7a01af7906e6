#pragma once

#include <QString>
#include <QStringView>

namespace stammlader {

// "Trimmed" in this program means spaces (code 32) only, never tabs.
QString LeerzeichenTrimmen(QStringView text);
// The same on a text handed over: it keeps its memory, no copy is made.
QString LeerzeichenTrimmen(QString&& text);
QString LinksTrimmen(QStringView text);
QString RechtsTrimmen(QStringView text);

// Comparison "in capitals": both sides upper-cased.
bool GleichOhneGrossKlein(QStringView a, QStringView b);

// The answer of a.compare(b, Qt::CaseInsensitive) == 0; plain ASCII is
// compared here, without the library's case folding, as field names are.
bool GleichAußerGroßKlein(QStringView a, QStringView b);

} // namespace stammlader
