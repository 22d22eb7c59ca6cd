// The uninstaller that all products share: copied over the installed one only
// when its version is higher, and counted.

#include <cstdint>
#include <cstring>
#include <memory>

#include "KesDebug.h"
#include "KesSetup.h"
#include "KesSetupInstallSteps.h"

namespace {

constexpr const char* kMakerKey = "SOFTWARE\\Quillmoor";
constexpr const char* kRefCountValue = "UninstRefCount";

// The file version of path, when it carries readable version information.
bool ReadFileVersion(const char* path, uint64_t& version) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return false;
    const auto block = std::make_unique<BYTE[]>(size);
    if (!GetFileVersionInfoA(path, handle, size, block.get()))
        return false;
    void* root = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.get(), "\\", &root, &length) || !root ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, root, sizeof fixed);
    version = (static_cast<uint64_t>(fixed.dwFileVersionMS) << 32) | fixed.dwFileVersionLS;
    return true;
}

}  // namespace

bool KesSetup::CopyIfNewer(const char* source, const char* target) {
    if (GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES) {
        uint64_t sourceVersion = 0;
        uint64_t targetVersion = 0;
        if (ReadFileVersion(source, sourceVersion) && ReadFileVersion(target, targetVersion) &&
            targetVersion >= sourceVersion)
            return false;
    }
    return CopyFileA(source, target, FALSE) != FALSE;
}

void KesRaiseSharedRefCount() {
    HKEY software = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS, &software) ==
        ERROR_SUCCESS) {
        HKEY maker = nullptr;
        DWORD disposition = 0;
        char noClass[] = "";
        if (RegCreateKeyExA(software, "Quillmoor", 0, noClass, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &maker, &disposition) == ERROR_SUCCESS)
            RegCloseKey(maker);
        RegCloseKey(software);
    }

    KES_DEBUG_LOG("Increment the ref-count\n");

    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    DWORD count = 1;
    DWORD stored = 0;
    DWORD size = sizeof stored;
    if (RegQueryValueExA(key, kRefCountValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&stored),
                         &size) == ERROR_SUCCESS)
        count = stored + 1;
    RegSetValueExA(key, kRefCountValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                   sizeof count);
    RegCloseKey(key);
}
