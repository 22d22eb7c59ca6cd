// Host file-system facts in the terms the kernel calls report them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

#include "KesMachinePaths.h"
#include "KesWin32Types.h"

namespace kes::kernel32 {

// The Windows error for a failed host call's errno.
DWORD ErrorFromErrno(int error);

// ERROR_FILE_NOT_FOUND when the folder of the path exists, else ERROR_PATH_NOT_FOUND.
DWORD MissingError(const std::filesystem::path& host);

// Read-only is a host file without its owner's write permission. The mode is
// checked here because the host grants root write access regardless.
bool IsReadOnly(const struct stat& status);

// stat() of the path; false with the Windows error when it cannot be examined.
bool StatHost(const std::filesystem::path& host, struct stat& status, DWORD& error);

// stat() of a resolved path, from what the resolution saw when the entry is
// no link; false with the Windows error (the resolution's own first).
bool StatResolved(const HostResolution& resolved, struct stat& status, DWORD& error);

// lstat() of a resolved path, from what the resolution saw when it can; false
// with errno set when the entry cannot be examined.
bool LinkStatResolved(const HostResolution& resolved, struct stat& own);

// The attributes of an entry: those of what it leads to, and REPARSE_POINT
// when the entry itself is a symbolic link, as Windows reports its links.
DWORD AttributesOf(const struct stat& status, bool link);

// 100-nanosecond intervals since 1601-01-01 UTC.
FILETIME FileTimeOf(const struct timespec& time);

// The attributes, times and size of an entry into the fields that
// WIN32_FIND_DATAA and WIN32_FILE_ATTRIBUTE_DATA share; creation is the host's
// change time, the host keeping no birth time that stat reports.
template <typename FileData>
void DescribeEntry(const struct stat& status, bool link, FileData& data) {
    data.dwFileAttributes = AttributesOf(status, link);
    data.ftCreationTime = FileTimeOf(status.st_ctim);
    data.ftLastAccessTime = FileTimeOf(status.st_atim);
    data.ftLastWriteTime = FileTimeOf(status.st_mtim);
    const auto size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
}

}  // namespace kes::kernel32
