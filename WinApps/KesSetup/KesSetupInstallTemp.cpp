// The temporary archive, and its removal on every way out.

#include "KesSetupInstallSteps.h"

namespace {

// Names lost to runs cleaning up before one is ours.
constexpr int kAttempts = 16;

}  // namespace

KesTempArchive::KesTempArchive() {
    char directory[1024] = {};
    const DWORD length = GetTempPathA(sizeof directory, directory);
    if (length == 0 || length >= sizeof directory)
        return;
    for (int attempt = 0; attempt < kAttempts && !bValid; ++attempt) {
        if (GetTempFileNameA(directory, "KST", 0, szPath) == 0)
            return;
        // The file is ours unless a run cleaning up took it for abandoned
        // before the claim; then it is gone or somebody else's by now.
        hClaim = KesClaimPath(szPath);
        bValid = hClaim != INVALID_HANDLE_VALUE;
    }
}

KesTempArchive::~KesTempArchive() {
    if (!bValid)
        return;
    DeleteFileA(szPath);
    CloseHandle(hClaim);
}
