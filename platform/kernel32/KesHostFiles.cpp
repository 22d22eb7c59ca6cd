/*
 * Translates host stat results and errno values into Windows errors, attributes and FILETIMEs.
 * Stat calls prefer what a path resolution already saw and call fstatat only when that is unknown
 * or a link must be followed.
 */
#include "KesHostFiles.h"

#include <fcntl.h>

#include <cerrno>

#include "KesKernel32.h"

namespace kes::kernel32 {

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    default:
        // Every errno not listed, for example EACCES or EROFS, is reported as access denied.
        return ERROR_ACCESS_DENIED;
    }
}

DWORD MissingError(const std::filesystem::path& host) {
    std::error_code error;
    // Tells a missing file in an existing folder from a missing folder.
    return std::filesystem::is_directory(host.parent_path(), error) ? ERROR_FILE_NOT_FOUND
                                                                    : ERROR_PATH_NOT_FOUND;
}

bool IsReadOnly(const struct stat& status) {
    // Only the owner's write bit counts.
    return (status.st_mode & S_IWUSR) == 0;
}

bool StatHost(const std::filesystem::path& host, struct stat& status, DWORD& error) {
    if (host.empty()) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    const HostAt at = AtHost(host.native());
    if (fstatat(at.folder, at.path, &status, 0) == 0) {
        return true;
    }
    // errno is read right after fstatat, before any other call could change it.
    error = errno == ENOENT ? MissingError(host) : ErrorFromErrno(errno);
    return false;
}

bool StatResolved(const HostResolution& resolved, struct stat& status, DWORD& error) {
    if (resolved.error != ERROR_SUCCESS) {
        error = resolved.error;
        return false;
    }
    switch (resolved.entry.seen) {
    case HostEntry::Seen::Present:
        // The resolution's own record comes from an lstat, so a link still needs a stat that
        // follows it.
        if (!S_ISLNK(resolved.entry.own.st_mode)) {
            status = resolved.entry.own;
            return true;
        }
        break;
    case HostEntry::Seen::Missing:
        error = MissingError(resolved.host);
        return false;
    case HostEntry::Seen::Unknown:
        break;
    }
    return StatHost(resolved.host, status, error);
}

bool LinkStatResolved(const HostResolution& resolved, struct stat& own) {
    switch (resolved.entry.seen) {
    case HostEntry::Seen::Present:
        own = resolved.entry.own;
        return true;
    case HostEntry::Seen::Missing:
        errno = ENOENT;
        return false;
    case HostEntry::Seen::Unknown:
        break;
    }
    // An empty host path gives ENOENT rather than a stat of "".
    if (resolved.host.empty()) {
        errno = ENOENT;
        return false;
    }
    const HostAt at = AtHost(resolved.host);
    return fstatat(at.folder, at.path, &own, AT_SYMLINK_NOFOLLOW) == 0;
}

DWORD AttributesOf(const struct stat& status, bool link) {
    const DWORD own =
        S_ISDIR(status.st_mode)
            ? FILE_ATTRIBUTE_DIRECTORY
            : FILE_ATTRIBUTE_ARCHIVE | (IsReadOnly(status) ? FILE_ATTRIBUTE_READONLY : 0);
    return own | (link ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
}

FILETIME FileTimeOf(const struct timespec& time) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    // Example: the Unix epoch gives 11644473600 × 10000000 = 116444736000000000 ticks.
    const int64_t ticks = (static_cast<int64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000 +
                          time.tv_nsec / 100;
    // Times before 1601 become zero.
    const auto value = static_cast<uint64_t>(ticks < 0 ? 0 : ticks);
    return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

}  // namespace kes::kernel32
