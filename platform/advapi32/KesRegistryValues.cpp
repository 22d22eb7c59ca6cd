// Reading and writing the values of a key.
#include <cstring>

#include "KesRegistryKeyCall.h"
#include "KesRegistryNames.h"
#include "KesRegistryValueOut.h"
#include "KesWindows.h"

using namespace kes::registry;

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
    // A buffer with no size to bound it is refused before any transaction; a size without a buffer
    // is a query for the size alone.
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr))
        return ERROR_INVALID_PARAMETER;
    KeyCall call(key, KEY_QUERY_VALUE);
    if (const LONG begun = call.Begin(KeyCallTransaction::Read); begun != ERROR_SUCCESS)
        return begun;
    ValueRecord value;
    // A null value name is looked up as the empty name.
    if (const LONG got = call.Store().GetValue(call.Key().id, valueName ? valueName : "", value);
        got != ERROR_SUCCESS)
        return got;
    return CopyValueOut(value, type, data, dataSize);
}

namespace {

bool IsValidValue(const KesRegValue& value) {
    // A value with no data must have size zero; a null name is allowed, and a given one must fit
    // kMaxValueNameLength.
    return (value.data != nullptr || value.size == 0) &&
           (value.name == nullptr || std::strlen(value.name) <= kMaxValueNameLength);
}

}  // namespace

LONG KesRegSetValuesA(HKEY key, const KesRegValue* values, DWORD count) {
    // Every value is checked before the key is opened and the write begins, so one bad entry takes
    // no lock and changes nothing.
    if (values == nullptr && count != 0)
        return ERROR_INVALID_PARAMETER;
    for (DWORD i = 0; i < count; ++i) {
        if (!IsValidValue(values[i]))
            return ERROR_INVALID_PARAMETER;
    }
    KeyCall call(key, KEY_SET_VALUE);
    if (const LONG begun = call.Begin(KeyCallTransaction::Write); begun != ERROR_SUCCESS)
        return begun;
    if (const LONG set = call.Store().SetValues(call.Key().id, values, count); set != ERROR_SUCCESS)
        return set;
    return call.Commit();
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                    DWORD dataSize) {
    // The reserved argument is ignored; one value goes through the batch path, sharing its checks
    // and its single transaction.
    const KesRegValue value{valueName, type, data, dataSize};
    return KesRegSetValuesA(key, &value, 1);
}
