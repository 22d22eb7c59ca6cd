/*
 * Maps Windows paths on drive C: onto a host folder and tracks changes to that folder.
 * KesCaseHostPath resolves a path one component at a time, ignoring letter case. KesSnapshotDrive
 * records each entry as a short string, and KesChangedPaths compares two such maps. KesIsUnder
 * matches a snapshot path against a folder with the same splitting and case rule.
 */
#include "KesCaseMachine.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Splits on either slash and drops empty parts, so "\a\\b\" gives "a" and "b".
std::vector<std::string> Components(const std::string& windowsPath) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : windowsPath) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// "C:\x\y" without its drive.
std::string WithoutDrive(const std::string& windowsPath) {
    // Only a colon at index 1 counts as a drive, so "C:\x" becomes "\x".
    if (windowsPath.size() >= 2 && windowsPath[1] == ':')
        return windowsPath.substr(2);
    return windowsPath;
}

}  // namespace

fs::path KesCaseHostPath(const fs::path& drive, const std::string& windowsPath) {
    fs::path host = drive;
    for (const auto& part : Components(WithoutDrive(windowsPath))) {
        fs::path next = host / part;
        std::error_code error;
        // A case-blind search runs only when the exact name is missing; the first match in listing
        // order wins. With no match the part stays as written, and since that path does not exist,
        // later parts are appended as written too.
        if (!fs::exists(next, error) && fs::is_directory(host, error)) {
            for (const auto& entry : fs::directory_iterator(host, error)) {
                if (Lower(entry.path().filename().string()) == Lower(part)) {
                    next = entry.path();
                    break;
                }
            }
        }
        host = next;
    }
    return host;
}

KesDriveSnapshot KesSnapshotDrive(const fs::path& drive) {
    KesDriveSnapshot snapshot;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(drive, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Generic form uses forward slashes, which Components also splits on.
        const auto relative = fs::relative(it->path(), drive).generic_string();
        // Links are tested first because is_directory follows them, so a link to a folder is
        // stored as a link.
        if (it->is_symlink()) {
            snapshot[relative] = "->" + fs::read_symlink(it->path(), error).string();
        } else if (it->is_directory()) {
            snapshot[relative] = "folder";
        } else if (it->is_regular_file()) {
            // Size and write time tell a change without reading every setup program.
            const auto written = fs::last_write_time(it->path(), error).time_since_epoch().count();
            snapshot[relative] =
                std::to_string(it->file_size(error)) + "@" + std::to_string(written);
        }
    }
    return snapshot;
}

std::vector<std::string> KesChangedPaths(const KesDriveSnapshot& before,
                                         const KesDriveSnapshot& after) {
    std::vector<std::string> changed;
    // Added or changed paths come first in key order, then removed ones.
    for (const auto& [path, content] : after) {
        const auto old = before.find(path);
        if (old == before.end() || old->second != content)
            changed.push_back(path);
    }
    for (const auto& [path, content] : before)
        if (!after.count(path))
            changed.push_back(path);
    return changed;
}

bool KesIsUnder(const std::string& relativePath, const std::string& windowsFolder) {
    const auto folder = Components(WithoutDrive(windowsFolder));
    const auto path = Components(relativePath);
    // For example, folder "C:\Program Files" and path "program files/a" give true; a path equal to
    // the folder also gives true.
    if (path.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (Lower(folder[i]) != Lower(path[i]))
            return false;
    return true;
}
