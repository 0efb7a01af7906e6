#pragma once

#include <QStringView>

namespace stammlader {

// File-name wildcards: "*" any run of characters, "?" exactly one; letters
// match without regard to case.
bool PasstZuMuster(QStringView name, QStringView muster);
bool HatPlatzhalter(QStringView name);

} // namespace stammlader
