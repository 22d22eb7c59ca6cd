// GetShortPathNameA: every existing name of the path in its 8.3 form, the
// path's own form (drive, separators, relative start) kept as written.
#include <sys/stat.h>

#include "KesAnsiText.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesMachinePaths.h"
#include "KesShortNames.h"
#include "KesTextResult.h"

using namespace kes::kernel32;

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The text of the path up to where its names start, and the folder it stands for.
size_t StartOf(std::string_view path, WindowsPath& start, DWORD& error) {
    size_t names = 0;
    if (path.size() >= 2 && path[1] == ':') {
        names = 2;
    }
    while (names < path.size() && IsSeparator(path[names])) {
        ++names;
    }
    error = ParseWindowsPath(names == 0 ? std::string_view(".") : path.substr(0, names), start);
    return names;
}

// Every name is already an 8.3 name (none is "." or "..").
bool AllShortNames(std::string_view names) {
    size_t start = 0;
    for (size_t i = 0; i <= names.size(); ++i) {
        if (i == names.size() || IsSeparator(names[i])) {
            const std::string_view name = names.substr(start, i - start);
            if (!name.empty() && (name == "." || name == ".." || !IsShortName(name))) {
                return false;
            }
            start = i + 1;
        }
    }
    return true;
}

}  // namespace

BOOL KesIsShortName(LPCSTR name) {
    if (name == nullptr)
        return FALSE;
    const std::string_view text = name;
    return text.find_first_of("\\/") == std::string_view::npos && text != "." && text != ".." &&
           IsShortName(text);
}

DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD bufferLength) {
    if (longPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string_view path = longPath;
    struct stat status {};
    DWORD error = ERROR_SUCCESS;
    // A host path is shortened in its Windows form.
    std::string windowsForm;
    if (IsHostAbsolute(path)) {
        WindowsPath parsed;
        if (const DWORD parseError = ParseWindowsPath(path, parsed); parseError != ERROR_SUCCESS) {
            SetLastError(parseError);
            return 0;
        }
        windowsForm = parsed.Text();
        path = windowsForm;
        longPath = windowsForm.c_str();
    }

    WindowsPath current;
    size_t pos = StartOf(path, current, error);
    // Such a path comes back as written once it is known to exist: one look
    // at the whole path in place of one per name.
    if (error == ERROR_SUCCESS && AllShortNames(path.substr(pos))) {
        if (StatResolved(ResolveHost(longPath), status, error)) {
            return CopyTextResult(path, shortPath, bufferLength);
        }
        error = ERROR_SUCCESS;  // the walk below tells which name is missing
    }
    std::string result(path.substr(0, pos));
    // The host path of current, followed name by name as the walk goes down.
    std::filesystem::path host = error == ERROR_SUCCESS ? HostOf(current) : std::filesystem::path{};
    bool examined = false;  // status holds host's facts
    while (error == ERROR_SUCCESS && pos < path.size()) {
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        const std::string_view name = path.substr(pos, end - pos);
        WindowsPath next;
        error = ParseWindowsPath(current.Text() + "\\" + std::string(name), next);
        if (error == ERROR_SUCCESS && !next.parts.empty() &&
            next.parts.size() > current.parts.size()) {
            std::filesystem::path entry = ChildNoCase(host, next.parts.back());
            if (!StatHost(entry, status, error)) {
                break;
            }
            result +=
                IsShortName(name)
                    ? std::string(name)
                    : ShortNameOf(host, kes::machine::AnsiFromUtf8(entry.filename().native()));
            host = std::move(entry);
            examined = true;
        } else {
            result += name;  // "." and ".." stay as written
            if (error == ERROR_SUCCESS) {
                host = HostOf(next);
                examined = false;
            }
        }
        current = next;
        for (pos = end; pos < path.size() && IsSeparator(path[pos]); ++pos) {
            result += path[pos];
        }
    }
    if (error == ERROR_SUCCESS && !examined && !StatHost(host, status, error)) {
        error = error == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : error;
    }
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    return CopyTextResult(result, shortPath, bufferLength);
}
