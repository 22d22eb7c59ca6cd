// Where an entry goes, relative to the extraction directory: its stored name
// split at '/' and '\', each part a valid Windows-1252 file name. Names that
// are absolute, carry a drive letter or climb out of the directory are
// refused, and so are parts the platform could not hold: device names (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any extension) and names
// ending in a dot or a blank, and names too long for any path of the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The general-purpose flag that marks an entry's name as UTF-8.
inline constexpr uint16_t kKesZipUtf8NameFlag = 0x0800;

struct KesZipEntryPath {
    std::vector<std::string> folders;  // to create, in order
    std::string file;                  // empty for a directory entry
};

// The entry's name in Windows-1252: as stored, or from UTF-8 when general-
// purpose bit 11 is set in flags. False when a UTF-8 name is malformed or has
// characters that Windows-1252 lacks.
bool KesZipAnsiName(const char* storedName, uint16_t flags, std::string& name);

// The name an entry means and the flags to read it by: the stored ones, or
// the UTF-8 name of an Info-ZIP Unicode Path extra field (0x7075, version 1)
// whose CRC-32 is that of the stored name, with the UTF-8 bit set. Archivers
// that store names in a DOS code page, or as UTF-8 without the flag, put the
// name as it was meant there.
void KesZipMeantName(std::string_view storedName, uint16_t flags, const uint8_t* extra,
                     size_t extraLength, std::string& name, uint16_t& meantFlags);

// Folds ASCII letters, and '/' into '\\' (Windows takes both as the
// separator: a description's "scenes\\s1.dat" is an archive's
// "scenes/s1.dat"); other bytes stay as they are.
inline char KesZipFoldAscii(char c) {
    if (c == '/')
        return '\\';
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the setup takes two Windows-1252 names for one entry's.
bool KesZipSameName(std::string_view a, std::string_view b);

// False when the name is not safe to write. flags: the entry's general-purpose
// bits (bit 11: the name is UTF-8, otherwise it is taken as Windows-1252).
bool KesZipResolveEntryPath(const char* storedName, uint16_t flags, bool directoryEntry,
                            bool stripPaths, KesZipEntryPath& path);

// The rule a file entry's name breaks, in a few words ("the name climbs out of
// its folder with ..", "'CON.scr' is a name Windows keeps for a device ...");
// empty when it is written.
std::string KesZipEntryNameFault(const char* storedName, uint16_t flags);

// The folders and file joined with backslashes.
std::string KesZipJoin(const std::vector<std::string>& parts, size_t count);
