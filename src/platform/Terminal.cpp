#include "Terminal.h"

#include <unistd.h>

namespace stammlader {

bool IstTerminal(std::FILE* strom) { return ::isatty(::fileno(strom)) != 0; }

} // namespace stammlader
