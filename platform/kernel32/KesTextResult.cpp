/*
 * Hands a text back into a caller's buffer in the Win32 manner.
 */
#include "KesTextResult.h"

#include <algorithm>

namespace kes::kernel32 {

DWORD CopyTextResult(std::string_view text, char* buffer, DWORD size) {
    // A text of 5 characters: size 5 returns 6 and writes nothing, while size 6 writes it and
    // returns 5.
    if (buffer == nullptr || text.size() >= size) {
        return static_cast<DWORD>(text.size() + 1);
    }
    std::copy_n(text.begin(), text.size(), buffer);
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

}  // namespace kes::kernel32
