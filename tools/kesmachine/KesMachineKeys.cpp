/*
 * Closes a registry handle when its holder leaves scope, and turns registry result codes into
 * short phrases for messages; any unknown code becomes "registry error" followed by its number.
 */
#include "KesMachineKeys.h"

KesOpenKey::~KesOpenKey() {
    if (handle != nullptr)
        RegCloseKey(handle);
}

std::string KesDescribeRegistryError(LONG result) {
    switch (result) {
    case ERROR_FILE_NOT_FOUND:
        return "no such key";
    case ERROR_BAD_PATHNAME:
        return "malformed key path";
    case ERROR_REGISTRY_CORRUPT:
        return "the registry store is damaged";
    case ERROR_LOCK_VIOLATION:
        return "the registry store stayed locked by another process";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    default:
        return "registry error " + std::to_string(result);
    }
}
