// The uninstaller that all products share: staged under the temp path, copied
// over the installed one only when its version is higher, and counted.

#include <cstdint>
#include <cstring>
#include <memory>

#include "KesDebug.h"
#include "KesSetup.h"
#include "KesSetupInstallSteps.h"
#include "KesTempDirectory.h"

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

template <class Visit>
void ForEachEntry(const KesString& directory, Visit visit) {
    KesString pattern(directory);
    pattern.AppendPath("*.*");
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0)
            continue;
        KesString child(directory);
        child.AppendPath(found.cFileName);
        visit(child, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void RemoveTree(const KesString& directory) {
    ForEachEntry(directory, [](const KesString& child, bool isDirectory) {
        if (isDirectory) {
            RemoveTree(child);
        } else {
            SetFileAttributesA(child, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(child);
        }
    });
    RemoveDirectoryA(directory);
}

// An entry name with a path leaves subdirectories behind, which the temporary
// directory's own removal does not enter.
void RemoveSubdirectories(const KesString& directory) {
    ForEachEntry(directory, [](const KesString& child, bool isDirectory) {
        if (isDirectory)
            RemoveTree(child);
    });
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

KesStagingDirectory::KesStagingDirectory() : pDirectory(new KesTempDirectory) {
    const char* path = pDirectory->Create(nullptr);
    const DWORD attributes = path && *path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    bValid = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

KesStagingDirectory::~KesStagingDirectory() {
    if (bValid) {
        RemoveSubdirectories(KesString(GetPath()));
        pDirectory->Remove();
    }
    delete pDirectory;
}

const char* KesStagingDirectory::GetPath() const {
    return pDirectory->GetPath();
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
