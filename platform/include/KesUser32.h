// Windows, messages, dialogs, controls and message boxes. The window model is
// ours; display drivers present it (see platform/driver).
#pragma once

#include "KesWin32Types.h"

// ---- message boxes
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNO 0x00000004u
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION 0x00000040u
#define MB_TASKMODAL 0x00002000u

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- dialog templates, as the program's resources carry them (RT_DIALOG)
// Positions and sizes are in dialog units; texts are Windows-1252.
struct KesDialogItem {
    const char* className;  // "BUTTON", "EDIT", "STATIC", "msctls_progress32"
    WORD id;
    const char* text;
    DWORD style;
    DWORD exStyle;
    SHORT x, y, cx, cy;
};

struct KesDialogTemplate {
    DWORD style;
    DWORD exStyle;
    SHORT x, y, cx, cy;
    const char* caption;
    WORD pointSize;
    const char* faceName;
    const KesDialogItem* items;
    WORD itemCount;
};
