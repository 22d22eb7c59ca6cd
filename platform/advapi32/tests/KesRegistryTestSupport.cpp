/*
 * Reads and writes values below HKEY_LOCAL_MACHINE for the registry tests, each opening its key
 * through a ScopedKey so that the key is closed on every return.
 */
#include "KesRegistryTestSupport.h"

std::optional<StoredValue> ReadMachineValue(const char* subKey, const char* name) {
    ScopedKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key.key) != ERROR_SUCCESS)
        return std::nullopt;
    StoredValue value;
    DWORD size = 0;
    // The first query passes no buffer and only learns the size in bytes. The second query fills a
    // buffer of that size, and the last resize trims it to the count actually returned.
    if (RegQueryValueExA(key.key, name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(size);
    if (RegQueryValueExA(key.key, name, nullptr, &value.type,
                         reinterpret_cast<BYTE*>(value.data.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(size);
    return value;
}

LONG WriteMachineText(const char* subKey, const char* name, const std::string& text) {
    ScopedKey key;
    const LONG created = RegCreateKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_WRITE,
                                         nullptr, &key.key, nullptr);
    if (created != ERROR_SUCCESS)
        return created;
    // The size counts the terminator, so a 3-character text stores 4 bytes.
    return RegSetValueExA(key.key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}
