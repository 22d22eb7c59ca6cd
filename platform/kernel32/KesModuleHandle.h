// The one module of the process: the running executable.
#pragma once

#include "KesWin32Types.h"

namespace kes::kernel32 {

HMODULE MainModule();

// True for null (the main module's stand-in) and for the main module itself.
bool IsMainModule(HMODULE module);

}  // namespace kes::kernel32
