// The machine's standard folders and temporary file names.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesMachinePaths.h"
#include "KesTextResult.h"
#include "KesWinePrefix.h"

using namespace kes::kernel32;

namespace {

constexpr const char* kWindowsFolder = "C:\\WINDOWS";
constexpr const char* kSystemFolder = "C:\\WINDOWS\\SYSTEM";
constexpr const char* kTempFolder = "C:\\WINDOWS\\TEMP\\";

// A prefix's Windows folder as its drive C: spells it ("C:\windows").
std::string PrefixWindowsFolder() {
    const std::filesystem::path host = ChildNoCase(DriveCFolder(), "windows");
    return "C:\\" + kes::machine::AnsiFromUtf8(host.filename().native());
}

std::string WindowsFolder() {
    return kes::machine::Prefix() ? PrefixWindowsFolder() : kWindowsFolder;
}

// What a 32-bit program is given: syswow64 on a 64-bit prefix.
std::string SystemFolder() {
    const kes::machine::WinePrefix* prefix = kes::machine::Prefix();
    if (!prefix) {
        return kSystemFolder;
    }
    const std::string windows = PrefixWindowsFolder();
    const char* name = prefix->win64 ? "syswow64" : "system32";
    const std::filesystem::path host = ChildNoCase(kes::machine::ToHost(windows), name);
    return windows + "\\" + kes::machine::AnsiFromUtf8(host.filename().native());
}

// The prefix's own TEMP when it names a folder on one of its drives, else
// the Windows folder's temp, as the modelled machine has it.
std::string TempFolder() {
    const kes::machine::WinePrefix* prefix = kes::machine::Prefix();
    if (!prefix) {
        return kTempFolder;
    }
    std::string temp = PrefixEnvironmentValue(prefix->root, "TEMP");
    WindowsPath parsed;
    if (temp.size() < 3 || temp[1] != ':' || ParseWindowsPath(temp, parsed) != ERROR_SUCCESS ||
        !FindDrive(parsed.drive)) {
        temp = PrefixWindowsFolder() + "\\temp";
    }
    if (temp.back() != '\\') {
        temp += '\\';
    }
    return temp;
}

// Makes every missing folder of a Windows path, as the temp folder is there
// whenever somebody asks for it.
void MakeFolders(const std::string& folder) {
    for (size_t at = folder.find('\\', 3); at != std::string::npos;
         at = folder.find('\\', at + 1)) {
        CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryA(folder.c_str(), nullptr);
}

std::string TempFileName(std::string_view folder, LPCSTR prefix, UINT number) {
    std::string name(folder);
    if (name.empty() || (name.back() != '\\' && name.back() != '/')) {
        name += '\\';
    }
    name.append(prefix == nullptr ? "" : prefix, prefix == nullptr ? 0 : strnlen(prefix, 3));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", number);
    return name + hex + ".tmp";
}

// Where the search for a free number starts: different for every call, so
// that names made in quick succession seldom meet.
UINT FirstCandidate() {
    static std::atomic<UINT> calls{0};
    const auto ticks =
        static_cast<UINT>(std::chrono::steady_clock::now().time_since_epoch().count() / 1000000);
    return (ticks + calls.fetch_add(1) * 7919u) & 0xFFFFu;
}

bool StoreName(const std::string& name, LPSTR tempFileName) {
    if (name.size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return false;
    }
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return true;
}

}  // namespace

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    return CopyTextResult(WindowsFolder().c_str(), buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
    return CopyTextResult(SystemFolder().c_str(), buffer, size);
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    const std::string temp = TempFolder();
    MakeFolders(temp);
    const DWORD result = CopyTextResult(temp.c_str(), buffer, bufferLength);
    SetLastError(ERROR_SUCCESS);
    return result;
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName) {
    if (pathName == nullptr || tempFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (unique != 0) {
        // A given number only makes the name; the file is the caller's business.
        return StoreName(TempFileName(pathName, prefixString, unique & 0xFFFFu), tempFileName)
                   ? unique
                   : 0;
    }
    UINT number = FirstCandidate();
    for (UINT tried = 0; tried < 0xFFFFu; ++tried, number = (number + 1) & 0xFFFFu) {
        if (number == 0) {
            number = 1;
        }
        const std::string name = TempFileName(pathName, prefixString, number);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        const HANDLE file =
            CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            StoreName(name, tempFileName);
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        const DWORD error = GetLastError();
        // A name taken by a file or a folder moves on to the next number.
        const bool taken = error == ERROR_FILE_EXISTS ||
                           (error == ERROR_ACCESS_DENIED &&
                            GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES);
        if (!taken) {
            SetLastError(error);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
