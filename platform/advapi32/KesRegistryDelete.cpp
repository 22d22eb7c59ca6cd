// Deleting values and keys.
#include <string>
#include <vector>

#include "KesRegistryKeyCall.h"
#include "KesRegistryNames.h"
#include "KesWindows.h"

using namespace kes::registry;

// A null name deletes the default value, the one named by the empty string; a value that is not
// there returns before Commit, so nothing is committed.
LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
    KeyCall call(key, KEY_SET_VALUE);
    if (const LONG begun = call.Begin(KeyCallTransaction::Write); begun != ERROR_SUCCESS)
        return begun;
    if (const LONG deleted = call.Store().DeleteValue(call.Key().id, valueName ? valueName : "");
        deleted != ERROR_SUCCESS)
        return deleted;
    return call.Commit();
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    if (subKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    // Zero skips the access test in KeyCall: no right on the handle is checked before deleting
    // below it.
    KeyCall call(key, 0);
    if (call.Found() != ERROR_SUCCESS)
        return call.Found();
    std::vector<std::string> components;
    if (!SplitKeyPath(subKey, components))
        return ERROR_BAD_PATHNAME;
    // Without a subkey the call would delete the key itself: a root never goes.
    if (components.empty())
        return call.Key().predefined ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;

    if (const LONG begun = call.Begin(KeyCallTransaction::Write); begun != ERROR_SUCCESS)
        return begun;
    RegistryStore& store = call.Store();
    // The walk keeps parent one step behind id: for "A\B" it ends with parent A and id B, the pair
    // DeleteKey needs to remove B and touch A's write time.
    KeyId parent = call.Key().id;
    KeyId id = parent;
    for (const std::string& name : components) {
        parent = id;
        if (const LONG step = store.FindSubkey(parent, name, id); step != ERROR_SUCCESS)
            return step;
    }
    if (const LONG deleted = store.DeleteKey(parent, id); deleted != ERROR_SUCCESS)
        return deleted;
    return call.Commit();
}
