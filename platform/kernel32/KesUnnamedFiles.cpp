// Files made without a name and named once whole. Until it is named such a
// file is in no folder: no other process sees it, and when the process ends
// first the host frees it, so nothing half-written is ever left behind.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>

#include "KesFileObject.h"
#include "KesFolderIndex.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesMachinePaths.h"
#include "KesUnnamedFilesTesting.h"

using namespace kes::kernel32;

namespace {

std::atomic<bool> gAllowed{true};

template <typename Result>
Result Fail(DWORD error, Result result) {
    SetLastError(error);
    return result;
}

// The name is given through the descriptor's entry in /proc, which any
// process may link from (linking the descriptor itself needs privileges).
bool CanName() {
    static const bool procFds = access("/proc/self/fd", X_OK) == 0;
    return procFds && gAllowed.load(std::memory_order_relaxed);
}

int OpenUnnamed(const std::string& host) {
    const HostAt at = AtHost(host);
    return openat(at.folder, at.path, O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
}

bool Unsupported(int error) {
    // Kernels and file systems without unnamed files answer one of these.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

HANDLE KesCreateUnnamedFile(LPCSTR folder) {
    if (!CanName()) {
        return Fail(ERROR_NOT_SUPPORTED, INVALID_HANDLE_VALUE);
    }
    // Usually the folder is there as spelled, just made or looked at.
    HostResolution resolved = ResolveHost(folder, Lookup::AsSpelled);
    if (resolved.error != ERROR_SUCCESS) {
        return Fail(resolved.error, INVALID_HANDLE_VALUE);
    }
    int descriptor = resolved.readOnly ? -1 : OpenUnnamed(resolved.host);
    if (descriptor < 0 && !resolved.readOnly && errno == ENOENT) {
        resolved = ResolveHost(folder);
        if (resolved.error != ERROR_SUCCESS) {
            return Fail(resolved.error, INVALID_HANDLE_VALUE);
        }
        descriptor = resolved.readOnly ? -1 : OpenUnnamed(resolved.host);
    }
    if (resolved.readOnly) {
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    }
    if (descriptor < 0) {
        const int error = errno;
        if (Unsupported(error)) {
            return Fail(ERROR_NOT_SUPPORTED, INVALID_HANDLE_VALUE);
        }
        return Fail(error == ENOENT || error == ENOTDIR || error == ELOOP ? ERROR_PATH_NOT_FOUND
                                                                          : ErrorFromErrno(error),
                    INVALID_HANDLE_VALUE);
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(std::make_shared<FileObject>(descriptor, false, true, 0));
}

BOOL KesNameUnnamedFile(HANDLE file, LPCSTR fileName) {
    const auto object = FindHandleOf<FileObject>(file);
    if (!object) {
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    }
    const HostResolution target = ResolveHost(fileName, Lookup::New);
    if (target.error != ERROR_SUCCESS) {
        return Fail(target.error, FALSE);
    }
    if (target.readOnly) {
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    }
    if (target.entry.seen == HostEntry::Seen::Present) {
        return Fail(ERROR_ALREADY_EXISTS, FALSE);
    }
    char source[40] = "/proc/self/fd/";
    constexpr size_t kPrefix = sizeof "/proc/self/fd/" - 1;
    *std::to_chars(source + kPrefix, source + sizeof source - 1, object->descriptor).ptr = '\0';
    const HostAt at = AtHost(target.host);
    if (linkat(AT_FDCWD, source, at.folder, at.path, AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            return Fail(ERROR_ALREADY_EXISTS, FALSE);
        }
        return Fail(error == ENOENT ? MissingError(target.host) : ErrorFromErrno(error), FALSE);
    }
    NoteAdded(target.host);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void KesAllowUnnamedFiles(bool allowed) {
    gAllowed.store(allowed, std::memory_order_relaxed);
}
