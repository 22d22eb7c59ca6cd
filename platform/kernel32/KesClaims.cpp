// Claims: a file or folder marked as in use by a process, with an flock()
// that every process of the machine sees and that the host drops when the
// holder ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "KesFileObject.h"
#include "KesHandleTable.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesMachinePaths.h"

using namespace kes::kernel32;

namespace {

class ClaimObject final : public KernelObject {
public:
    explicit ClaimObject(int hostDescriptor) : descriptor(hostDescriptor) {}
    ~ClaimObject() override { close(descriptor); }
    ClaimObject(const ClaimObject&) = delete;
    ClaimObject& operator=(const ClaimObject&) = delete;

    const int descriptor;
};

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Locks the descriptor for good; closes it when that cannot be done.
HANDLE Claim(int descriptor) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(descriptor);
        return Fail(error == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorFromErrno(error));
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(std::make_shared<ClaimObject>(descriptor));
}

}  // namespace

HANDLE KesClaimPath(LPCSTR path) {
    const HostResolution resolved = ResolveHost(path);
    if (resolved.error != ERROR_SUCCESS) {
        return Fail(resolved.error);
    }
    const int descriptor =
        open(resolved.host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        return Fail(errno == ENOENT ? MissingError(resolved.host) : ErrorFromErrno(errno));
    }
    struct stat opened {};
    if (fstat(descriptor, &opened) != 0 || !(S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode))) {
        close(descriptor);
        return Fail(ERROR_ACCESS_DENIED);
    }
    const HANDLE claim = Claim(descriptor);
    if (claim == INVALID_HANDLE_VALUE) {
        return claim;
    }
    // Removed, or removed and made anew, between the open and the lock: what
    // was claimed is no longer what the path names.
    struct stat named {};
    if (lstat(resolved.host.c_str(), &named) != 0 || !SameEntry(named, opened)) {
        CloseHandle(claim);
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    SetLastError(ERROR_SUCCESS);
    return claim;
}

HANDLE KesClaimOpenFile(HANDLE file) {
    const auto object = FindHandleOf<FileObject>(file);
    if (!object) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    // A descriptor of its own on the same open file: the claim outlives the handle.
    const int descriptor = fcntl(object->descriptor, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
        return Fail(ErrorFromErrno(errno));
    }
    const HANDLE claim = Claim(descriptor);
    if (claim == INVALID_HANDLE_VALUE) {
        return claim;
    }
    // A run cleaning up may have claimed and removed the new file before this
    // lock: then it is named no more, and the claim is of no use.
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || status.st_nlink == 0) {
        CloseHandle(claim);
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    SetLastError(ERROR_SUCCESS);
    return claim;
}
