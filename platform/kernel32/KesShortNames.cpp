#include "KesShortNames.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "KesAnsiText.h"
#include "KesMachine.h"

namespace kes::kernel32 {
namespace {

bool IsShortNameCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

std::string ShortCharacters(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '.') {
            out += IsShortNameCharacter(c) ? UpperAnsi(c) : '_';
        }
    }
    return out;
}

std::string Candidate(std::string_view ansiName, unsigned number) {
    std::string_view name = ansiName;
    while (!name.empty() && name.front() == '.') {
        name.remove_prefix(1);
    }
    const size_t dot = name.rfind('.');
    const std::string base = ShortCharacters(name.substr(0, dot));
    const std::string extension = dot == std::string_view::npos ? "" : ShortCharacters(name.substr(dot + 1));
    const std::string tail = "~" + std::to_string(number);
    std::string shortName = base.substr(0, std::min<size_t>(6, 8 - tail.size())) + tail;
    if (!extension.empty()) {
        shortName += "." + extension.substr(0, 3);
    }
    return shortName;
}

struct Entry {
    struct timespec born;
    std::string ansiName;
};

// Birth time where the host file system records it, else the last change.
struct timespec BirthOf(const std::filesystem::path& path) {
    struct statx status {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &status) != 0) {
        return {0, 0};
    }
    const struct statx_timestamp& time = (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_ctime;
    return {time.tv_sec, static_cast<long>(time.tv_nsec)};
}

std::vector<Entry> EntriesInCreationOrder(const std::filesystem::path& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back({BirthOf(it->path()), machine::AnsiFromUtf8(it->path().filename().native())});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.born.tv_sec, a.born.tv_nsec, a.ansiName) <
               std::tie(b.born.tv_sec, b.born.tv_nsec, b.ansiName);
    });
    return entries;
}

}  // namespace

bool IsShortName(std::string_view ansiName) {
    if (ansiName.empty() || ansiName == "." || ansiName == "..") {
        return !ansiName.empty();
    }
    const size_t dot = ansiName.find('.');
    const std::string_view base = ansiName.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? "" : ansiName.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 ||
        (dot != std::string_view::npos && extension.empty())) {
        return false;
    }
    const auto valid = [](std::string_view part) { return std::all_of(part.begin(), part.end(), IsShortNameCharacter); };
    return valid(base) && valid(extension);
}

std::map<std::string, std::string> ShortNamesIn(const std::filesystem::path& folder) {
    const std::vector<Entry> entries = EntriesInCreationOrder(folder);
    std::set<std::string> taken;
    for (const Entry& entry : entries) {
        if (IsShortName(entry.ansiName)) {
            taken.insert(UpperAnsi(entry.ansiName));
        }
    }
    // Earlier entries took their numbers first.
    std::map<std::string, std::string> shortNames;
    for (const Entry& entry : entries) {
        if (IsShortName(entry.ansiName)) {
            continue;
        }
        unsigned number = 1;
        while (taken.count(Candidate(entry.ansiName, number)) != 0) {
            ++number;
        }
        const std::string shortName = Candidate(entry.ansiName, number);
        taken.insert(shortName);
        shortNames.emplace(UpperAnsi(entry.ansiName), shortName);
    }
    return shortNames;
}

std::string ShortNameOf(const std::filesystem::path& folder, std::string_view ansiName) {
    if (IsShortName(ansiName)) {
        return std::string(ansiName);
    }
    const auto shortNames = ShortNamesIn(folder);
    const auto found = shortNames.find(UpperAnsi(ansiName));
    return found != shortNames.end() ? found->second : Candidate(ansiName, 1);
}

}  // namespace kes::kernel32
