// The machine root and its process-wide state.
//
// The drive mapping lives in the text file "drives" of the root, one drive a
// line, "D=/host/folder"; relative folders are taken inside the root, blank
// lines and lines starting with '#' are ignored. Drive C: is always the folder
// "C" of the root and cannot be remapped. The host's root folder is a drive of
// its own that takes no writes: Z: unless a line "host=Y" names another letter
// or "host=none" turns it off; a letter the user mapped is never taken for it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "KesAnsiText.h"
#include "KesFolderIndex.h"
#include "KesMachine.h"
#include "KesMachinePaths.h"
#include "KesMachineTesting.h"
#include "KesWinePrefix.h"

namespace kes::kernel32 {
namespace {

constexpr const char* kPrefixStateFolder = ".kessetup";

std::mutex gMachineMutex;
std::optional<std::filesystem::path> gRoot;
PrefixRecognition gRecognition;  // what the chosen root is
bool gRootMade = false;  // the standard folders were made (or found)
std::string gDriveC;
int gDriveCFolder = -1;  // descriptor of gDriveC's folder, opened on first use
WindowsPath gCurrentDirectory;

std::filesystem::path ChooseRoot() {
    if (const char* configured = std::getenv("KES_ROOT"); configured && *configured) {
        return std::filesystem::absolute(configured).lexically_normal();
    }
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = home && *home ? home : "/tmp";
    return base / ".local" / "share" / "kessetup" / "machine";
}

void CreateStandardFolders(const std::filesystem::path& root) {
    std::error_code ignored;
    for (const char* folder : {"C/WINDOWS/SYSTEM", "C/WINDOWS/TEMP", "C/Program Files", "state"}) {
        std::filesystem::create_directories(root / folder, ignored);
    }
}

// The root, chosen on first use; the caller holds gMachineMutex.
const std::filesystem::path& ChosenLocked() {
    if (!gRoot) {
        gRoot = ChooseRoot();
        gRecognition = RecognisePrefix(*gRoot);
        gDriveC = gRecognition.isPrefix ? PrefixDrives(*gRoot).front().folder.native()
                                        : (*gRoot / "C").native();
    }
    return *gRoot;
}

// The same, with its standard folders made the first time the machine itself
// is used; a host path outside the machine makes none, nor does a prefix (it
// has its own) or a refused root.
const std::filesystem::path& RootLocked() {
    ChosenLocked();
    if (!gRootMade) {
        if (gRecognition.isPrefix) {
            std::error_code ignored;
            std::filesystem::create_directories(*gRoot / kPrefixStateFolder, ignored);
        } else if (gRecognition.problem.empty()) {
            CreateStandardFolders(*gRoot);
        }
        gRootMade = true;
    }
    return *gRoot;
}

}  // namespace

namespace {

constexpr char kDefaultHostDrive = 'Z';

// "host=Y" or "host=none": the letter of the host drive, '\0' for none; an
// unreadable value leaves the default.
void ReadHostDrive(std::string_view value, char& hostDrive) {
    if (value == "none") {
        hostDrive = '\0';
        return;
    }
    const char letter = value.size() == 1 ? UpperAnsi(value[0]) : '\0';
    if (letter >= 'A' && letter <= 'Z' && letter != 'C') {
        hostDrive = letter;
    }
}

// Tells the user, once a process, of what of the mapping is left out.
void ReportIgnored(const std::string& report) {
    static std::mutex reportedMutex;
    static std::set<std::string> reported;
    const std::lock_guard lock(reportedMutex);
    if (reported.insert(report).second) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, report.c_str());
    }
}

void ReportIgnoredLine(const std::filesystem::path& file, size_t number, const std::string& line,
                       const char* why) {
    ReportIgnored(file.string() + " line " + std::to_string(number) + ": \"" + line + "\" " + why +
                  "; the line is ignored");
}

std::vector<Drive> ReadDrives(const std::filesystem::path& root) {
    std::vector<Drive> drives{{'C', root / "C", false}};
    char hostDrive = kDefaultHostDrive;
    const std::filesystem::path file = root / "drives";
    // A FIFO or a device in its place is no mapping, and must not be waited on.
    struct stat status {};
    if (stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        ReportIgnored(file.string() + " is not a regular file; no drive is mapped");
        return drives;
    }
    std::ifstream mapping(file);
    std::string line;
    for (size_t number = 1; std::getline(mapping, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.rfind("host=", 0) == 0) {
            const char before = hostDrive;
            ReadHostDrive(std::string_view(line).substr(5), hostDrive);
            if (hostDrive == before && line != "host=none" &&
                !(line.size() == 6 && UpperAnsi(line[5]) == before)) {
                ReportIgnoredLine(file, number, line,
                                  "names no drive letter for the host (or none)");
            }
            continue;
        }
        const char letter = UpperAnsi(line[0]);
        if (line.size() < 3 || line[1] != '=' || letter < 'A' || letter > 'Z') {
            ReportIgnoredLine(file, number, line, "is not a drive (D=/host/folder)");
            continue;
        }
        if (letter == 'C') {
            ReportIgnoredLine(file, number, line, "maps C:, which is always the machine's own");
            continue;
        }
        if (std::any_of(drives.begin(), drives.end(),
                        [letter](const Drive& drive) { return drive.letter == letter; })) {
            ReportIgnoredLine(file, number, line, "maps a letter mapped before");
            continue;
        }
        const std::filesystem::path folder = line.substr(2);
        std::filesystem::path normal =
            (folder.is_absolute() ? folder : root / folder).lexically_normal();
        if (normal.filename().empty() && normal.has_relative_path()) {
            normal = normal.parent_path();  // "/host/folder/" is "/host/folder"
        }
        // A folder not there yet may come (a medium put in); anything else never will be one.
        if (stat(normal.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
            ReportIgnoredLine(file, number, line, "names something that is not a folder");
            continue;
        }
        drives.push_back({letter, normal, false});
    }
    const bool mapped = std::any_of(drives.begin(), drives.end(), [hostDrive](const Drive& drive) {
        return drive.letter == hostDrive;
    });
    if (hostDrive != '\0' && !mapped) {
        drives.push_back({hostDrive, "/", true});
    }
    return drives;
}

// The mapping as last read, kept while the file's identity, size and time
// stay the same. A file changed within the last second may have been changed
// again without its time moving, so it is read again until it has settled.
struct DriveCache {
    std::filesystem::path root;
    bool present = false;
    struct stat status {};
    bool settled = false;
    std::vector<Drive> drives;
};
std::mutex gDriveMutex;
std::optional<DriveCache> gDrives;

bool SameFile(bool present, const struct stat& a, const struct stat& b) {
    return !present ||
           (a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
            a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec);
}

bool Settled(bool present, const struct stat& status) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return !present || status.st_mtim.tv_sec + 1 < now.tv_sec;
}

// Calls visit with the current drives, under the cache's lock.
// A prefix's drives are its dosdevices/ folder, which changes with them.
template <typename Visit>
auto WithDrives(Visit visit) {
    const std::filesystem::path& root = machine::Root();
    const bool prefix = machine::Prefix() != nullptr;
    struct stat status {};
    const bool present = stat((root / (prefix ? "dosdevices" : "drives")).c_str(), &status) == 0;
    std::lock_guard lock(gDriveMutex);
    if (!gDrives || !gDrives->settled || gDrives->root.native() != root.native() ||
        gDrives->present != present || !SameFile(present, gDrives->status, status)) {
        gDrives = DriveCache{root, present, status, Settled(present, status),
                             prefix ? PrefixDrives(root) : ReadDrives(root)};
    }
    return visit(gDrives->drives);
}

}  // namespace

std::vector<Drive> Drives() {
    return WithDrives([](const std::vector<Drive>& drives) { return drives; });
}

std::optional<Drive> FindDrive(char drive) {
    const char letter = UpperAnsi(drive);
    if (letter == 'C') {
        return Drive{'C', DriveCFolder(), false};  // never remapped: no look at the mapping
    }
    return WithDrives([letter](const std::vector<Drive>& drives) -> std::optional<Drive> {
        for (const Drive& known : drives) {
            if (known.letter == letter) {
                return known;
            }
        }
        return std::nullopt;
    });
}

const std::string& DriveCFolder() {
    std::lock_guard lock(gMachineMutex);
    RootLocked();
    return gDriveC;
}

HostAt AtHost(const std::string& host) {
    std::lock_guard lock(gMachineMutex);
    ChosenLocked();
    const size_t length = gDriveC.size();
    if (host.size() <= length + 1 || host[length] != '/' || host.compare(0, length, gDriveC) != 0) {
        return {AT_FDCWD, host.c_str()};
    }
    if (gDriveCFolder < 0) {
        gDriveCFolder = open(gDriveC.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (gDriveCFolder < 0) {
            return {AT_FDCWD, host.c_str()};
        }
    }
    return {gDriveCFolder, host.c_str() + length + 1};
}

WindowsPath CurrentDirectory() {
    std::lock_guard lock(gMachineMutex);
    return gCurrentDirectory;
}

void ChangeCurrentDirectory(const WindowsPath& path) {
    std::lock_guard lock(gMachineMutex);
    gCurrentDirectory = path;
}

}  // namespace kes::kernel32

namespace kes::machine {

const std::filesystem::path& Root() {
    std::lock_guard lock(kernel32::gMachineMutex);
    return kernel32::RootLocked();
}

std::filesystem::path ChosenRoot() {
    return kernel32::ChooseRoot();
}

void ResetForTests() {
    {
        std::lock_guard lock(kernel32::gMachineMutex);
        kernel32::gRoot.reset();
        kernel32::gRecognition = kernel32::PrefixRecognition{};
        kernel32::gRootMade = false;
        kernel32::gDriveC.clear();
        if (kernel32::gDriveCFolder >= 0) {
            close(kernel32::gDriveCFolder);
            kernel32::gDriveCFolder = -1;
        }
        kernel32::gCurrentDirectory = kernel32::WindowsPath{};
    }
    // Not under the machine's lock: the folder index takes its own lock first
    // and the machine's inside it.
    kernel32::ForgetFolderIndexes();
}

std::filesystem::path StateDir() {
    return Root() / (Prefix() ? kernel32::kPrefixStateFolder : "state");
}

const WinePrefix* Prefix() {
    std::lock_guard lock(kernel32::gMachineMutex);
    kernel32::ChosenLocked();
    return kernel32::gRecognition.isPrefix ? &kernel32::gRecognition.prefix : nullptr;
}

std::string RootProblem() {
    std::lock_guard lock(kernel32::gMachineMutex);
    kernel32::ChosenLocked();
    return kernel32::gRecognition.problem;
}

}  // namespace kes::machine
