#pragma once

#include <QString>

namespace stammlader {

// A German description of a system error number, for the program's own
// messages whatever the user's language; the system's own text for numbers
// without one.
QString SystemfehlerText(int nummer);

} // namespace stammlader
