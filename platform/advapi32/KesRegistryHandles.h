// Open registry keys: the table behind the HKEY values that the registry
// calls hand out. Handle values are never reused, so a key closed twice or a
// stale handle is always recognised.
#pragma once

#include <filesystem>

#include "KesRegistryStore.h"

namespace kes::registry {

struct OpenKey {
    std::filesystem::path store;
    KeyId id = 0;
    REGSAM access = 0;
    // Only a predefined root may bring a machine's store into being.
    bool predefined = false;
};

// The key behind a handle, predefined roots included; ERROR_INVALID_HANDLE
// for anything else.
LONG LookUpKey(HKEY key, OpenKey& open);

HKEY AddHandle(const OpenKey& open);

// False when the handle is not open.
bool RemoveHandle(HKEY key);

// The specific rights that a requested access stands for.
REGSAM GrantedAccess(REGSAM desired);

// Opens the store that holds an open key.
LONG OpenStoreOf(const OpenKey& open, std::unique_ptr<RegistryStore>& store);

}  // namespace kes::registry
