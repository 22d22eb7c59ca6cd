// The pieces of the installation that do not need the whole setup object: the
// temporary archive, the search for further disks and the staging directory of
// the shared uninstaller.
#pragma once

#include "KesString.h"
#include "KesWindows.h"

class KesTempDirectory;

// The temporary archive under the machine's temp path: the new, empty file
// that the name call made, claimed for this process (so that no other run
// takes it for abandoned) and deleted when the object goes, on every way out
// of the installation, exceptions included.
class KesTempArchive {
public:
    KesTempArchive();
    ~KesTempArchive();
    KesTempArchive(const KesTempArchive&) = delete;
    KesTempArchive& operator=(const KesTempArchive&) = delete;

    // False when the system gave no temporary name.
    bool IsValid() const { return bValid; }
    const char* GetPath() const { return szPath; }

private:
    char szPath[MAX_PATH] = {};
    bool bValid = false;
    HANDLE hClaim = INVALID_HANDLE_VALUE;
};

// Finds "disk<n>.dat" where KesFindDiskNearby looks, else by asking with the
// insert-disk dialog owned by owner. False when the user gives up.
bool KesFindDiskFile(HWND owner, const char* packagePath, int disk, KesString& path);

// A staging directory under the temp path for a file that is copied on by
// version; it is removed, with whatever the extraction left in it, when the
// object goes.
class KesStagingDirectory {
public:
    KesStagingDirectory();
    ~KesStagingDirectory();
    KesStagingDirectory(const KesStagingDirectory&) = delete;
    KesStagingDirectory& operator=(const KesStagingDirectory&) = delete;

    // False when no directory could be made.
    bool IsValid() const { return bValid; }
    const char* GetPath() const;

private:
    KesTempDirectory* pDirectory;
    bool bValid = false;
};
