/*
 * Hands a stored value to the caller the way both the value query and the enumeration of values
 * report it. Stored text that lacks a final NUL gets one added to its reported and copied size.
 */
#include "KesRegistryValueOut.h"

#include <cstring>
#include <limits>

namespace kes::registry {

LONG CopyValueOut(const ValueRecord& value, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ;
    const size_t stored = value.data.size();
    // Example: REG_SZ "ab" (2 bytes) needs 3, while "ab\0" needs 3 as stored. At the DWORD limit
    // no terminator is added, so needed still fits.
    const bool addTerminator = text && (stored == 0 || value.data.back() != '\0') &&
                               stored < std::numeric_limits<DWORD>::max();
    const DWORD needed = static_cast<DWORD>(stored + (addTerminator ? 1 : 0));

    if (type != nullptr)
        *type = value.type;
    if (dataSize == nullptr)
        return ERROR_SUCCESS;
    if (data == nullptr) {
        *dataSize = needed;
        return ERROR_SUCCESS;
    }
    if (*dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    if (stored != 0)
        std::memcpy(data, value.data.data(), stored);
    if (addTerminator)
        data[stored] = 0;
    *dataSize = needed;
    return ERROR_SUCCESS;
}

}  // namespace kes::registry
