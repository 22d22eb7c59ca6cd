/*
 * Formats a debug text into a 1024-byte buffer and passes it to the live debug lock, dropping it
 * when there is none.
 */
#include <cstdarg>

#include "KesDebug.h"
#include "KesDebugLock.h"
#include "KesDebugLogTesting.h"

namespace {

constexpr int kTextBufferSize = 1024;

}  // namespace

void KesDebugLog(const char* format, ...) {
    char text[kTextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    // wvsprintfA writes at most 1024 bytes, so longer output is cut to 1023 characters.
    wvsprintfA(text, format, arguments);
    va_end(arguments);
    if (kesDebugLock != nullptr) {
        kesDebugLock->WriteText(text);
    }
}

void KesDebugLogRestartForTests() {
    if (kesDebugLock != nullptr) {
        kesDebugLock->RestartLogFile();
    }
}
