#include "Prozessende.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace stammlader {

void ProzessSofortBeenden()
{
    ::kill(::getpid(), SIGKILL);
    std::abort();   // not reached: SIGKILL cannot be caught
}

} // namespace stammlader
