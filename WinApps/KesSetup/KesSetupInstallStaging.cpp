// The staging directory of a file copied on by version, removed with whatever
// the extraction left in it.

#include <cstring>

#include "KesSetupInstallSteps.h"
#include "KesTempCleanup.h"
#include "KesTempDirectory.h"

namespace {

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

// An entry name with a path leaves subdirectories behind, which the temporary
// directory's own removal does not enter.
void RemoveSubdirectories(const KesString& directory) {
    ForEachEntry(directory, [](const KesString& child, bool isDirectory) {
        if (isDirectory)
            KesRemoveFolderTree(child);
    });
}

}  // namespace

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
