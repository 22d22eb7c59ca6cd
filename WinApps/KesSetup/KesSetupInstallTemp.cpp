// The temporary archive's name, and its removal on every way out.

#include "KesSetupInstallSteps.h"

KesTempArchive::KesTempArchive() {
    char directory[1024] = {};
    const DWORD length = GetTempPathA(sizeof directory, directory);
    if (length == 0 || length >= sizeof directory)
        return;
    if (GetTempFileNameA(directory, "KST", 0, szPath) == 0)
        return;
    // Only the unique name is wanted; the archive is written afresh.
    DeleteFileA(szPath);
    bValid = true;
}

KesTempArchive::~KesTempArchive() {
    if (bValid)
        DeleteFileA(szPath);
}
