// Windows paths on the modelled machine: parsing against the current
// directory, the drive folders, and the case-insensitive walk to host paths.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KesWin32Types.h"

namespace kes::kernel32 {

struct WindowsPath {
    char drive = 'C';                // upper-case letter
    std::vector<std::string> parts;  // Windows-1252 names below the drive's root

    std::string Text() const;  // "C:\WINDOWS\SYSTEM", "C:\" for the root
};

// Parses a Windows path ("X:\...", "X:rel", "\...", "rel") into its absolute,
// normalised form. Both separators count; "." goes, ".." stops at the root,
// trailing dots and spaces of a name go as Windows drops them. A host path
// ("/...") stands for its Windows form (WindowsFormOfHost). Returns
// ERROR_SUCCESS, ERROR_INVALID_NAME or ERROR_PATH_NOT_FOUND (no such drive).
// Wildcards are allowed in the last name only when the caller asks.
DWORD ParseWindowsPath(std::string_view text, WindowsPath& out, bool wildcardsInLast = false);

// "/..." names a host path.
bool IsHostAbsolute(std::string_view text);

// The folder and the name of a host path, by its last separator ("/" is the
// folder of a name at the root).
struct HostSplit {
    std::string folder;
    std::string name;
};
HostSplit SplitHost(const std::string& host);

struct Drive {
    char letter;
    std::filesystem::path folder;
    bool readOnly;  // the host drive: reading media from anywhere, installing nowhere
};
// C: first, then the mapped drives in the order the mapping lists them, then
// the host drive.
std::vector<Drive> Drives();

// The drive of a letter; none when the machine has no such drive.
std::optional<Drive> FindDrive(char drive);

// The Windows form of an absolute host path (UTF-8, '/' separators): the
// drive whose folder holds it most closely (C: for the machine's own folder,
// a mapped letter, else the host drive) and its names below that folder.
// problem tells a person why there is none; error is then ERROR_INVALID_NAME
// (a name Windows cannot hold) or ERROR_PATH_NOT_FOUND (no drive holds it).
struct HostWindowsForm {
    std::string path;  // Windows-1252
    DWORD error = 0;
    std::string problem;
};
HostWindowsForm WindowsFormOfHost(std::string_view host);
// The Windows-1252 form of one host name, when Windows could hold it.
bool HasWindowsName(std::string_view hostName, std::string& ansi);
// The host folder of C:, kept with the root.
const std::string& DriveCFolder();

// A host path as a folder descriptor and a path from it, for the *at() host
// calls. Paths inside C:'s folder start from a descriptor of that folder,
// held open with the root, so each call walks only the names below it;
// others stay as they are (AT_FDCWD).
struct HostAt {
    int folder;
    const char* path;
};
HostAt AtHost(const std::string& host);

// The host path of an entry named without regard to letter case; the name
// itself (converted) when no entry matches.
std::filesystem::path ChildNoCase(const std::filesystem::path& folder, std::string_view ansiName);
std::filesystem::path HostOf(const WindowsPath& path);

// What resolving a path learnt of the entry it leads to, so that the call
// need not look at it again.
struct HostEntry {
    enum class Seen { Unknown, Present, Missing };
    Seen seen = Seen::Unknown;
    struct stat own {};  // lstat() of the entry when Present
};

// The host path of any path text the calls accept, or the error to report.
// The host path is text: most calls only hand it to the host.
struct HostResolution {
    std::string host;
    DWORD error = 0;
    HostEntry entry;
    bool readOnly = false;  // on a drive that takes no writes
};
// What the call expects of the entry, so that the fewest looks find it.
enum class Lookup {
    Existing,
    // A new name: for a folder whose index is held, one look at the folder
    // tells that the name is free.
    New,
    // No look at all: the path as spelled, right whenever the entry and its
    // folders are there in that spelling; the call itself finds out.
    AsSpelled,
};
HostResolution ResolveHost(const char* text, Lookup lookup = Lookup::Existing);

WindowsPath CurrentDirectory();
void ChangeCurrentDirectory(const WindowsPath& path);

}  // namespace kes::kernel32
