// The window classes every thread has: dialogs ("#32770") and the standard
// controls ("STATIC", "BUTTON", "EDIT").
#pragma once

#include "KesWindowModel.h"

namespace kes::user32 {

void RegisterSystemClasses(WindowModel& model);

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr const char* kDialogClass = "#32770";

}  // namespace kes::user32
