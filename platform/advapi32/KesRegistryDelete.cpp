// Deleting values and keys.
#include <string>
#include <vector>

#include "KesRegistryHandles.h"
#include "KesRegistryNames.h"
#include "KesWindows.h"

using namespace kes::registry;

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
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
    if (const LONG deleted = store->DeleteValue(open.id, valueName ? valueName : "");
        deleted != ERROR_SUCCESS)
        return deleted;
    return transaction.Commit();
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    if (subKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (const LONG found = LookUpKey(key, open); found != ERROR_SUCCESS)
        return found;
    std::vector<std::string> components;
    if (!SplitKeyPath(subKey, components))
        return ERROR_BAD_PATHNAME;
    // Without a subkey the call would delete the key itself: a root never goes.
    if (components.empty())
        return open.predefined ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;

    std::unique_ptr<RegistryStore> store;
    if (const LONG opened = OpenStoreOf(open, store); opened != ERROR_SUCCESS)
        return opened;
    StoreTransaction transaction(*store, true);
    if (transaction.Result() != ERROR_SUCCESS)
        return transaction.Result();
    if (const LONG checked = store->CheckKey(open.id); checked != ERROR_SUCCESS)
        return checked;
    KeyId parent = open.id;
    KeyId id = open.id;
    for (const std::string& name : components) {
        parent = id;
        if (const LONG step = store->FindSubkey(parent, name, id); step != ERROR_SUCCESS)
            return step;
    }
    if (const LONG deleted = store->DeleteKey(parent, id); deleted != ERROR_SUCCESS)
        return deleted;
    return transaction.Commit();
}
