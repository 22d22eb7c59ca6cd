#include "KesDestinationCheck.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "KesAdvapi32.h"
#include "KesKernel32.h"

namespace {

constexpr UINT kFullPathText = 16;
constexpr UINT kNoSuchDriveText = 23;
constexpr UINT kReadOnlyDriveText = 24;
constexpr UINT kForbiddenCharacterText = 25;
constexpr UINT kBlankNameText = 26;
constexpr UINT kTooLongText = 27;

// CreateDirectoryA leaves room for an 8.3 name in every folder it makes.
constexpr size_t kLongestFolder = MAX_PATH - 12 - 1;
constexpr DWORD kValueSize = 260;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool HasDrive(const char* text) {
    return text[0] != '\0' && text[1] == ':';
}

// A folder named from the current one ("Shows\Sunset", "D:Shows", "C:")
// would land wherever the current folder happens to be.
bool NamesItsRoot(const char* text) {
    return IsSeparator(HasDrive(text) ? text[2] : text[0]);
}

bool IsForbidden(char c, size_t at) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || std::strchr("<>\"|?*", c) != nullptr || (c == ':' && at != 1);
}

// Windows drops a name's trailing blanks and dots: one of only those is no
// name at all ("." and ".." still lead to a folder).
bool IsBlankName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_not_of(" .") == std::string::npos;
}

// The names of the path, each with what it holds (the drive left out).
template <typename Visit>
bool AnyName(const char* text, Visit visit) {
    std::string name;
    for (const char* c = HasDrive(text) ? text + 2 : text;; ++c) {
        if (*c == '\0' || IsSeparator(*c)) {
            if (visit(name))
                return true;
            name.clear();
            if (*c == '\0')
                return false;
        } else {
            name += *c;
        }
    }
}

KesDestinationCheck Problem(UINT text, const std::string& value) {
    KesDestinationCheck check;
    check.problemText = text;
    check.value = value;
    return check;
}

}  // namespace

KesDestinationCheck KesCheckDestination(const char* typed, size_t longestName,
                                        const std::string& example) {
    for (size_t at = 0; typed[at] != '\0'; ++at)
        if (IsForbidden(typed[at], at))
            return Problem(kForbiddenCharacterText, typed);
    std::string blank;
    if (AnyName(typed, [&](const std::string& name) {
            blank = name;
            return IsBlankName(name);
        }))
        return Problem(kBlankNameText, blank);
    if (!NamesItsRoot(typed))
        return Problem(kFullPathText, example);

    char full[MAX_PATH * 4] = {};
    const DWORD length = GetFullPathNameA(typed, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full)
        return Problem(GetLastError() == ERROR_PATH_NOT_FOUND ? kNoSuchDriveText
                                                              : kForbiddenCharacterText,
                       typed);
    switch (GetDriveTypeA(full)) {
    case DRIVE_NO_ROOT_DIR:
        return Problem(kNoSuchDriveText, full);
    case DRIVE_CDROM:
        return Problem(kReadOnlyDriveText, full);
    default:
        break;
    }
    // Each file's path (folder, separator, name) must fit as well.
    size_t folderLength = length;
    if (folderLength > 3 && IsSeparator(full[folderLength - 1]))
        --folderLength;
    const size_t forFiles = longestName + 2 < MAX_PATH ? MAX_PATH - 2 - longestName : 0;
    const size_t longest = forFiles < kLongestFolder ? forFiles : kLongestFolder;
    if (folderLength > longest)
        return Problem(kTooLongText, std::to_string(longest));

    KesDestinationCheck check;
    check.fullPath = full;
    return check;
}

std::string KesDestinationProblemText(HINSTANCE module, const KesDestinationCheck& check) {
    char format[256] = {};
    LoadStringA(module, check.problemText, format, sizeof format);
    char text[1024] = {};
    // Only texts of the program's own string table are used as a format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format, check.value.c_str());
#pragma GCC diagnostic pop
    return text;
}

std::string KesProgramFilesFolder() {
    std::string result = "C:\\";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return result;
    // One byte more than the size passed, so that a value stored without its
    // terminator still reads as a terminated text.
    char value[kValueSize + 1] = {};
    DWORD size = kValueSize;
    if (RegQueryValueExA(key, "ProgramFilesDir", nullptr, nullptr, reinterpret_cast<LPBYTE>(value),
                         &size) == ERROR_SUCCESS)
        result = value;
    RegCloseKey(key);
    return result;
}
