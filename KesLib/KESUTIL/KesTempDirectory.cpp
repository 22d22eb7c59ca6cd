#include "KesTempDirectory.h"

#include <cstring>

#include "KesKernel32.h"
#include "KesString.h"
#include "KesTrace.h"

namespace {

constexpr DWORD kTempPathBufferSize = 1024;
// Room that a temporary name adds to its folder: backslash, 3 + 4 characters, ".tmp".
constexpr DWORD kTempNameLength = 12;
// Names lost to other processes before one is ours.
constexpr int kAttempts = 16;

}  // namespace

KesTempDirectory::~KesTempDirectory() {
    EndClaim();
}

void KesTempDirectory::EndClaim() {
    if (hClaim != INVALID_HANDLE_VALUE)
        CloseHandle(hClaim);
    hClaim = INVALID_HANDLE_VALUE;
}

char* KesTempDirectory::Create(const char* prefix) {
    EndClaim();
    path[0] = '\0';
    char tempPath[kTempPathBufferSize] = {};
    const DWORD tempPathLength = GetTempPathA(kTempPathBufferSize, tempPath);
    // The name must fit the path buffer, whatever the platform would accept.
    if (tempPathLength == 0 || tempPathLength + kTempNameLength >= MAX_PATH) {
        KES_TRACE("KesTempDirectory: Could not create dir %s\n", tempPath);
        return path;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (GetTempFileNameA(tempPath, prefix ? prefix : "KST", 0, path) == 0) {
            path[0] = '\0';
            KES_TRACE("KesTempDirectory: Could not create dir %s\n", tempPath);
            return path;
        }
        DeleteFileA(path);
        if (!CreateDirectoryA(path, nullptr)) {
            // Another process took the name between the delete and the make.
            if (GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            KES_TRACE("KesTempDirectory: Could not create dir %s\n", path);
            return path;
        }
        // A run cleaning up may have taken the new directory for abandoned
        // before the claim: then it is gone, or made anew by somebody else.
        hClaim = KesClaimPath(path);
        if (hClaim != INVALID_HANDLE_VALUE)
            return path;
    }
    KES_TRACE("KesTempDirectory: Could not create dir %s\n", path);
    path[0] = '\0';  // none of the names tried is ours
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
    // Whatever stayed behind is left for a later run to remove.
    EndClaim();
}
