// For tests and benchmarks only: they switch machines within one process.
#pragma once

namespace kes::machine {

// Forgets the cached root, the current directory and the folder indexes, so
// that the next call takes KES_ROOT afresh.
void ResetForTests();

}  // namespace kes::machine
