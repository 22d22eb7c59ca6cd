// Enumerating the subkeys and the values of a key.
#include <cstring>

#include "KesRegistryKeyCall.h"
#include "KesRegistryValueOut.h"
#include "KesWindows.h"

using namespace kes::registry;

namespace {

// Copies a name with its terminator when it fits; sizes are in characters.
LONG CopyNameOut(const std::string& name, LPSTR buffer, LPDWORD size) {
    // The size must exceed the name's length to leave room for the terminator: a 5-character name
    // needs at least 6, and on success the size becomes 5.
    if (*size <= name.size())
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

FILETIME FileTimeFromUnix(int64_t seconds) {
    // 100-nanosecond intervals since 1601, the epoch of FILETIME.
    const uint64_t ticks = static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPSTR className, LPDWORD classSize, FILETIME* lastWriteTime) {
    if (name == nullptr || nameSize == nullptr || reserved != nullptr ||
        (className != nullptr && classSize == nullptr))
        return ERROR_INVALID_PARAMETER;
    // One read: no transaction.
    KeyCall call(key, KEY_ENUMERATE_SUB_KEYS);
    // Each call opens the store and reads the one row at this index, so no state is kept between
    // the calls of an enumeration loop.
    if (const LONG begun = call.Begin(KeyCallTransaction::None); begun != ERROR_SUCCESS)
        return begun;
    SubkeyRecord record;
    if (const LONG found = call.Store().SubkeyAt(call.Key().id, index, record); found != ERROR_SUCCESS)
        return found;
    // Both sizes are tested before either copy, so on ERROR_MORE_DATA neither buffer is written
    // and the copies below cannot fail.
    if (*nameSize <= record.name.size() ||
        (className != nullptr && *classSize <= record.className.size()))
        return ERROR_MORE_DATA;
    CopyNameOut(record.name, name, nameSize);
    if (className != nullptr)
        CopyNameOut(record.className, className, classSize);
    if (lastWriteTime != nullptr)
        *lastWriteTime = FileTimeFromUnix(record.writtenSeconds);
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    if (valueName == nullptr || valueNameSize == nullptr || reserved != nullptr ||
        (data != nullptr && dataSize == nullptr))
        return ERROR_INVALID_PARAMETER;
    KeyCall call(key, KEY_QUERY_VALUE);
    if (const LONG begun = call.Begin(KeyCallTransaction::None); begun != ERROR_SUCCESS)
        return begun;
    ValueRecord value;
    if (const LONG found = call.Store().ValueAt(call.Key().id, index, value); found != ERROR_SUCCESS)
        return found;
    // The name is tested before CopyValueOut, so a short name buffer fails before any data is
    // copied out.
    if (*valueNameSize <= value.name.size())
        return ERROR_MORE_DATA;
    if (const LONG copied = CopyValueOut(value, type, data, dataSize); copied != ERROR_SUCCESS)
        return copied;
    return CopyNameOut(value.name, valueName, valueNameSize);
}
