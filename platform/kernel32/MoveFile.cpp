// Renaming files. The host rename replaces a target in one step and never
// follows a link planted at the target name: the link itself is replaced.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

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

int Rename(const std::string& from, const std::string& to) {
    const HostAt source = AtHost(from);
    const HostAt target = AtHost(to);
    return renameat(source.folder, source.path, target.folder, target.path);
}

}  // namespace

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
    if (existingFileName == nullptr || newFileName == nullptr ||
        (flags & ~MOVEFILE_REPLACE_EXISTING) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    const HostResolution spelled = ResolveHost(existingFileName, Lookup::AsSpelled);
    if (spelled.error != ERROR_SUCCESS)
        return Fail(spelled.error);
    // Most moves go to a new name, from a source named as it is spelled on
    // the host (a file just written): then the move itself is the only look.
    const HostResolution target = ResolveHost(newFileName, Lookup::New);
    if (target.error != ERROR_SUCCESS)
        return Fail(target.error);
    if (spelled.readOnly || target.readOnly)
        return Fail(ERROR_ACCESS_DENIED);
    if (target.entry.seen == HostEntry::Seen::Missing && !spelled.host.empty() &&
        Rename(spelled.host, target.host) == 0) {
        NoteRenamed(spelled.host, target.host);
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }

    const HostResolution source = ResolveHost(existingFileName);
    if (source.error != ERROR_SUCCESS)
        return Fail(source.error);
    struct stat sourceStatus {};
    if (!LinkStatResolved(source, sourceStatus))
        return Fail(errno == ENOENT ? MissingError(source.host) : ErrorFromErrno(errno));

    struct stat targetStatus {};
    if (LinkStatResolved(target, targetStatus)) {
        if (source.host == target.host) {
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0)
            return Fail(ERROR_ALREADY_EXISTS);
        // The read-only mark is checked here: the host lets root replace anything.
        if (S_ISDIR(targetStatus.st_mode) || S_ISDIR(sourceStatus.st_mode) ||
            (S_ISREG(targetStatus.st_mode) && IsReadOnly(targetStatus)))
            return Fail(ERROR_ACCESS_DENIED);
    } else if (errno != ENOENT) {
        return Fail(ErrorFromErrno(errno));
    }

    if (Rename(source.host, target.host) != 0) {
        if (errno == EXDEV)
            return Fail(ERROR_NOT_SAME_DEVICE);
        return Fail(errno == ENOENT ? MissingError(target.host) : ErrorFromErrno(errno));
    }
    NoteRenamed(source.host, target.host);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
