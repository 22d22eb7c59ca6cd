#include "KesTempDirectory.h"

#include <cstring>

#include "KesKernel32.h"
#include "KesString.h"
#include "KesTrace.h"

namespace {

constexpr DWORD kTempPathBufferSize = 1024;
// Room that a temporary name adds to its folder: backslash, 3 + 4 characters, ".tmp".
constexpr DWORD kTempNameLength = 12;

}  // namespace

char* KesTempDirectory::Create(const char* prefix) {
    path[0] = '\0';
    char tempPath[kTempPathBufferSize] = {};
    const DWORD tempPathLength = GetTempPathA(kTempPathBufferSize, tempPath);
    // The name must fit the path buffer, whatever the platform would accept.
    if (tempPathLength == 0 || tempPathLength + kTempNameLength >= MAX_PATH) {
        KES_TRACE("KesTempDirectory: Could not create dir %s\n", tempPath);
        return path;
    }
    if (GetTempFileNameA(tempPath, prefix ? prefix : "KST", 0, path) == 0) {
        path[0] = '\0';
        KES_TRACE("KesTempDirectory: Could not create dir %s\n", tempPath);
        return path;
    }
    DeleteFileA(path);
    if (!CreateDirectoryA(path, nullptr)) {
        KES_TRACE("KesTempDirectory: Could not create dir %s\n", path);
    }
    return path;
}

void KesTempDirectory::Remove() {
    if (path[0] == '\0') {
        return;  // never made: there is nothing of ours to remove
    }
    KesString pattern(path);
    pattern += "\\*.*";
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA(pattern, &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Subdirectories (and "." and "..") are not entered.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                continue;
            }
            KesString file(path);
            file.AppendPath(entry.cFileName);
            if (!DeleteFileA(file)) {
                KES_TRACE("KesTempDirectory: Could not delete file %s\n",
                          static_cast<const char*>(file));
            }
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    // Extraction may have left the process inside this directory.
    SetCurrentDirectoryA("C:\\");
    if (!RemoveDirectoryA(path)) {
        KES_TRACE("KesTempDirectory: Could not remove dir %s\n", path);
    }
}
