#include "KesMachinePaths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "KesAnsiText.h"
#include "KesFolderIndex.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesShortNames.h"

namespace kes::kernel32 {
namespace {

// The entry of folder whose name folds like ansiName, or whose 8.3 alias it
// is: Windows opens "C:\PROGRA~1" as "C:\Program Files". Only a name shaped
// like an alias costs the aliases of the whole folder.
std::optional<std::string> FindEntry(const std::string& folder, std::string_view ansiName,
                                     bool* listed = nullptr) {
    std::optional<std::string> found = FindNoCase(folder, ansiName, listed);
    if (found || !IsAliasShaped(ansiName)) {
        return found;
    }
    const std::string alias = UpperAnsi(ansiName);
    for (const auto& [longName, shortName] : ShortNamesIn(folder)) {
        if (shortName == alias) {
            return FindNoCase(folder, longName);
        }
    }
    return std::nullopt;
}

// lstat() of host into entry (when given): present, or missing when ENOENT said so.
bool Exists(const std::string& host, HostEntry* entry = nullptr) {
    struct stat status {};
    const HostAt at = AtHost(host);
    const bool present = fstatat(at.folder, at.path, &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (entry != nullptr) {
        entry->seen = present           ? HostEntry::Seen::Present
                      : errno == ENOENT ? HostEntry::Seen::Missing
                                        : HostEntry::Seen::Unknown;
        entry->own = status;
    }
    return present;
}

// The entry of folder whose name folds like ansiName, for a name that is not
// there as spelled; exact when there is none.
std::filesystem::path OtherSpelling(const std::filesystem::path& folder, std::string_view ansiName,
                                    std::filesystem::path exact) {
    const std::optional<std::string> found = FindEntry(folder.native(), ansiName);
    return found ? folder / *found : exact;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsValidName(std::string_view name, bool wildcards) {
    return std::none_of(name.begin(), name.end(), [wildcards](char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            return true;
        }
        if (c == '?' || c == '*') {
            return !wildcards;
        }
        return c == '<' || c == '>' || c == ':' || c == '"' || c == '|';
    });
}

std::vector<std::string_view> SplitNames(std::string_view text) {
    std::vector<std::string_view> names;
    // Paths are resolved several times for every file installed: one allocation each.
    names.reserve(static_cast<size_t>(std::count_if(text.begin(), text.end(), IsSeparator)) + 1);
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsSeparator(text[i])) {
            if (i > start) {
                names.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return names;
}

// Windows ignores trailing dots and spaces of a name ("readme." is "readme").
std::string_view TrimTrailingDotsAndSpaces(std::string_view name) {
    const size_t end = name.find_last_not_of(". ");
    return end == std::string_view::npos ? name : name.substr(0, end + 1);
}

}  // namespace

std::string WindowsPath::Text() const {
    std::string text{drive, ':', '\\'};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += '\\';
        }
        text += parts[i];
    }
    return text;
}

bool IsHostAbsolute(std::string_view text) {
    return !text.empty() && text[0] == '/';
}

HostSplit SplitHost(const std::string& host) {
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos) {
        return {{}, host};
    }
    return {host.substr(0, slash == 0 ? 1 : slash), host.substr(slash + 1)};
}

namespace {

// drive receives the drive other than C: that the text names, so that the
// caller need not look the mapping up a second time (C: is always there and
// needs no look).
DWORD Parse(std::string_view text, WindowsPath& out, bool wildcardsInLast,
            std::optional<Drive>& drive) {
    if (text.empty()) {
        return ERROR_PATH_NOT_FOUND;
    }
    std::string hostForm;
    if (IsHostAbsolute(text)) {
        std::string host = machine::Utf8FromAnsi(text);
        std::replace(host.begin(), host.end(), '\\', '/');
        HostWindowsForm form = WindowsFormOfHost(host);
        if (form.error != ERROR_SUCCESS) {
            return form.error;
        }
        hostForm = std::move(form.path);
        text = hostForm;
    }
    WindowsPath result;
    std::string_view rest = text;
    if (text.size() >= 2 && text[1] == ':') {
        const char letter = UpperAnsi(text[0]);
        if (letter < 'A' || letter > 'Z') {
            return ERROR_INVALID_NAME;
        }
        if (letter != 'C') {
            drive = FindDrive(letter);
            if (!drive) {
                return ERROR_PATH_NOT_FOUND;
            }
        }
        rest = text.substr(2);
        if (rest.empty() || !IsSeparator(rest[0])) {
            // "X:name" continues the current directory when it is on drive X.
            WindowsPath current = CurrentDirectory();
            result = current.drive == letter ? std::move(current) : WindowsPath{letter, {}};
        } else {
            result.drive = letter;
        }
    } else if (IsSeparator(text[0])) {
        if (text.size() > 1 && IsSeparator(text[1])) {
            return ERROR_PATH_NOT_FOUND;  // network names: the machine has none
        }
        result.drive = CurrentDirectory().drive;
    } else {
        result = CurrentDirectory();
    }

    const std::vector<std::string_view> names = SplitNames(rest);
    result.parts.reserve(result.parts.size() + names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (!result.parts.empty()) {
                result.parts.pop_back();
            }
            continue;
        }
        if (!IsValidName(name, wildcardsInLast && i + 1 == names.size())) {
            return ERROR_INVALID_NAME;
        }
        result.parts.emplace_back(TrimTrailingDotsAndSpaces(name));
    }
    out = std::move(result);
    return ERROR_SUCCESS;
}

// A separator between folder and what follows, unless the folder ends in one.
void AppendSeparator(std::string& folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
}

// The host text of path's names below the host folder base, as spelled.
std::string ExactBelow(const std::string& base, const WindowsPath& path) {
    std::string exact = base;
    for (const std::string& part : path.parts) {
        AppendSeparator(exact);
        AppendUtf8FromAnsi(exact, part);
    }
    return exact;
}

std::string JoinHost(std::string folder, const std::string& name) {
    AppendSeparator(folder);
    folder += name;
    return folder;
}

// When the path exists as spelled, every folder on the way does as well and
// each name would resolve to itself: one look replaces one per name. Next
// most common is a new name in a folder spelled right. entry learns what the
// look at the whole path saw, when that is what the path leads to. A call
// about to make the name asks a folder index it holds first.
std::string HostBelow(const std::string& base, const WindowsPath& path, HostEntry& entry,
                      Lookup lookup) {
    const size_t count = path.parts.size();
    if (count > 0) {
        std::string exact = ExactBelow(base, path);
        if (lookup == Lookup::AsSpelled) {
            return exact;
        }
        const std::string folder = SplitHost(exact).folder;
        if (lookup == Lookup::New && HoldsIndexOf(folder)) {
            bool listed = false;
            const std::optional<std::string> found = FindEntry(folder, path.parts.back(), &listed);
            if (found) {
                return JoinHost(folder, *found);
            }
            if (listed) {
                entry.seen = HostEntry::Seen::Missing;
                return exact;
            }
        }
        HostEntry seen;
        if (Exists(exact, &seen)) {
            entry = seen;
            return exact;
        }
        // The folder's own look tells whether it is there as spelled.
        bool listed = false;
        const std::optional<std::string> found = FindEntry(folder, path.parts.back(), &listed);
        if (found) {
            return JoinHost(folder, *found);
        }
        if (listed || count == 1) {
            entry = seen;
            return exact;
        }
    }
    std::filesystem::path host = base;
    for (const std::string& part : path.parts) {
        host = ChildNoCase(host, part);
    }
    return host.native();
}

}  // namespace

DWORD ParseWindowsPath(std::string_view text, WindowsPath& out, bool wildcardsInLast) {
    std::optional<Drive> drive;
    return Parse(text, out, wildcardsInLast, drive);
}

std::filesystem::path ChildNoCase(const std::filesystem::path& folder, std::string_view ansiName) {
    std::filesystem::path exact = folder / machine::Utf8FromAnsi(ansiName);
    return Exists(exact.native()) ? exact : OtherSpelling(folder, ansiName, std::move(exact));
}

std::filesystem::path HostOf(const WindowsPath& path) {
    const std::optional<Drive> drive = FindDrive(path.drive);
    HostEntry ignored;
    return drive ? std::filesystem::path(
                       HostBelow(drive->folder.native(), path, ignored, Lookup::Existing))
                 : std::filesystem::path{};
}

HostResolution ResolveHost(const char* text, Lookup lookup) {
    if (text == nullptr) {
        return {{}, ERROR_PATH_NOT_FOUND, {}};
    }
    WindowsPath parsed;
    std::optional<Drive> drive;
    if (const DWORD error = Parse(text, parsed, false, drive); error != ERROR_SUCCESS) {
        return {{}, error, {}};
    }
    if (!drive && parsed.drive != 'C') {
        // A path on the current drive names no letter: look it up now.
        drive = FindDrive(parsed.drive);
        if (!drive) {
            return {{}, ERROR_PATH_NOT_FOUND, {}};
        }
    }
    HostResolution resolved;
    if (drive) {
        resolved.host = HostBelow(drive->folder.native(), parsed, resolved.entry, lookup);
        resolved.readOnly = drive->readOnly;
    } else {
        resolved.host = HostBelow(DriveCFolder(), parsed, resolved.entry, lookup);
    }
    return resolved;
}

}  // namespace kes::kernel32

namespace kes::machine {

std::filesystem::path ToHost(std::string_view windowsPath) {
    return kernel32::ResolveHost(std::string(windowsPath).c_str()).host;
}

}  // namespace kes::machine
