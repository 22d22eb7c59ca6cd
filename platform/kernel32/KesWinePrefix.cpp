#include "KesWinePrefix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "KesAnsiText.h"

namespace kes::kernel32 {
namespace {

constexpr std::string_view kRegistryHeader = "WINE REGISTRY Version 2";

bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool IsPresent(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// "#arch=win32" or "#arch=win64" among the lines before the first key; the
// header must be Wine's.
enum class Architecture { Unreadable, Win32, Win64 };

Architecture ReadArchitecture(const std::filesystem::path& systemReg, bool& wineHeader) {
    std::ifstream file(systemReg);
    std::string line;
    wineHeader = std::getline(file, line) && line.rfind(kRegistryHeader, 0) == 0;
    if (!wineHeader) {
        return Architecture::Unreadable;
    }
    while (std::getline(file, line) && (line.empty() || line[0] != '[')) {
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
// dosdevices/ itself.
std::filesystem::path DeviceFolder(const std::filesystem::path& devices,
                                   const std::filesystem::path& entry) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(entry, error);
    if (error) {
        return {};
    }
    std::filesystem::path folder =
        (target.is_absolute() ? target : devices / target).lexically_normal();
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
    if (!hasRegistry || !wineHeader || !IsFolder(root / "drive_c") ||
        !IsFolder(root / "dosdevices")) {
        result.problem = where +
                         " looks like a Wine prefix but is not one (a Wine prefix has system.reg, "
                         "drive_c and dosdevices/): nothing was changed";
        return result;
    }
    struct stat status {};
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
    std::error_code error;
    for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().native();
        const char letter = name.size() == 2 && name[1] == ':' ? UpperAnsi(name[0]) : '\0';
        if (letter < 'A' || letter > 'Z') {
            continue;  // "c::" devices, serial ports and the like
        }
        const std::filesystem::path folder = DeviceFolder(devices, it->path());
        if (!folder.empty()) {
            drives.push_back({letter, folder, folder == "/"});
        }
    }
    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) {
        return (a.letter == 'C') != (b.letter == 'C') ? a.letter == 'C' : a.letter < b.letter;
    });
    return drives;
}

std::string PrefixEnvironmentValue(const std::filesystem::path& root, std::string_view name) {
    std::ifstream file(root / "user.reg");
    std::string line;
    bool inEnvironment = false;
    const std::string wanted = "\"" + UpperAnsi(name) + "\"=\"";
    while (std::getline(file, line)) {
        if (!line.empty() && line[0] == '[') {
            inEnvironment = line.rfind("[Environment]", 0) == 0;
            continue;
        }
        if (!inEnvironment || UpperAnsi(line.substr(0, wanted.size())) != wanted) {
            continue;
        }
        // Only a plain text with its backslashes escaped: any other escape
        // stands for a character this reading does not decode.
        std::string text;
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
        return {};
    }
    return {};
}

}  // namespace kes::kernel32
