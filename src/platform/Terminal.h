#pragma once

#include <cstdio>

namespace stammlader {

// True when the stream goes to a terminal, where a line may be rewritten.
bool IstTerminal(std::FILE* strom);

} // namespace stammlader
