#pragma once

namespace stammlader {

// Ends this process at once, as a power cut or a killed process would: no
// destructor, no buffer flushed, no handler run. For crash trials.
[[noreturn]] void ProzessSofortBeenden();

} // namespace stammlader
