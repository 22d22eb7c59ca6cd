/*
 * Finds what killed runs left behind and deletes it. Each pattern is first listed into a vector,
 * so nothing is removed while a directory search is open. Each listed entry is then claimed with
 * KesClaimPath and skipped when the claim fails; otherwise it is removed and the claim is closed
 * only after the removal. Folder trees are emptied depth-first through the mutual recursion of
 * RemoveEntry and KesRemoveFolderTree, and each folder is removed once its contents are gone.
 */
#include "KesTempCleanup.h"

#include <cstring>
#include <string>
#include <vector>

#include "KesKernel32.h"
#include "KesString.h"

namespace {

struct Entry {
    KesString path;
    bool folder;
};

// The entries of folder that match pattern, "." and ".." aside.
std::vector<Entry> EntriesOf(const char* folder, const char* pattern) {
    std::vector<Entry> entries;
    KesString search(folder);
    search.AppendPath(pattern);
    WIN32_FIND_DATAA found{};
    // The search text is "folder\pattern", built by AppendPath; a folder that cannot be searched
    // yields an empty list.
    const HANDLE handle = FindFirstFileA(search, &found);
    if (handle == INVALID_HANDLE_VALUE)
        return entries;
    do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0)
            continue;
        KesString path(folder);
        path.AppendPath(found.cFileName);
        // A link to a folder is removed as the link it is.
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        // Each entry carries its full path, so removal needs no further search state.
        entries.push_back({path, isFolder});
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    return entries;
}

void RemoveEntry(const Entry& entry) {
    if (entry.folder) {
        KesRemoveFolderTree(entry.path);
        return;
    }
    // A read-only file fails the first delete; clearing its attributes lets the second attempt
    // succeed. Failures there are ignored.
    if (!DeleteFileA(entry.path)) {
        SetFileAttributesA(entry.path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(entry.path);
    }
}

void RemoveAbandoned(const char* folder, std::initializer_list<const char*> patterns,
                     bool withFolders) {
    for (const char* pattern : patterns) {
        for (const Entry& entry : EntriesOf(folder, pattern)) {
            // In a folder that files are written to, matching folders are passed over.
            if (entry.folder && !withFolders)
                continue;
            // Claimed by a live run, or gone already: not ours to remove.
            const HANDLE claim = KesClaimPath(entry.path);
            if (claim == INVALID_HANDLE_VALUE)
                continue;
            RemoveEntry(entry);
            CloseHandle(claim);
        }
    }
}

}  // namespace

void KesRemoveFolderTree(const char* folder) {
    for (const Entry& entry : EntriesOf(folder, "*.*"))
        RemoveEntry(entry);
    // Runs after every entry has been handled; if something could not be removed the folder stays
    // and the failure is ignored.
    RemoveDirectoryA(folder);
}

void KesRemoveAbandonedTemporaries(std::initializer_list<const char*> patterns) {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    // A zero result means failure, and a result at least the buffer size means the path did not
    // fit; either way nothing is removed.
    if (length == 0 || length >= sizeof temp)
        return;
    RemoveAbandoned(temp, patterns, true);
}

void KesRemoveAbandonedIn(const char* folder, std::initializer_list<const char*> patterns) {
    RemoveAbandoned(folder, patterns, false);
}
