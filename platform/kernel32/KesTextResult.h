// How the calls that return a text hand it back.
#pragma once

#include <string_view>

#include "KesWin32Types.h"

namespace kes::kernel32 {

// Copies the text with its terminator and returns its length when the buffer
// holds both; otherwise leaves the buffer alone and returns the size needed,
// terminator included.
DWORD CopyTextResult(std::string_view text, char* buffer, DWORD size);

}  // namespace kes::kernel32
