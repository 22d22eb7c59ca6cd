// Where an entry goes, relative to the extraction directory: its stored name
// split at '/' and '\', each part a valid Windows-1252 file name. Names that
// are absolute, carry a drive letter or climb out of the directory are
// refused, and so are parts the platform could not hold: device names (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any extension) and names
// ending in a dot or a blank.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KesZipEntryPath {
    std::vector<std::string> folders;  // to create, in order
    std::string file;                  // empty for a directory entry
};

// The entry's name in Windows-1252: as stored, or from UTF-8 when general-
// purpose bit 11 is set in flags. False when a UTF-8 name is malformed or has
// characters that Windows-1252 lacks.
bool KesZipAnsiName(const char* storedName, uint16_t flags, std::string& name);

// False when the name is not safe to write. flags: the entry's general-purpose
// bits (bit 11: the name is UTF-8, otherwise it is taken as Windows-1252).
bool KesZipResolveEntryPath(const char* storedName, uint16_t flags, bool directoryEntry,
                            bool stripPaths, KesZipEntryPath& path);

// The folders and file joined with backslashes.
std::string KesZipJoin(const std::vector<std::string>& parts, size_t count);
