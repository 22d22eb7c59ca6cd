// Opening, reading, writing and positioning files through handles.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "KesFileObject.h"
#include "KesFolderIndex.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesMachinePaths.h"

using namespace kes::kernel32;

namespace kes::kernel32 {

// The descriptor closes together with the object, so it stays open as long as any shared reference
// to the handle's object remains.
FileObject::~FileObject() {
    close(descriptor);
}

}  // namespace kes::kernel32

namespace {

// A failed creation returns INVALID_HANDLE_VALUE rather than FALSE, after setting the last error.
HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// A trailing slash or backslash means the caller named a folder.
bool EndsWithSeparator(std::string_view name) {
    return !name.empty() && (name.back() == '\\' || name.back() == '/');
}

// Relies on the five dispositions, CREATE_NEW through TRUNCATE_EXISTING, being consecutive values.
bool IsKnownDisposition(DWORD disposition) {
    return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING;
}

int HostOpenFlags(DWORD access, DWORD disposition) {
    const bool read = (access & GENERIC_READ) != 0;
    const bool write = (access & GENERIC_WRITE) != 0;
    // Truncation needs a writable descriptor even when the handle only reads.
    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // A new file made exclusively is a regular file: nothing can block its open.
    int flags = O_CLOEXEC | (disposition == CREATE_NEW ? 0 : O_NONBLOCK);
    // For example, GENERIC_READ with CREATE_ALWAYS gives O_RDWR, GENERIC_WRITE alone gives
    // O_WRONLY, and no access with OPEN_EXISTING gives O_RDONLY.
    flags |= (read && write) || (read && truncates) ? O_RDWR
             : (write || truncates)                 ? O_WRONLY
                                                    : O_RDONLY;
    // CREATE_NEW uses O_EXCL, so the host refuses a name that appeared after the checks.
    // OPEN_EXISTING adds nothing.
    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        break;
    }
    return flags;
}

}  // namespace

// Checks the arguments, resolves the name, and learns whether the file exists. It then applies the
// disposition's rules, opens on the host, checks what was opened and wraps the descriptor in a
// FileObject.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
    // TRUNCATE_EXISTING is accepted only together with GENERIC_WRITE.
    if (!IsKnownDisposition(creationDisposition) ||
        (creationDisposition == TRUNCATE_EXISTING && (desiredAccess & GENERIC_WRITE) == 0)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const HostResolution resolved =
        ResolveHost(fileName, creationDisposition == CREATE_NEW ? Lookup::New : Lookup::Existing);
    if (resolved.error != ERROR_SUCCESS) {
        return Fail(resolved.error);
    }

    struct stat status {};
    DWORD error = ERROR_SUCCESS;
    const bool creates = creationDisposition == CREATE_NEW ||
                         creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    // A new name that the resolution saw missing: whether its folder is there,
    // the open tells.
    const bool existed =
        resolved.entry.seen == HostEntry::Seen::Missing && creates && !EndsWithSeparator(fileName)
            ? false
            : StatResolved(resolved, status, error);
    if (!existed) {
        // A missing name that ends in a separator is reported as an invalid name rather than a
        // missing file.
        if (error == ERROR_FILE_NOT_FOUND && EndsWithSeparator(fileName)) {
            return Fail(ERROR_INVALID_NAME);
        }
        // A missing file is accepted only when the disposition creates one; any other stat error
        // fails here.
        if (error != ERROR_SUCCESS &&
            (error != ERROR_FILE_NOT_FOUND || creationDisposition == OPEN_EXISTING ||
             creationDisposition == TRUNCATE_EXISTING)) {
            return Fail(error);
        }
        if (resolved.readOnly) {
            return Fail(ERROR_ACCESS_DENIED);  // nothing is made on a drive that takes no writes
        }
    } else {
        // Directories cannot be opened as files.
        if (S_ISDIR(status.st_mode)) {
            return Fail(ERROR_ACCESS_DENIED);
        }
        if (EndsWithSeparator(fileName)) {
            return Fail(ERROR_INVALID_NAME);  // "file.txt" names a folder that is not there
        }
        if (creationDisposition == CREATE_NEW) {
            return Fail(ERROR_FILE_EXISTS);
        }
        // CREATE_ALWAYS and TRUNCATE_EXISTING count as changes even for a handle that only reads.
        // The file's read-only mark and the drive's are both honoured.
        const bool changesContent = (desiredAccess & GENERIC_WRITE) != 0 ||
                                    creationDisposition == CREATE_ALWAYS ||
                                    creationDisposition == TRUNCATE_EXISTING;
        if (changesContent && (IsReadOnly(status) || resolved.readOnly)) {
            return Fail(ERROR_ACCESS_DENIED);
        }
    }

    const int openFlags = HostOpenFlags(desiredAccess, creationDisposition);
    const HostAt at = AtHost(resolved.host);
    // Opens relative to the folder descriptor that AtHost gives. The 0666 mode of a new file is
    // narrowed by the umask.
    const int descriptor = openat(at.folder, at.path, openFlags, 0666);
    if (descriptor < 0) {
        // ENOENT goes through MissingError with the host path; every other errno goes through
        // ErrorFromErrno.
        return Fail(errno == ENOENT ? MissingError(resolved.host) : ErrorFromErrno(errno));
    }
    if (!existed) {
        // Only a file that this open created is recorded.
        NoteAdded(resolved.host);
    }
    // The read-only attribute is applied only to a file this call created.
    const bool madeReadOnly = !existed && (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    struct stat opened {};
    // fstat is needed either to vet a non-blocking open or to get the mode for fchmod.
    if ((openFlags & O_NONBLOCK) != 0 || madeReadOnly) {
        if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(descriptor);
            return Fail(ERROR_ACCESS_DENIED);  // devices, pipes and sockets are no files here
        }
    }
    // Once the type is known, O_NONBLOCK is cleared so that reads and writes block normally.
    if ((openFlags & O_NONBLOCK) != 0) {
        fcntl(descriptor, F_SETFL,
              openFlags & ~O_NONBLOCK);  // of these flags only O_NONBLOCK can change
    }
    if (madeReadOnly) {
        // The descriptor was opened before the mode changed, so this handle can still write the
        // new read-only file. All three write bits are cleared.
        fchmod(descriptor, opened.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
    }

    // The object takes read and write from the requested access, not from the host flags. A
    // read-only handle opened O_RDWR only to truncate still refuses WriteFile.
    const HANDLE handle =
        AddHandle(std::make_shared<FileObject>(descriptor, (desiredAccess & GENERIC_READ) != 0,
                                               (desiredAccess & GENERIC_WRITE) != 0, shareMode));
    const bool reportsExisting =
        creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    // On success, ERROR_ALREADY_EXISTS tells CREATE_ALWAYS and OPEN_ALWAYS callers that the file
    // was already there.
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// Reads with pread at the handle's own pointer and loops until bytesToRead bytes arrive or the
// file ends. Returning TRUE with a short count means end of file.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    const auto object = FindHandleOf<FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (buffer == nullptr && bytesToRead > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The lock is held for the whole loop, so calls on one handle from several threads cannot
    // interleave their pointer updates.
    const std::lock_guard turn(object->pointerLock);
    DWORD total = 0;
    while (total < bytesToRead) {
        const ssize_t got = pread(object->descriptor, static_cast<char*>(buffer) + total,
                                  bytesToRead - total, static_cast<off_t>(object->pointer));
        // An interrupted read is retried.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            SetLastError(ErrorFromErrno(errno));
            return FALSE;
        }
        // End of file ends the loop with success and whatever count was read so far.
        if (got == 0) {
            break;
        }
        object->pointer += static_cast<uint64_t>(got);
        total += static_cast<DWORD>(got);
        // The count is updated after each piece, so a failure on a later piece still reports the
        // bytes already read.
        if (bytesRead != nullptr) {
            *bytesRead = total;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Works like ReadFile but with pwrite, and stops only when every byte is out or a write fails.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPVOID overlapped) {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    const auto object = FindHandleOf<FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (buffer == nullptr && bytesToWrite > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::lock_guard turn(object->pointerLock);
    DWORD total = 0;
    while (total < bytesToWrite) {
        const ssize_t put = pwrite(object->descriptor, static_cast<const char*>(buffer) + total,
                                   bytesToWrite - total, static_cast<off_t>(object->pointer));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write that moves zero bytes is taken as a full disk.
        if (put <= 0) {
            SetLastError(put == 0 ? ERROR_DISK_FULL : ErrorFromErrno(errno));
            return FALSE;
        }
        object->pointer += static_cast<uint64_t>(put);
        total += static_cast<DWORD>(put);
        if (bytesWritten != nullptr) {
            *bytesWritten = total;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Moves the handle's pointer and returns its low 32 bits, passing the high 32 bits back through
// distanceToMoveHigh when that is given. For example, a high part of 1 with a low part of 0 means
// 4294967296, while -10 without a high part stays -10.
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod) {
    const auto object = FindHandleOf<FileObject>(file);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    int whence = SEEK_SET;
    switch (moveMethod) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the distance is a signed 32-bit number.
    const int64_t distance =
        distanceToMoveHigh == nullptr
            ? distanceToMove
            : static_cast<int64_t>(
                  (static_cast<uint64_t>(static_cast<DWORD>(*distanceToMoveHigh)) << 32) |
                  static_cast<DWORD>(distanceToMove));
    // The same lock as reads and writes, so the base read here cannot change before the new
    // pointer is stored.
    const std::lock_guard turn(object->pointerLock);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<int64_t>(object->pointer);
    } else if (whence == SEEK_END) {
        struct stat status {};
        if (fstat(object->descriptor, &status) != 0) {
            SetLastError(ErrorFromErrno(errno));
            return INVALID_SET_FILE_POINTER;
        }
        // FILE_END counts from the file's current size on the host.
        base = status.st_size;
    }
    int64_t target = 0;
    // A sum beyond the int64 range, for example a base near INT64_MAX plus a positive distance, is
    // refused rather than wrapped.
    if (__builtin_add_overflow(base, distance, &target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // For example, 4294967295 would be indistinguishable from INVALID_SET_FILE_POINTER.
    if (distanceToMoveHigh == nullptr && target >= static_cast<int64_t>(INVALID_SET_FILE_POINTER)) {
        SetLastError(ERROR_INVALID_PARAMETER);  // the position would not fit the result
        return INVALID_SET_FILE_POINTER;
    }
    // Moving past the end is allowed and changes only the stored pointer; no host call is made.
    object->pointer = static_cast<uint64_t>(target);
    if (distanceToMoveHigh != nullptr) {
        *distanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
    }
    // With a high part, a low part of 0xFFFFFFFF is a valid position; the ERROR_SUCCESS set here
    // is what tells it apart from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<uint64_t>(target) & 0xFFFFFFFFu);
}
