// The run-time library's file calls on Windows paths.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <string>

#include "KesCrt.h"
#include "KesFolderIndex.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesMachinePaths.h"

using namespace kes::kernel32;

namespace {

// Sets errno and returns the -1 that every run-time call here uses to report failure.
int FailWith(int error) {
    errno = error;
    return -1;
}

// Maps a Windows last-error code to the errno a C caller expects; any code not listed, such as
// ERROR_ACCESS_DENIED, becomes EACCES.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DISK_FULL:
        return ENOSPC;
    default:
        return EACCES;
    }
}

}  // namespace

namespace crt {

// A null info gives EINVAL and a path that does not resolve gives ENOENT; when the host stat
// fails, the errno it set is kept.
int Stat(const char* path, StatInfo* info) {
    const HostResolution resolved = ResolveHost(path);
    struct stat status {};
    if (info == nullptr || resolved.error != ERROR_SUCCESS) {
        return FailWith(info == nullptr ? EINVAL : ENOENT);
    }
    if (stat(resolved.host.c_str(), &status) != 0) {
        return -1;
    }
    // Sizes above INT32_MAX are clamped rather than wrapped, so a 5 GB file reports 2147483647
    // instead of a negative size.
    info->size = status.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(status.st_size);
    const auto seconds = status.st_mtim.tv_sec;
    // Times outside the signed 32-bit range clamp to its ends instead of wrapping.
    info->mtime = seconds > INT32_MAX   ? INT32_MAX
                  : seconds < INT32_MIN ? INT32_MIN
                                        : static_cast<int32_t>(seconds);
    info->directory = S_ISDIR(status.st_mode);
    // A directory never reports read-only here.
    info->readOnly = !info->directory && IsReadOnly(status);
    return 0;
}

int MakeDirectory(const char* path) {
    // Goes through the Windows call so that drive checks and folder recording happen in one place,
    // then turns its last error into errno.
    return CreateDirectoryA(path, nullptr) ? 0 : FailWith(ErrnoOf(GetLastError()));
}

int ChangeDirectory(const char* path) {
    return SetCurrentDirectoryA(path) ? 0 : FailWith(ErrnoOf(GetLastError()));
}

FILE* OpenFile(const char* path, const char* mode) {
    const HostResolution resolved = ResolveHost(path);
    if (mode == nullptr || resolved.error != ERROR_SUCCESS) {
        errno = mode == nullptr ? EINVAL : ENOENT;
        return nullptr;
    }
    // The host has no text mode; the descriptor is not inherited by programs we start.
    std::string hostMode;
    for (const char* p = mode; *p != '\0'; ++p) {
        if (*p != 't') {
            hostMode += *p;
        }
    }
    hostMode += 'e';
    // Any of w, a or + means the stream may write: "r+" and "ab" count, "rb" does not.
    const bool writes = hostMode.find_first_of("wa+") != std::string::npos;
    if (writes && resolved.readOnly) {
        errno = EACCES;
        return nullptr;
    }
    struct stat status {};
    // Whether the file was already there decides both the refusals below and whether the open
    // records a new file.
    const bool existed = stat(resolved.host.c_str(), &status) == 0;
    if (existed && (S_ISDIR(status.st_mode) || (writes && IsReadOnly(status)))) {
        errno = EACCES;  // root could write it on the host; Windows would refuse
        return nullptr;
    }
    FILE* file = std::fopen(resolved.host.c_str(), hostMode.c_str());
    if (file != nullptr && !existed) {
        // Only a file that this open created is recorded.
        NoteAdded(resolved.host);
    }
    return file;
}

}  // namespace crt
