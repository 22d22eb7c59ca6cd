// Host paths as the program sees them: the Windows path of the drive that
// holds them, or the reason why they have none.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "KesAnsiText.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesMachinePaths.h"

namespace kes::kernel32 {
namespace {

// The names of an absolute host path, "." and ".." taken away (".." stops at the root).
std::vector<std::string_view> NormalNames(std::string_view host) {
    std::vector<std::string_view> names;
    size_t start = 0;
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != '/') {
            continue;
        }
        const std::string_view name = host.substr(start, i - start);
        start = i + 1;
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
            continue;
        }
        names.push_back(name);
    }
    return names;
}

// How many of names lie in folder (a normalised absolute host path), or -1
// when folder does not hold them.
int DepthIn(const std::vector<std::string_view>& names, const std::string& folder) {
    const std::vector<std::string_view> own = NormalNames(folder);
    if (own.size() > names.size() || !std::equal(own.begin(), own.end(), names.begin())) {
        return -1;
    }
    return static_cast<int>(own.size());
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// The Windows-1252 form of one host name; the reason when Windows could not hold it.
std::string WindowsName(std::string_view name, std::string& ansi) {
    if (!ExactAnsiFromUtf8(name, ansi)) {
        return "the name " + Quoted(name) + " holds characters that Windows-1252 cannot show";
    }
    for (const char c : ansi) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return "the name " + Quoted(name) + " holds a control character";
        }
        if (std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos) {
            return "the name " + Quoted(name) + " holds '" + std::string(1, c) +
                   "', which Windows names cannot hold";
        }
    }
    if (ansi.back() == '.' || ansi.back() == ' ') {
        return "the name " + Quoted(name) + " ends in a " + (ansi.back() == '.' ? "dot" : "blank") +
               ", which Windows takes off names";
    }
    return {};
}

}  // namespace

bool HasWindowsName(std::string_view hostName, std::string& ansi) {
    return WindowsName(hostName, ansi).empty();
}

HostWindowsForm WindowsFormOfHost(std::string_view host) {
    const std::vector<std::string_view> names = NormalNames(host);
    std::optional<Drive> holder;
    int depth = -1;
    for (Drive& drive : Drives()) {
        const int own = DepthIn(names, drive.folder.native());
        if (own > depth) {
            depth = own;
            holder = std::move(drive);
        }
    }
    if (!holder) {
        return {{}, ERROR_PATH_NOT_FOUND, "no drive of the machine holds it"};
    }
    HostWindowsForm form{{holder->letter, ':', '\\'}, ERROR_SUCCESS, {}};
    std::string ansi;
    for (size_t i = static_cast<size_t>(depth); i < names.size(); ++i) {
        if (std::string problem = WindowsName(names[i], ansi); !problem.empty()) {
            return {{}, ERROR_INVALID_NAME, std::move(problem)};
        }
        form.path += ansi;
        if (i + 1 < names.size()) {
            form.path += '\\';
        }
    }
    return form;
}

}  // namespace kes::kernel32

namespace kes::machine {

WindowsForm WindowsFormOf(const std::filesystem::path& hostPath) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(hostPath, error);
    if (error) {
        return {{}, "it cannot be made absolute"};
    }
    kernel32::HostWindowsForm form = kernel32::WindowsFormOfHost(absolute.native());
    return {std::move(form.path), std::move(form.problem)};
}

std::string ToWindows(const std::filesystem::path& hostPath) {
    return WindowsFormOf(hostPath).path;
}

}  // namespace kes::machine
