#include "KesMachineKeys.h"

KesOpenKey::~KesOpenKey() {
    if (handle != nullptr)
        RegCloseKey(handle);
}

bool KesReadTextValue(HKEY key, const char* name, std::string& text) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    std::string data(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
        return false;
    data.resize(size);
    text = data.substr(0, data.find('\0'));
    return true;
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
