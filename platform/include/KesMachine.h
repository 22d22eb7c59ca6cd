// The modelled Windows machine: a host folder (the machine root) that holds
// drive C:, the drive-letter mapping, the registry store and the standard
// folders. Only the platform layer and the tools include this header.
//
// Drive C: is the folder "C" of the root. Other drive letters are mapped by the
// text file "drives" in the root, one drive a line, "D=/host/folder" (a
// relative folder is taken inside the root); blank lines, lines starting with
// '#' and lines for C: are ignored. The host's root folder is a drive that
// takes no writes, Z: unless a line "host=Y" names another letter or
// "host=none" turns it off; a letter mapped in the file is never the host
// drive. The file is read on every use, so drives can be added while a program
// runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kes::machine {

// The machine root: $KES_ROOT, else a per-user default. A new root gets the
// standard folders (C:\WINDOWS, C:\WINDOWS\SYSTEM, C:\WINDOWS\TEMP,
// C:\Program Files) on first use.
const std::filesystem::path& Root();

// The folder Root() would choose, looked up without making anything, for
// tools that only read a machine.
std::filesystem::path ChosenRoot();

// The host path of a Windows path: "X:\..." through the drive mapping,
// "\..." on the current drive, relative names against the current directory,
// host absolute paths ("/...") through their Windows form. Existing components
// are found regardless of letter case; names are converted from Windows-1252
// to UTF-8. ".." never climbs above a drive's root. Empty when the path names
// no drive that the machine knows or holds a character no Windows name may
// hold.
std::filesystem::path ToHost(std::string_view windowsPath);

// The Windows path of a host path (Windows-1252): the drive whose folder
// holds it most closely, so C: for the machine's own folder, a mapped letter
// for its folder, else the host drive. Without one, problem says why for a
// person to read: a name that Windows-1252 or Windows cannot hold, or no drive
// that holds the path.
struct WindowsForm {
    std::string path;
    std::string problem;
};
WindowsForm WindowsFormOf(const std::filesystem::path& hostPath);
// Empty when the host path has no Windows form.
std::string ToWindows(const std::filesystem::path& hostPath);

// Host folder of the registry store and other machine-wide state; for a
// Wine prefix, ".kessetup" of the prefix (the registry is the prefix's own).
std::filesystem::path StateDir();

// A machine root that is a Wine prefix (system.reg, drive_c and dosdevices/)
// is used as Wine keeps it: drives from dosdevices/, the prefix's own Windows
// folder, the System folder a 32-bit program sees (syswow64 on a 64-bit
// prefix), the temporary folder of its environment and its registry files.
struct WinePrefix {
    std::filesystem::path root;
    bool win64 = false;  // "#arch=win64": 32-bit programs see the 32-bit view
};
// The chosen root as a prefix; null for a modelled machine or a refused root.
const WinePrefix* Prefix();
// Why the chosen root cannot be used, for a person to read; empty when it can.
// A refused root is left as it is: nothing is made in it.
std::string RootProblem();

std::string Utf8FromAnsi(std::string_view ansi);
// Characters outside Windows-1252 become '?'.
std::string AnsiFromUtf8(std::string_view utf8);
// The same, for texts that must arrive whole: false when utf8 is not UTF-8 or
// holds a character Windows-1252 has no place for.
bool AnsiFromUtf8Exact(std::string_view utf8, std::string& ansi);

// Why the chosen root cannot take what a program writes into a machine, for
// a person to read: KES_ROOT set but empty, a root too long, a root (or the
// folder it would be made in, or its C or state) that is no folder or cannot
// be written. Empty when it can. Nothing is made or changed.
std::string RootWriteProblem();

// Why a host file a program was given to read (a script, a package) cannot
// be: not a regular file (a folder, a FIFO, a device: refused at once, never
// waited on) or not readable. Empty when it can be read.
std::string GivenFileProblem(const std::filesystem::path& path);

}  // namespace kes::machine
