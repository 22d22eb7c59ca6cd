// Making and removing directories, and the process's current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "KesAnsiText.h"
#include "KesFolderIndex.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesMachinePaths.h"
#include "KesTextResult.h"

using namespace kes::kernel32;

namespace {

// Records error as the last error and returns FALSE, the failure value of the BOOL calls in this
// file.
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The path is the current directory or one of the folders that hold it.
bool HoldsCurrentDirectory(const WindowsPath& path) {
    const WindowsPath current = CurrentDirectory();
    if (current.drive != path.drive || current.parts.size() < path.parts.size()) {
        return false;
    }
    for (size_t i = 0; i < path.parts.size(); ++i) {
        if (!EqualNoCaseAnsi(current.parts[i], path.parts[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Fails before touching the host when the path does not resolve or its drive takes no writes.
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes) {
    const HostResolution resolved = ResolveHost(pathName);
    if (resolved.error != ERROR_SUCCESS) {
        return Fail(resolved.error);
    }
    if (resolved.readOnly) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    // The 0777 mode is narrowed by the process umask.
    if (mkdir(resolved.host.c_str(), 0777) != 0) {
        // EEXIST and ENOENT become the codes for an existing entry and a missing parent; any other
        // errno goes through ErrorFromErrno.
        return Fail(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                    : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                      : ErrorFromErrno(errno));
    }
    // The new folder is recorded so that later lookups see it.
    NoteAdded(resolved.host);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
    WindowsPath path;
    // The path is parsed here rather than resolved, so the drive and its parts can be checked
    // directly.
    if (const DWORD error = ParseWindowsPath(pathName == nullptr ? "" : pathName, path);
        error != ERROR_SUCCESS) {
        return Fail(error);
    }
    const std::optional<Drive> drive = FindDrive(path.drive);
    if (path.parts.empty() || (drive && drive->readOnly)) {
        return Fail(ERROR_ACCESS_DENIED);  // a drive's root stays
    }
    const std::filesystem::path host = HostOf(path);
    struct stat status {};
    // lstat judges a symbolic link itself, so a link to a folder is not a directory here and fails
    // with ERROR_DIRECTORY.
    if (lstat(host.c_str(), &status) != 0) {
        return Fail(errno == ENOENT ? MissingError(host) : ErrorFromErrno(errno));
    }
    if (!S_ISDIR(status.st_mode)) {
        return Fail(ERROR_DIRECTORY);
    }
    // This check comes after the type test, so a missing path or a plain file reports those errors
    // first.
    if (HoldsCurrentDirectory(path)) {
        return Fail(ERROR_SHARING_VIOLATION);  // in use as the current directory
    }
    if (rmdir(host.c_str()) != 0) {
        // rmdir may report a folder that is not empty as either EEXIST or ENOTEMPTY, and both
        // become ERROR_DIR_NOT_EMPTY.
        return Fail(errno == EEXIST || errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY
                                                          : ErrorFromErrno(errno));
    }
    NoteRemoved(host);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR pathName) {
    WindowsPath path;
    if (const DWORD error = ParseWindowsPath(pathName == nullptr ? "" : pathName, path);
        error != ERROR_SUCCESS) {
        return Fail(error);
    }
    const std::filesystem::path host = HostOf(path);
    struct stat status {};
    // Unlike removal, stat follows links, so a link to a folder can become the current directory.
    if (stat(host.c_str(), &status) != 0) {
        return Fail(errno == ENOENT ? MissingError(host) : ErrorFromErrno(errno));
    }
    if (!S_ISDIR(status.st_mode)) {
        return Fail(ERROR_DIRECTORY);
    }
    // The parsed Windows path is what is kept as the current directory.
    ChangeCurrentDirectory(path);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    return CopyTextResult(CurrentDirectory().Text(), buffer, bufferLength);
}

DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
    WindowsPath path;
    if (const DWORD error = ParseWindowsPath(fileName == nullptr ? "" : fileName, path);
        error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    std::string full = path.Text();
    const std::string_view text = fileName;
    // A trailing separator in the caller's text keeps its backslash in the result, for example
    // "C:\\a\\" stays "C:\\a\\". A path with no parts gets none added.
    const bool folder = text.back() == '\\' || text.back() == '/';
    if (folder && !path.parts.empty()) {
        full += '\\';
    }
    const DWORD result = CopyTextResult(full, buffer, bufferLength);
    // filePart points into buffer at the last part, so for C:\\a\\b.txt it points at "b.txt". It
    // is left untouched when result is not below bufferLength.
    if (filePart != nullptr && result < bufferLength) {
        *filePart = folder || path.parts.empty() ? nullptr
                                                 : buffer + full.size() - path.parts.back().size();
    }
    SetLastError(ERROR_SUCCESS);
    return result;
}
