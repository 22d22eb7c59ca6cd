/*
 * Lowers the shared uninstaller's reference count by one: a REG_DWORD under the maker's key in
 * HKEY_LOCAL_MACHINE. The result is one of three outcomes. When the count reaches zero, the value
 * is deleted and the handle closed. The maker's key is then removed if it holds no other values
 * and no subkeys. A missing key, a value of another type or size, or a count already at zero
 * leaves everything as it was and reports Missing.
 */
#include "KesSharedCount.h"

#include "KesMachineKeys.h"
#include "KesWindows.h"

namespace {

constexpr const char* kMakerKey = "SOFTWARE\\Quillmoor";
constexpr const char* kRefCountValue = "UninstRefCount";

// The maker's key was made for the count alone: it goes with it when empty.
void DeleteMakerKeyIfEmpty() {
    KesOpenKey maker;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_READ, &maker.handle) != ERROR_SUCCESS)
        return;
    char name[256];
    DWORD size = sizeof name;
    // Index 0 answers ERROR_NO_MORE_ITEMS only when the key has no values at all; any other
    // result, including ERROR_MORE_DATA for a name longer than the buffer, means something is
    // there and the key stays.
    if (RegEnumValueA(maker.handle, 0, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_NO_MORE_ITEMS)
        return;
    size = sizeof name;
    if (RegEnumKeyExA(maker.handle, 0, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_NO_MORE_ITEMS)
        return;
    // RegDeleteKeyA cannot remove a key that has subkeys; the two checks above have already made
    // sure there are neither values nor subkeys.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMakerKey);
}

}  // namespace

KesCountLowered KesLowerSharedRefCount() {
    KesOpenKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_ALL_ACCESS, &key.handle) !=
        ERROR_SUCCESS)
        return KesCountLowered::Missing;
    DWORD type = 0;
    DWORD count = 0;
    DWORD size = sizeof count;
    if (RegQueryValueExA(key.handle, kRefCountValue, nullptr, &type,
                         reinterpret_cast<BYTE*>(&count), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof count || count == 0)
        return KesCountLowered::Missing;
    // Example: a stored 3 becomes 2, is written back and gives Above; a stored 1 becomes 0 and
    // falls through to deleting the value.
    if (--count > 0) {
        RegSetValueExA(key.handle, kRefCountValue, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&count), sizeof count);
        return KesCountLowered::Above;
    }
    RegDeleteValueA(key.handle, kRefCountValue);
    // The key is closed and its handle cleared before DeleteMakerKeyIfEmpty opens the same key
    // again to inspect and delete it.
    RegCloseKey(key.handle);
    key.handle = nullptr;
    DeleteMakerKeyIfEmpty();
    return KesCountLowered::ToZero;
}
