// Listing a folder's entries that match a name pattern with * and ?. The
// entries are taken when the search starts: "." and ".." first (except in a
// drive's root, as Windows lists them), the rest in case-insensitive order.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KesAnsiText.h"
#include "KesHandleTable.h"
#include "KesHostFiles.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesMachinePaths.h"
#include "KesShortNames.h"

using namespace kes::kernel32;

namespace {

class FindObject final : public KernelObject {
public:
    explicit FindObject(std::vector<WIN32_FIND_DATAA> found) : entries(std::move(found)) {}
    bool ClosedByCloseHandle() const override { return false; }
    const std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 1;
};

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// Wildcard matching without regard to case. After a mismatch only the last
// '*' seen takes one more character, which keeps the work linear in practice
// and never exponential in the number of stars.
bool MatchesFrom(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t lastStar = std::string_view::npos;
    size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || UpperAnsi(pattern[p]) == UpperAnsi(name[n])) &&
            pattern[p] != '*') {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            lastStar = p++;
            resumeAt = n;
        } else if (lastStar != std::string_view::npos) {
            p = lastStar + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// As on Windows, a pattern ending in ".*" also takes names without an extension ("*.*" is
// everything).
bool Matches(std::string_view pattern, std::string_view name) {
    if (MatchesFrom(pattern, name)) {
        return true;
    }
    const bool endsInAnyExtension =
        pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
    return endsInAnyExtension && name.find('.') == std::string_view::npos &&
           MatchesFrom(pattern.substr(0, pattern.size() - 2), name);
}

void CopyName(char* target, size_t size, std::string_view name) {
    std::memset(target, 0, size);
    std::copy_n(name.begin(), std::min(name.size(), size - 1), target);
}

bool Describe(const std::filesystem::path& host, std::string_view name, std::string_view shortName,
              WIN32_FIND_DATAA& data) {
    struct stat status {};
    if (stat(host.c_str(), &status) != 0 || name.size() >= MAX_PATH) {
        return false;  // a dangling link, or a name no Windows program could hold
    }
    struct stat own {};
    data = {};
    DescribeEntry(status, lstat(host.c_str(), &own) == 0 && S_ISLNK(own.st_mode), data);
    CopyName(data.cFileName, sizeof data.cFileName, name);
    CopyName(data.cAlternateFileName, sizeof data.cAlternateFileName, shortName);
    return true;
}

// The folder part of a pattern ("C:\dir\" of "C:\dir\*.txt") and its host folder.
DWORD FolderOf(std::string_view folderText, std::filesystem::path& host, bool& isRoot) {
    WindowsPath folder;
    const DWORD error =
        ParseWindowsPath(folderText.empty() ? std::string_view(".") : folderText, folder);
    if (error == ERROR_SUCCESS) {
        host = HostOf(folder);
        isRoot = folder.parts.empty();
    }
    return error;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findFileData) {
    if (fileName == nullptr || findFileData == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const std::string_view text = fileName;
    size_t split = text.find_last_of("\\/");
    if (split == std::string_view::npos && text.size() >= 2 && text[1] == ':') {
        split = 1;  // "X:*.txt" searches drive X's current folder
    }
    const std::string_view folderText =
        split == std::string_view::npos ? "" : text.substr(0, split + 1);
    const std::string_view pattern =
        split == std::string_view::npos ? text : text.substr(split + 1);
    if (pattern.empty()) {
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    if (pattern.find_first_of("<>:\"|") != std::string_view::npos) {
        return Fail(ERROR_INVALID_NAME);
    }

    std::filesystem::path folder;
    bool isRoot = false;
    if (const DWORD error = FolderOf(folderText, folder, isRoot); error != ERROR_SUCCESS) {
        return Fail(error);
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }

    std::vector<WIN32_FIND_DATAA> found;
    WIN32_FIND_DATAA data;
    if (!isRoot) {
        for (const char* dots : {".", ".."}) {
            if (Matches(pattern, dots) && Describe(folder / dots, dots, "", data)) {
                found.push_back(data);
            }
        }
    }
    std::vector<std::pair<std::string, std::filesystem::path>> names;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name;
        // A name no Windows program could spell is not shown to them.
        if (!HasWindowsName(it->path().filename().native(), name)) {
            continue;
        }
        if (Matches(pattern, name)) {
            names.emplace_back(std::move(name), it->path());
        }
    }
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return UpperAnsi(a.first) < UpperAnsi(b.first) ||
               (UpperAnsi(a.first) == UpperAnsi(b.first) && a.first < b.first);
    });
    const auto shortNames =
        names.empty() ? std::map<std::string, std::string>{} : ShortNamesIn(folder);
    for (const auto& [name, host] : names) {
        const auto shortName = shortNames.find(UpperAnsi(name));
        if (Describe(host, name, shortName == shortNames.end() ? "" : shortName->second, data)) {
            found.push_back(data);
        }
    }
    if (found.empty()) {
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    *findFileData = found.front();
    SetLastError(ERROR_SUCCESS);
    return AddHandle(std::make_shared<FindObject>(std::move(found)));
}

BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findFileData) {
    const auto search = FindHandleOf<FindObject>(findFile);
    if (!search || findFileData == nullptr) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *findFileData = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE findFile) {
    if (!RemoveHandleOf<FindObject>(findFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
