// Small helpers shared by the registry tests.
#pragma once

#include <optional>
#include <string>

#include "KesTestMachine.h"
#include "KesWindows.h"

// A value as it was read back: type and exact bytes.
struct StoredValue {
    DWORD type = REG_NONE;
    std::string data;
    bool operator==(const StoredValue&) const = default;
};

// Reads a value below HKEY_LOCAL_MACHINE; nullopt when it cannot be read.
std::optional<StoredValue> ReadMachineValue(const char* subKey, const char* name);

// Creates the key below HKEY_LOCAL_MACHINE and writes a text with its terminator.
LONG WriteMachineText(const char* subKey, const char* name, const std::string& text);

// A registry key closed at the end of the scope.
struct ScopedKey {
    ScopedKey() = default;
    ~ScopedKey() {
        if (key != nullptr)
            RegCloseKey(key);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    HKEY key = nullptr;
};
