// Deleting and copying files by name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "KesFolderIndex.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesMachinePaths.h"

using namespace kes::kernel32;

namespace {

// Records error as the last error and returns FALSE.
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Turns the errno of the last host call into a last error; ENOENT goes through MissingError with
// the given path.
BOOL FailWithErrno(const std::filesystem::path& host) {
    return Fail(errno == ENOENT ? MissingError(host) : ErrorFromErrno(errno));
}

// Copies from the current offset of from to its end in 64 KiB blocks, and the inner loop finishes
// short writes. It returns false with errno set, and a write of zero bytes is reported as ENOSPC.
bool CopyContent(int from, int to) {
    char block[65536];
    for (;;) {
        const ssize_t got = read(from, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, block + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                if (put == 0) {
                    errno = ENOSPC;
                }
                return false;
            }
            done += put;
        }
    }
}

// Writes the copy beside the target under a private name and gives it its final
// name in one step, so a failed copy never leaves a damaged target behind.
BOOL CopyThroughTemporary(int source, const struct stat& sourceStatus,
                          const std::filesystem::path& target, bool failIfExists) {
    // The temporary sits in the target's folder, so the final rename or link stays on one
    // filesystem. mkostemp fills in the XXXXXX and opens the file with O_CLOEXEC.
    std::string temporary = (target.parent_path() / ".kes-copy-XXXXXX").string();
    const int copy = mkostemp(temporary.data(), O_CLOEXEC);
    if (copy < 0) {
        return FailWithErrno(target);
    }
    // The copy gets the source's access and modification times and its permission bits.
    const struct timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
    bool written = CopyContent(source, copy) && futimens(copy, times) == 0 &&
                   fchmod(copy, sourceStatus.st_mode & 07777) == 0;
    // The errno of the first failure is saved, because close may change errno.
    const int savedErrno = errno;
    // A failing close also counts as a failed copy.
    written = close(copy) == 0 && written;
    if (written) {
        // link() refuses an existing name, which keeps failIfExists true even against a race.
        written = failIfExists ? link(temporary.c_str(), target.c_str()) == 0
                               : rename(temporary.c_str(), target.c_str()) == 0;
    } else {
        errno = savedErrno;
    }
    const int resultErrno = errno;
    // With failIfExists the target is a second link to the temporary, so the temporary name is
    // removed; after a successful rename it no longer exists.
    if (failIfExists || !written) {
        unlink(temporary.c_str());
    }
    if (!written) {
        // unlink may have changed errno, so the result's errno is restored.
        errno = resultErrno;
        return Fail(ErrorFromErrno(resultErrno));
    }
    NoteAdded(target);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

BOOL DeleteFileA(LPCSTR fileName) {
    const HostResolution resolved = ResolveHost(fileName);
    if (resolved.error != ERROR_SUCCESS) {
        return Fail(resolved.error);
    }
    if (resolved.readOnly) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    struct stat status {};
    // lstat makes a symbolic link itself the thing deleted, never its target; the read-only check
    // then applies only to regular files.
    if (lstat(resolved.host.c_str(), &status) != 0) {
        return FailWithErrno(resolved.host);
    }
    // The host lets root remove anything: the read-only mark is honoured here.
    if (S_ISDIR(status.st_mode) || (S_ISREG(status.st_mode) && IsReadOnly(status))) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (unlink(resolved.host.c_str()) != 0) {
        return FailWithErrno(resolved.host);
    }
    NoteRemoved(resolved.host);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// The source is read through one descriptor from its start. A missing target is created; an
// existing one is replaced only when failIfExists is false.
BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
    const HostResolution source = ResolveHost(existingFileName);
    if (source.error != ERROR_SUCCESS) {
        return Fail(source.error);
    }
    const HostResolution target = ResolveHost(newFileName);
    if (target.error != ERROR_SUCCESS) {
        return Fail(target.error);
    }
    if (target.readOnly) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    // O_NONBLOCK keeps the open from waiting on a pipe or device, which the type check below then
    // refuses.
    const int descriptor = open(source.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return FailWithErrno(source.host);
    }
    struct stat sourceStatus {};
    BOOL result = FALSE;
    struct stat targetStatus {};
    if (fstat(descriptor, &sourceStatus) != 0 || !S_ISREG(sourceStatus.st_mode)) {
        result = Fail(ERROR_ACCESS_DENIED);
    } else if (stat(target.host.c_str(), &targetStatus) == 0) {
        // The same device and inode mean the same file, even when reached by a link or another
        // name.
        if (targetStatus.st_dev == sourceStatus.st_dev &&
            targetStatus.st_ino == sourceStatus.st_ino) {
            result =
                Fail(ERROR_SHARING_VIOLATION);  // the source is open: it cannot be its own copy
        } else if (failIfExists) {
            result = Fail(ERROR_FILE_EXISTS);
        } else if (!S_ISREG(targetStatus.st_mode) || IsReadOnly(targetStatus)) {
            result = Fail(ERROR_ACCESS_DENIED);
        } else {
            result = CopyThroughTemporary(descriptor, sourceStatus, target.host, false);
        }
    } else if (errno != ENOENT) {
        result = FailWithErrno(target.host);
    } else if (MissingError(target.host) != ERROR_FILE_NOT_FOUND) {
        result = Fail(ERROR_PATH_NOT_FOUND);
    } else {
        result = CopyThroughTemporary(descriptor, sourceStatus, target.host, failIfExists);
    }
    // Every branch ends here, so the source descriptor is closed whatever the result.
    close(descriptor);
    return result;
}
