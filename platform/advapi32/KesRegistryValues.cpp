// Reading and writing the values of a key.
#include <cstring>

#include "KesRegistryHandles.h"
#include "KesRegistryNames.h"
#include "KesRegistryValueOut.h"
#include "KesWindows.h"

using namespace kes::registry;

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr))
        return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (const LONG found = LookUpKey(key, open); found != ERROR_SUCCESS)
        return found;
    if ((open.access & KEY_QUERY_VALUE) == 0)
        return ERROR_ACCESS_DENIED;

    std::unique_ptr<RegistryStore> store;
    if (const LONG opened = OpenStoreOf(open, store); opened != ERROR_SUCCESS)
        return opened;
    StoreTransaction transaction(*store, false);
    if (transaction.Result() != ERROR_SUCCESS)
        return transaction.Result();
    if (const LONG checked = store->CheckKey(open.id); checked != ERROR_SUCCESS)
        return checked;
    ValueRecord value;
    if (const LONG got = store->GetValue(open.id, valueName ? valueName : "", value);
        got != ERROR_SUCCESS)
        return got;
    return CopyValueOut(value, type, data, dataSize);
}

namespace {

bool IsValidValue(const KesRegValue& value) {
    return (value.data != nullptr || value.size == 0) &&
           (value.name == nullptr || std::strlen(value.name) <= kMaxValueNameLength);
}

}  // namespace

LONG KesRegSetValuesA(HKEY key, const KesRegValue* values, DWORD count) {
    if (values == nullptr && count != 0)
        return ERROR_INVALID_PARAMETER;
    for (DWORD i = 0; i < count; ++i) {
        if (!IsValidValue(values[i]))
            return ERROR_INVALID_PARAMETER;
    }
    OpenKey open;
    if (const LONG found = LookUpKey(key, open); found != ERROR_SUCCESS)
        return found;
    if ((open.access & KEY_SET_VALUE) == 0)
        return ERROR_ACCESS_DENIED;

    std::unique_ptr<RegistryStore> store;
    if (const LONG opened = OpenStoreOf(open, store); opened != ERROR_SUCCESS)
        return opened;
    StoreTransaction transaction(*store, true);
    if (transaction.Result() != ERROR_SUCCESS)
        return transaction.Result();
    if (const LONG checked = store->CheckKey(open.id); checked != ERROR_SUCCESS)
        return checked;
    if (const LONG set = store->SetValues(open.id, values, count); set != ERROR_SUCCESS)
        return set;
    return transaction.Commit();
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                    DWORD dataSize) {
    const KesRegValue value{valueName, type, data, dataSize};
    return KesRegSetValuesA(key, &value, 1);
}
