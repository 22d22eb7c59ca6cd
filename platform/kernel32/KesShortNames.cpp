#include "KesShortNames.h"

#include <algorithm>
#include <set>
#include <vector>

#include "KesAnsiText.h"
#include "KesMachine.h"

namespace kes::kernel32 {
namespace {

bool IsShortNameCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= '0' && c <= '9')) {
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
    const std::string extension =
        dot == std::string_view::npos ? "" : ShortCharacters(name.substr(dot + 1));
    const std::string tail = "~" + std::to_string(number);
    std::string shortName = base.substr(0, std::min<size_t>(6, 8 - tail.size())) + tail;
    if (!extension.empty()) {
        shortName += "." + extension.substr(0, 3);
    }
    return shortName;
}

// Windows-1252 names of a host folder's entries, in byte order.
std::vector<std::string> EntryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(machine::AnsiFromUtf8(it->path().filename().native()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool IsShortName(std::string_view ansiName) {
    if (ansiName.empty() || ansiName == "." || ansiName == "..") {
        return !ansiName.empty();
    }
    const size_t dot = ansiName.find('.');
    const std::string_view base = ansiName.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? "" : ansiName.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 ||
        (dot != std::string_view::npos && extension.empty())) {
        return false;
    }
    const auto valid = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), IsShortNameCharacter);
    };
    return valid(base) && valid(extension);
}

bool IsAliasShaped(std::string_view ansiName) {
    if (!IsShortName(ansiName)) {
        return false;
    }
    const std::string_view base = ansiName.substr(0, ansiName.find('.'));
    const size_t tilde = base.rfind('~');
    return tilde != std::string_view::npos && tilde + 1 < base.size() &&
           std::all_of(base.begin() + static_cast<std::ptrdiff_t>(tilde) + 1, base.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::map<std::string, std::string> ShortNamesIn(const std::filesystem::path& folder) {
    const std::vector<std::string> names = EntryNames(folder);
    std::set<std::string> taken;
    for (const std::string& name : names) {
        if (IsShortName(name)) {
            taken.insert(UpperAnsi(name));
        }
    }
    std::map<std::string, std::string> shortNames;
    for (const std::string& name : names) {
        if (IsShortName(name)) {
            continue;
        }
        unsigned number = 1;
        while (taken.count(Candidate(name, number)) != 0) {
            ++number;
        }
        const std::string shortName = Candidate(name, number);
        taken.insert(shortName);
        shortNames.emplace(UpperAnsi(name), shortName);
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
