/*
 * Formats a dialog control's own text as a printf format with one string or int value and writes
 * the result back, using one template for both overloads.
 */
#include "KesControlTemplate.h"

#include "KesString.h"

namespace {

constexpr int kTextSize = 1024;

// The format is the control's text from the program's own dialog resources.
template <class T>
void Fill(HWND dialog, int controlId, T value) {
    char format[kTextSize] = {};
    GetDlgItemTextA(dialog, controlId, format, kTextSize);
    KesString text = format;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // KesString::Format keeps the old text when the output would not fit, so the control then
    // shows its template unchanged.
    text.Format(format, value);
#pragma GCC diagnostic pop
    SetDlgItemTextA(dialog, controlId, text);
}

}  // namespace

void KesFillControlTemplate(HWND dialog, int controlId, const char* value) {
    Fill(dialog, controlId, value);
}

void KesFillControlTemplate(HWND dialog, int controlId, int value) {
    Fill(dialog, controlId, value);
}
