// File attributes and times. Of the attributes only read-only is kept, as the
// owner's write permission of the host file; directories report DIRECTORY and
// files ARCHIVE, as freshly written files do on Windows, and symbolic links
// REPARSE_POINT besides.
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <optional>

#include "KesFileObject.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesLocalTime.h"
#include "KesMachinePaths.h"

using namespace kes::kernel32;

namespace {

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsValidLocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 ||
        second > 59) {
        return false;
    }
    const int days = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= days;
}

// Whether the entry itself is a symbolic link, as Windows reports its links.
bool IsLink(const HostResolution& resolved) {
    struct stat own {};
    return LinkStatResolved(resolved, own) && S_ISLNK(own.st_mode);
}

// The host time of a local date and time; none when it is no valid time.
std::optional<std::time_t> HostTimeOf(WORD year, WORD month, WORD day, WORD hour, WORD minute,
                                      WORD second) {
    if (!IsValidLocalTime(year, month, day, hour, minute, second)) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return HostTimeFromLocal(local);
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR fileName) {
    const HostResolution resolved = ResolveHost(fileName);
    struct stat status {};
    DWORD error = ERROR_SUCCESS;
    if (!StatResolved(resolved, status, error)) {
        SetLastError(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(status, IsLink(resolved));
}

BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS infoLevel,
                          LPVOID fileInformation) {
    if (infoLevel != GetFileExInfoStandard || fileInformation == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const HostResolution resolved = ResolveHost(fileName);
    struct stat status {};
    DWORD error = ERROR_SUCCESS;
    if (!StatResolved(resolved, status, error)) {
        return Fail(error);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    DescribeEntry(status, IsLink(resolved), data);
    *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(fileInformation) = data;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes) {
    const HostResolution resolved = ResolveHost(fileName);
    struct stat status {};
    DWORD error = ERROR_SUCCESS;
    if (!StatResolved(resolved, status, error)) {
        return Fail(error);
    }
    if (resolved.readOnly) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    // A directory's read-only mark means nothing to Windows either: it is accepted and not kept.
    if (!S_ISDIR(status.st_mode)) {
        const mode_t writable = S_IWUSR | S_IWGRP | S_IWOTH;
        mode_t mode = status.st_mode & 07777;
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            mode &= ~writable;
        } else {
            mode |= S_IWUSR;
        }
        if (mode != (status.st_mode & 07777) && chmod(resolved.host.c_str(), mode) != 0) {
            return Fail(ErrorFromErrno(errno));
        }
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL KesSetHandleLocalTime(HANDLE file, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                           WORD second) {
    const std::optional<std::time_t> when = HostTimeOf(year, month, day, hour, minute, second);
    if (!when) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const auto object = FindHandleOf<FileObject>(file);
    if (!object) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (!object->canWrite) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, {*when, 0}};
    if (futimens(object->descriptor, times) != 0) {
        return Fail(ErrorFromErrno(errno));
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
