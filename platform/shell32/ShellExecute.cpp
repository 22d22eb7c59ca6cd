// ShellExecuteA: never a shell; see ShellExecuteTargets.h for what it runs.
#include <cstring>
#include <string>

#include "KesCrt.h"
#include "KesKernel32.h"
#include "KesShell32.h"
#include "ShellExecuteTargets.h"

namespace {

// The part of rundll32's parameters that names the Display control panel's screensaver entry; it
// is matched without regard to case.
constexpr char kScreenSaverEntry[] = "desk.cpl,InstallScreenSaver";
constexpr INT_PTR kStarted = 42;  // any value above 32 means success

HINSTANCE Result(INT_PTR value) {
    return reinterpret_cast<HINSTANCE>(value);
}

// Keeps only the part after the last '\\', '/' or ':'. So "C:\\WINDOWS\\RUNDLL32.EXE" and
// "rundll32" match, and "rundll32.exe.bak" does not.
bool IsRundll32(const char* file) {
    const char* name = file;
    for (const char* p = file; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    return crt::CompareNoCase(name, "rundll32.exe") == 0 ||
           crt::CompareNoCase(name, "rundll32") == 0;
}

// The screensaver's name when parameters call the Display control panel's entry.
bool ScreenSaverName(const char* parameters, std::string& name) {
    // prefix is the entry's length without its terminator. strnlen stops head at a shorter
    // parameter string, so it never reads past its end.
    const size_t prefix = sizeof kScreenSaverEntry - 1;
    std::string head(parameters, strnlen(parameters, prefix));
    if (crt::CompareNoCase(head.c_str(), kScreenSaverEntry) != 0)
        return false;
    const char* rest = parameters + prefix;
    // The entry must end here. "desk.cpl,InstallScreenSaverX" is refused, while the entry alone
    // yields an empty name, which KesInstallScreenSaver reports as SE_ERR_FNF.
    if (*rest && *rest != ' ')
        return false;
    while (*rest == ' ')
        ++rest;
    name = rest;
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    return true;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand) {
    // A null or empty verb counts as "open".
    if (verb && *verb && crt::CompareNoCase(verb, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (!file || !*file)
        return Result(SE_ERR_FNF);

    std::string name;
    if (IsRundll32(file) && ScreenSaverName(parameters ? parameters : "", name)) {
        const INT_PTR result = KesInstallScreenSaver(name.c_str());
        // Every success code becomes kStarted; failure codes pass through unchanged.
        return Result(result > 32 ? kStarted : result);
    }

    std::string path = file;
    // path[0] exists because file is not empty. For example, file "a.txt" with directory
    // "C:\\Docs" gives "C:\\Docs\\a.txt", while "D:x" or "\\x" is kept as given.
    const bool relative =
        !(path.size() >= 2 && path[1] == ':') && path[0] != '\\' && path[0] != '/';
    if (relative && directory && *directory) {
        path = directory;
        if (path.back() != '\\')
            path += '\\';
        path += file;
    }
    const INT_PTR result = KesOpenWithHostLauncher(path.c_str());
    return Result(result > 32 ? kStarted : result);
}
