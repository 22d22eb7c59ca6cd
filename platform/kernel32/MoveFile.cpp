// Renaming files. The host rename replaces a target in one step and never
// follows a link planted at the target name: the link itself is replaced.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "KesFolderIndex.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesMachinePaths.h"

using namespace kes::kernel32;

namespace {

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
    if (existingFileName == nullptr || newFileName == nullptr || (flags & ~MOVEFILE_REPLACE_EXISTING) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    const HostResolution source = ResolveHost(existingFileName);
    if (source.error != ERROR_SUCCESS) return Fail(source.error);
    // Most moves go to a new name.
    const HostResolution target = ResolveHost(newFileName, true);
    if (target.error != ERROR_SUCCESS) return Fail(target.error);

    struct stat sourceStatus {};
    if (!LinkStatResolved(source, sourceStatus))
        return Fail(errno == ENOENT ? MissingError(source.host) : ErrorFromErrno(errno));

    struct stat targetStatus {};
    if (LinkStatResolved(target, targetStatus)) {
        if (source.host == target.host) {
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) return Fail(ERROR_ALREADY_EXISTS);
        // The read-only mark is checked here: the host lets root replace anything.
        if (S_ISDIR(targetStatus.st_mode) || S_ISDIR(sourceStatus.st_mode) ||
            (S_ISREG(targetStatus.st_mode) && IsReadOnly(targetStatus)))
            return Fail(ERROR_ACCESS_DENIED);
    } else if (errno != ENOENT) {
        return Fail(ErrorFromErrno(errno));
    }

    if (std::rename(source.host.c_str(), target.host.c_str()) != 0) {
        if (errno == EXDEV) return Fail(ERROR_NOT_SAME_DEVICE);
        return Fail(errno == ENOENT ? MissingError(target.host) : ErrorFromErrno(errno));
    }
    NoteRenamed(source.host, target.host);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
