#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KesKernel32.h"

void OutputDebugStringA(LPCSTR outputString) {
    // No debugger listens on the host: the text goes nowhere unless the user asks.
    const char* wanted = std::getenv("KES_DEBUG_OUTPUT");
    if (outputString != nullptr && wanted != nullptr && std::strcmp(wanted, "1") == 0) {
        std::fputs(outputString, stderr);
        std::fflush(stderr);
    }
}
