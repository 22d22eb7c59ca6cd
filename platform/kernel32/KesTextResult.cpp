#include "KesTextResult.h"

#include <cstring>

namespace kes::kernel32 {

DWORD CopyTextResult(std::string_view text, char* buffer, DWORD size) {
    if (buffer == nullptr || text.size() >= size) {
        return static_cast<DWORD>(text.size() + 1);
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

}  // namespace kes::kernel32
