#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "KesAnsiText.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesModuleHandle.h"

namespace kes::kernel32 {
namespace {

// The traditional load address of an executable; any non-null value would do.
constexpr ULONG_PTR kMainModuleAddress = 0x00400000;

std::string ExecutableHostPath() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) {
        return {};
    }
    path.resize(static_cast<size_t>(length));
    return path;
}

// The program's Windows path; a host path without one is given as it is, so
// that whatever fails to open it names the folder to the user.
std::string ExecutablePath() {
    const std::string host = ExecutableHostPath();
    const machine::WindowsForm form = machine::WindowsFormOf(host);
    return form.path.empty() ? machine::AnsiFromUtf8(host) : form.path;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

HMODULE MainModule() {
    return reinterpret_cast<HMODULE>(kMainModuleAddress);
}

bool IsMainModule(HMODULE module) {
    return module == nullptr || module == MainModule();
}

}  // namespace kes::kernel32

using namespace kes::kernel32;

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName == nullptr) {
        return MainModule();
    }
    // By name only the executable itself is known, with or without its extension.
    const std::string own = FileNameOf(ExecutablePath());
    const std::string asked = FileNameOf(moduleName);
    const size_t dot = own.rfind('.');
    if (EqualNoCaseAnsi(asked, own) ||
        (dot == std::string::npos && EqualNoCaseAnsi(asked, own + ".exe"))) {
        return MainModule();
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    if (!IsMainModule(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::string path = ExecutablePath();
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A short buffer receives the truncated, terminated name; the result is then the size.
    const size_t copied = std::min<size_t>(path.size(), size - 1);
    std::memcpy(fileName, path.data(), copied);
    fileName[copied] = '\0';
    if (copied < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(copied);
}
