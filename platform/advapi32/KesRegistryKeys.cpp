// Opening, creating and closing keys.
#include <string>
#include <vector>

#include "KesRegistryKeyCall.h"
#include "KesRegistryNames.h"
#include "KesWindows.h"

using namespace kes::registry;

namespace {

// Walks from the parent down the path inside one transaction; with create,
// adds the missing keys and reports whether the last one is new.
LONG FindOrCreate(HKEY key, LPCSTR subKey, LPCSTR className, bool create, REGSAM desired,
                  PHKEY result, bool& created) {
    // Zero skips the access test: opening or creating below a key needs no right on the parent
    // handle, and the new handle's rights come from desired alone.
    KeyCall call(key, 0);
    if (call.Found() != ERROR_SUCCESS)
        return call.Found();
    std::vector<std::string> components;
    // A null or empty subkey gives no components, so the loop is skipped and a new handle to the
    // parent key itself is returned.
    if (!SplitKeyPath(subKey != nullptr ? subKey : "", components))
        return ERROR_BAD_PATHNAME;
    if (const LONG begun =
            call.Begin(create ? KeyCallTransaction::Write : KeyCallTransaction::Read);
        begun != ERROR_SUCCESS)
        return begun;

    RegistryStore& store = call.Store();
    KeyId id = call.Key().id;
    created = false;
    for (const std::string& name : components) {
        // id is both the key searched and the output, so each child found becomes the parent of
        // the next step.
        LONG step = store.FindSubkey(id, name, id);
        if (step == ERROR_FILE_NOT_FOUND && create) {
            // Compares addresses, not names, so in "A\A" only the final component gets the class.
            const bool last = &name == &components.back();
            step = store.AddSubkey(id, name, last && className ? className : "", id);
            // Once one component is added, every later one is missing too, so created is true
            // exactly when the final key was added by this call.
            created = step == ERROR_SUCCESS && last;
        }
        if (step != ERROR_SUCCESS)
            return step;
    }
    // The handle is added only after the commit succeeds, so a failed commit hands out no handle
    // and result stays null.
    if (const LONG committed = call.Commit(); committed != ERROR_SUCCESS)
        return committed;
    *result = AddHandle(OpenKey{call.Key().store, id, GrantedAccess(desired), false});
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    bool created = false;
    return FindOrCreate(key, subKey, nullptr, false, desired, result, created);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR className, DWORD, REGSAM desired,
                     LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (subKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    bool created = false;
    const LONG outcome = FindOrCreate(key, subKey, className, true, desired, result, created);
    if (outcome == ERROR_SUCCESS && disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return outcome;
}

LONG RegCloseKey(HKEY key) {
    // Closing a root always succeeds and never touches the table.
    if (PredefinedKeyId(key) != 0)
        return ERROR_SUCCESS;
    return RemoveHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
