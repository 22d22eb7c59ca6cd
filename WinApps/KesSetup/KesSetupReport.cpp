#include <cstdarg>
#include <cstring>

#include "KesSetup.h"

namespace {

constexpr UINT kCaptionText = 2;
constexpr int kMessageSize = 1024;
constexpr DWORD kValueSize = 260;

}  // namespace

void KesSetup::ReportError(UINT id, ...) {
    KesString format;
    format.LoadText(hInstance, id);
    char message[kMessageSize] = {};
    va_list arguments;
    va_start(arguments, id);
    wvsprintfA(message, format, arguments);
    va_end(arguments);
    KesString caption;
    caption.LoadText(hInstance, kCaptionText);
    MessageBoxA(nullptr, message, caption, MB_ICONEXCLAMATION);
}

void KesSetup::ReportUnusableRegistry() {
    char store[kMessageSize] = {};
    const DWORD length = KesGetRegistryFileA(store, sizeof store);
    if (length == 0 || length >= sizeof store)
        std::strcpy(store, "of this machine");
    ReportError(17, store);
}

void KesSetup::ReportText(const char* text) {
    KesString shown;
    shown.Assign(text, kMessageSize - 1);
    KesString caption;
    caption.LoadText(hInstance, kCaptionText);
    MessageBoxA(nullptr, shown, caption, MB_ICONEXCLAMATION);
}

KesString KesSetup::GetDefaultDirectory() {
    KesString result = "C:\\";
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
