// The uninstaller that all products share: copied over the installed one only
// when its version is higher.

#include <cstdint>
#include <cstring>
#include <memory>

#include "KesSetup.h"
#include "KesSetupInstallSteps.h"

namespace {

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
