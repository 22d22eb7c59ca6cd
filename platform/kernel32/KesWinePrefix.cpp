/*
 * Decides whether a machine root is a Wine prefix, and reads what such a prefix records about
 * itself. RecognisePrefix first looks for system.reg, drive_c and dosdevices. With none of them it
 * returns isPrefix false and an empty problem. Otherwise it needs all three, a Wine registry
 * header, a root owned by the effective user, an #arch line and a drive C from PrefixDrives, and
 * the first check that fails sets the problem text. PrefixDrives reads the dosdevices links
 * through DeviceFolder, and PrefixEnvironmentValue scans user.reg on its own.
 */
#include "KesWinePrefix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "KesAnsiText.h"

namespace kes::kernel32 {
namespace {

// Matched as the start of the first line, so text after the version still passes.
constexpr std::string_view kRegistryHeader = "WINE REGISTRY Version 2";

// POSIX calls rather than std::filesystem: this runs in the setup program,
// whose size counts.
bool IsFolder(const std::filesystem::path& path) {
    // stat follows links, so a link to a folder counts as a folder.
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsPresent(const std::filesystem::path& path) {
    // lstat does not follow links, so a dangling link still counts as present and the root is
    // refused rather than taken as a modelled machine.
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// "#arch=win32" or "#arch=win64" among the lines before the first key; the
// header must be Wine's.
enum class Architecture { Unreadable, Win32, Win64 };

Architecture ReadArchitecture(const std::filesystem::path& systemReg, bool& wineHeader) {
    std::ifstream file(systemReg);
    std::string line;
    // A missing or unreadable file fails the first getline and leaves wineHeader false.
    wineHeader = std::getline(file, line) && line.rfind(kRegistryHeader, 0) == 0;
    if (!wineHeader) {
        return Architecture::Unreadable;
    }
    // Stops at the first line opening with '[', the first key, so only the lines before it are
    // searched.
    while (std::getline(file, line) && (line.empty() || line[0] != '[')) {
        // A file with CRLF endings keeps the '\r' after getline; it is taken off so the
        // comparisons can match.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line == "#arch=win32") {
            return Architecture::Win32;
        }
        if (line == "#arch=win64") {
            return Architecture::Win64;
        }
    }
    return Architecture::Unreadable;
}

// The folder a dosdevices entry leads to, relative targets taken from
// dosdevices/ itself; empty when the entry is not a link.
std::filesystem::path DeviceFolder(const std::filesystem::path& devices, const char* entry) {
    char target[4096];
    const ssize_t length = readlink((devices / entry).c_str(), target, sizeof target);
    // -1 covers an entry that is missing or not a link; a target that fills the whole buffer may
    // have been cut short, so it is refused too.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) {
        return {};
    }
    const std::filesystem::path named(std::string(target, static_cast<size_t>(length)));
    // For example "../drive_c" read in prefix/dosdevices becomes prefix/drive_c once normalised.
    std::filesystem::path folder = (named.is_absolute() ? named : devices / named).lexically_normal();
    // lexically_normal keeps a trailing separator as an empty filename ("/mnt/cd/"), so it is
    // dropped to give "/mnt/cd"; "/" has no relative part and stays "/".
    if (folder.filename().empty() && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    return folder;
}

}  // namespace

PrefixRecognition RecognisePrefix(const std::filesystem::path& root) {
    PrefixRecognition result;
    const std::filesystem::path systemReg = root / "system.reg";
    const bool hasRegistry = IsPresent(systemReg);
    const bool hasDriveC = IsPresent(root / "drive_c");
    const bool hasDevices = IsPresent(root / "dosdevices");
    if (!hasRegistry && !hasDriveC && !hasDevices) {
        return result;
    }
    const std::string where = root.string();
    bool wineHeader = false;
    const Architecture architecture =
        hasRegistry ? ReadArchitecture(systemReg, wineHeader) : Architecture::Unreadable;
    // Until here they were only seen with lstat; now drive_c and dosdevices must really be
    // folders, links followed.
    if (!hasRegistry || !wineHeader || !IsFolder(root / "drive_c") ||
        !IsFolder(root / "dosdevices")) {
        result.problem = where +
                         " looks like a Wine prefix but is not one (a Wine prefix has system.reg, "
                         "drive_c and dosdevices/): nothing was changed";
        return result;
    }
    struct stat status {};
    // The root's owner must be the effective user, and a root that cannot be stat'ed is refused
    // the same way.
    if (stat(root.c_str(), &status) != 0 || status.st_uid != geteuid()) {
        result.problem = where + " is a Wine prefix owned by another user: nothing was changed";
        return result;
    }
    if (architecture == Architecture::Unreadable) {
        result.problem = where +
                         " is a Wine prefix whose architecture cannot be read (no #arch line in "
                         "system.reg): nothing was changed";
        return result;
    }
    const std::vector<Drive> drives = PrefixDrives(root);
    // PrefixDrives scans 'c' first, so when a drive C exists it is at the front.
    if (drives.empty() || drives.front().letter != 'C') {
        result.problem = where + " is a Wine prefix without a drive C: nothing was changed";
        return result;
    }
    result.isPrefix = true;
    result.prefix = {root, architecture == Architecture::Win64};
    return result;
}

std::vector<Drive> PrefixDrives(const std::filesystem::path& root) {
    const std::filesystem::path devices = root / "dosdevices";
    std::vector<Drive> drives;
    // "c:" first, then the others in letter order; "c::" devices, serial
    // ports and the like are no drives.
    for (const char letter : std::string_view("cabdefghijklmnopqrstuvwxyz")) {
        const char entry[] = {letter, ':', '\0'};
        const std::filesystem::path folder = DeviceFolder(devices, entry);
        if (!folder.empty()) {
            drives.push_back({UpperAnsi(letter), folder, folder == "/"});
        }
    }
    return drives;
}

std::string PrefixEnvironmentValue(const std::filesystem::path& root, std::string_view name) {
    std::ifstream file(root / "user.reg");
    std::string line;
    bool inEnvironment = false;
    // For name "temp" this is "TEMP"=" and each line is upper-cased over that width, so the name
    // matches in any case.
    const std::string wanted = "\"" + UpperAnsi(name) + "\"=\"";
    while (std::getline(file, line)) {
        if (!line.empty() && line[0] == '[') {
            // A starts-with test, so a header with text after the section name still opens the
            // section.
            inEnvironment = line.rfind("[Environment]", 0) == 0;
            continue;
        }
        // substr on a shorter line just gives the whole line, which cannot match.
        if (!inEnvironment || UpperAnsi(line.substr(0, wanted.size())) != wanted) {
            continue;
        }
        // Only a plain text with its backslashes escaped: any other escape
        // stands for a character this reading does not decode.
        std::string text;
        // Stored "TEMP"="C:\\Temp" gives C:\Temp, while "A"="x\"y" gives empty.
        for (size_t i = wanted.size(); i < line.size(); ++i) {
            if (line[i] == '"') {
                return text;
            }
            if (line[i] == '\\') {
                if (i + 1 >= line.size() || line[i + 1] != '\\') {
                    return {};
                }
                ++i;
            }
            text += line[i];
        }
        // Only the first matching line counts: if it ends without a closing quote the result is
        // empty, and later lines are not consulted.
        return {};
    }
    return {};
}

}  // namespace kes::kernel32
