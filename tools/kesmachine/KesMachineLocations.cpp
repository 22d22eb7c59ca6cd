/*
 * Gives Windows paths one canonical spelling by sending them to the host and back, and derives
 * folders from it. It names the Windows, System, temporary and program-files folders, which an
 * uninstall must never remove. Every comparison works on canonical paths with letter case ignored.
 */
#include "KesMachineLocations.h"

#include <cctype>

#include "KesAnsiText.h"
#include "KesMachine.h"
#include "KesMachineKeys.h"
#include "KesWindows.h"

namespace {

bool IsFullDrivePath(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string FolderOf(UINT (*folderOf)(LPSTR, UINT)) {
    char folder[MAX_PATH] = "";
    const UINT length = folderOf(folder, MAX_PATH);
    // 0 means the call failed and MAX_PATH or more means the buffer was too small; either gives an
    // empty string, which KesKeptFolders then drops.
    return length == 0 || length >= MAX_PATH ? std::string() : KesCanonicalPath(folder);
}

UINT TempFolder(LPSTR buffer, UINT size) {
    return GetTempPathA(size, buffer);
}

}  // namespace

std::string KesCanonicalPath(const std::string& path) {
    if (!IsFullDrivePath(path))
        return {};
    const std::filesystem::path host = kes::machine::ToHost(path);
    // A path whose drive has no host folder maps to an empty host path and so to an empty result.
    return host.empty() ? std::string() : kes::machine::ToWindows(host);
}

std::string KesParentFolder(const std::string& canonical) {
    const size_t separator = canonical.find_last_of('\\');
    if (canonical.size() <= 3 || separator == std::string::npos)
        return {};
    // "C:\Games\Saver" gives "C:\Games"; "C:\Games" has its separator at index 2, so the root
    // "C:\" is kept whole; "C:\" itself, with size 3, gives empty.
    return canonical.substr(0, separator < 3 ? 3 : separator);
}

bool KesSamePath(const std::string& a, const std::string& b) {
    // An empty a never matches, so a failed canonical path never counts as the same entry.
    return !a.empty() && kes::kernel32::UpperAnsi(a) == kes::kernel32::UpperAnsi(b);
}

std::string KesWindowsFolder() {
    return FolderOf(GetWindowsDirectoryA);
}

std::vector<std::string> KesKeptFolders() {
    std::vector<std::string> kept = {KesWindowsFolder(), FolderOf(GetSystemDirectoryA),
                                     FolderOf(TempFolder), KesCanonicalPath("C:\\Program Files")};
    KesOpenKey key;
    std::string programFiles;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_READ, &key.handle) == ERROR_SUCCESS &&
        KesReadTextValue(key.handle, "ProgramFilesDir", programFiles))
        kept.push_back(KesCanonicalPath(programFiles));
    // Folders that could not be found are dropped, so an empty string never matches a folder
    // later.
    std::erase(kept, std::string());
    return kept;
}
