#pragma once

#include <QString>

namespace stammlader {

// Creates every missing folder of `pfad`; raises error -90000 when one cannot
// be created.
void OrdnerAnlegen(const QString& pfad);

} // namespace stammlader
