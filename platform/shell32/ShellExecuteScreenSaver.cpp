// The Display control panel's InstallScreenSaver entry: it makes the named
// screensaver the current one, where Windows keeps that setting.
#include <string>

#include "KesAdvapi32.h"
#include "KesKernel32.h"
#include "KesShell32.h"
#include "ShellExecuteTargets.h"

namespace {

// A directory with the name does not count, so the search moves on past it.
bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A length of 0 means failure, and MAX_PATH or more means the folder did not fit. Either gives an
// empty string, which makes Find skip that folder.
std::string InFolder(UINT (*folderOf)(LPSTR, UINT), const std::string& name) {
    char folder[MAX_PATH] = "";
    const UINT length = folderOf(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::string path = folder;
    if (path.back() != '\\')
        path += '\\';
    return path + name;
}

// Swaps GetCurrentDirectoryA's argument order so it fits the same pointer type as
// GetWindowsDirectoryA and GetSystemDirectoryA.
UINT CurrentFolder(LPSTR buffer, UINT size) {
    return GetCurrentDirectoryA(size, buffer);
}

// The first existing file: the name as it is when it has a folder part,
// otherwise the current, Windows and System directories in that order.
std::string Find(const std::string& name) {
    // Any slash, backslash or colon makes the name a path that is checked only as given, never
    // searched for.
    if (name.find_first_of("\\/:") != std::string::npos)
        return IsFile(name) ? name : std::string();
    for (auto folderOf : {CurrentFolder, GetWindowsDirectoryA, GetSystemDirectoryA}) {
        const std::string candidate = InFolder(folderOf, name);
        if (!candidate.empty() && IsFile(candidate))
            return candidate;
    }
    return {};
}

bool SetText(HKEY key, const char* valueName, const std::string& text) {
    return RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

INT_PTR KesInstallScreenSaver(const char* name) {
    // An empty name is not searched for and fails as not found.
    const std::string found = *name ? Find(name) : std::string();
    if (found.empty())
        return SE_ERR_FNF;
    char shortPath[MAX_PATH] = "";
    // The 8.3 short form is what gets recorded. A result of MAX_PATH or more means the buffer was
    // too small.
    const DWORD length = GetShortPathNameA(found.c_str(), shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return SE_ERR_FNF;

    HKEY desktop = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &desktop,
                        nullptr) != ERROR_SUCCESS)
        return SE_ERR_ACCESSDENIED;
    // Because of &&, ScreenSaveActive is written only after SCRNSAVE.EXE was stored. The key is
    // closed whatever the outcome.
    const bool written =
        SetText(desktop, "SCRNSAVE.EXE", shortPath) && SetText(desktop, "ScreenSaveActive", "1");
    RegCloseKey(desktop);
    // 33 is the smallest value ShellExecuteA callers read as success.
    return written ? 33 : SE_ERR_ACCESSDENIED;
}
