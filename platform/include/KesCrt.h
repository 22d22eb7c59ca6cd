// The C run-time calls the program makes on Windows paths: file status, path
// splitting, directories, case-insensitive comparison, buffered text files and
// the local-time text. Paths are Windows paths resolved by the machine model.
#pragma once

#include <cstdio>
#include <ctime>

#include "KesWin32Types.h"

namespace crt {

struct StatInfo {
    int32_t size;   // bytes; files over 2 GiB - 1 report INT32_MAX
    int32_t mtime;  // seconds since 1970-01-01 UTC
    bool directory;
    bool readOnly;
};

// 0 on success, -1 when the path cannot be examined.
int Stat(const char* path, StatInfo* info);

// Splits a Windows path into drive ("E:"), directory (with its trailing
// backslash), file name and extension (with its dot). Each output may be null;
// each non-null buffer receives at most the given size including the terminator.
constexpr size_t kMaxDrive = 3;
constexpr size_t kMaxDir = 256;
constexpr size_t kMaxFname = 256;
constexpr size_t kMaxExt = 256;
void SplitPath(const char* path, char* drive, char* dir, char* fname, char* ext);

// 0 on success, -1 on failure (an existing directory is a failure for MakeDirectory).
int MakeDirectory(const char* path);
int ChangeDirectory(const char* path);

// Compares with ASCII letters folded; other bytes by value. <0, 0, >0.
int CompareNoCase(const char* a, const char* b);

// A buffered file on a Windows path; mode as fopen's.
FILE* OpenFile(const char* path, const char* mode);

// The 24-character local-time text ("Sat Dec 12 22:18:31 2026") followed by "\n",
// in a per-thread buffer; empty when the time cannot be shown.
const char* LocalTimeText(time_t when);

}  // namespace crt
