/*
 * Shows the setup's message boxes: a string-table format filled with printf-style arguments, or a
 * caller's text, each under caption string 2 with the exclamation icon and no owner window.
 */
#include <cstdarg>
#include <cstring>

#include "KesDestinationCheck.h"
#include "KesSetup.h"

namespace {

constexpr UINT kCaptionText = 2;
constexpr int kMessageSize = 1024;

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
    // A zero length, or one that fills the buffer, gives no usable name; the fallback words then
    // fill the %s of string 17.
    if (length == 0 || length >= sizeof store)
        std::strcpy(store, "of this machine");
    ReportError(17, store);
}

void KesSetup::ReportText(const char* text) {
    KesString shown;
    // The limit kMessageSize - 1 matches what ReportError's message buffer can hold.
    shown.Assign(text, kMessageSize - 1);
    KesString caption;
    caption.LoadText(hInstance, kCaptionText);
    MessageBoxA(nullptr, shown, caption, MB_ICONEXCLAMATION);
}

KesString KesSetup::GetDefaultDirectory() {
    return KesString(KesProgramFilesFolder().c_str());
}
