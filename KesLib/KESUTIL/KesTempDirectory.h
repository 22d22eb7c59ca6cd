// A new, empty, uniquely named directory under the temporary path, used as a
// staging area and removed afterwards. Failures are only traced.
#pragma once

#include "KesWin32Types.h"

class KesTempDirectory {
public:
    KesTempDirectory() = default;
    // Ends the claim; the directory itself stays as it is.
    ~KesTempDirectory();
    KesTempDirectory(const KesTempDirectory&) = delete;
    KesTempDirectory& operator=(const KesTempDirectory&) = delete;

    // Makes the directory (named like a temporary file: the first three
    // characters of prefix, "KST" when null, a hexadecimal number and ".tmp")
    // and returns its path. The path is empty when no name could be made.
    // The directory is claimed while the object holds it, so that a later
    // run removes it only once this process has gone.
    char* Create(const char* prefix);
    // Deletes the files directly inside the directory, makes "C:\" the current
    // directory and removes the directory. Subdirectories and files that
    // cannot be deleted stay, and so does the directory then.
    void Remove();

    const char* GetPath() const { return path; }

private:
    void EndClaim();

    char path[MAX_PATH] = {};
    HANDLE hClaim = INVALID_HANDLE_VALUE;
};
