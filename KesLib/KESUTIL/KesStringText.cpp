// The parts of KesString that read the program's string table.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "KesApp.h"
#include "KesKernel32.h"
#include "KesString.h"

namespace {

constexpr int kTextBufferSize = 256;
constexpr size_t kFormatBufferSize = 1000;

}  // namespace

KesString::KesString(UINT id) {
    LoadText(id);
}

bool KesString::LoadText(UINT id) {
    KesApp* app = KesGetApp();
    if (app == nullptr) {
        return false;
    }
    return LoadText(app->GetInstance(), id);
}

bool KesString::LoadText(HINSTANCE module, UINT id) {
    char buffer[kTextBufferSize] = {};
    const int copied = LoadStringA(module, id, buffer, sizeof buffer);
    *this = buffer;
    return copied > 0;
}

void KesString::FormatText(UINT id, ...) {
    LoadText(id);
    char format[kFormatBufferSize];
    const size_t copied = std::min<size_t>(GetLength(), sizeof format - 1);
    std::memcpy(format, static_cast<const char*>(*this), copied);
    format[copied] = '\0';
    char output[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, id);
    // Only texts of the program's own string table ever reach this as a format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::vsnprintf(output, sizeof output, format, arguments);
#pragma GCC diagnostic pop
    va_end(arguments);
    // Output too long for the buffer is cut there: a text that shows its
    // format to the user would say nothing.
    if (written >= 0)
        *this = output;
}
