// Windows, messages, dialogs, controls and message boxes. The window model is
// ours; display drivers present it (see platform/driver).
#pragma once

#include "KesWin32Types.h"

#ifndef CALLBACK
#define CALLBACK
#endif

// ---- errors of the window calls
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L

// ---- message boxes
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION 0x00000040u
#define MB_ICONASTERISK MB_ICONINFORMATION
#define MB_ICONMASK 0x000000F0u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shows the box through the display driver and returns the button chosen;
// 0 with ERROR_INVALID_PARAMETER for an unknown button set.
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

// ---- window procedures and classes
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;  // bytes of window data, read with Get/SetWindowLong(Ptr)A at 0 and up
    HINSTANCE hInstance;
    HICON hIcon;
    HANDLE hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Returns a nonzero atom, 0 when the name is taken or missing.
WORD RegisterClassA(const WNDCLASSA* windowClass);
int GetClassNameA(HWND window, LPSTR className, int maxCount);

// ---- window styles
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_SYSMENU 0x00080000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u

#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTROLPARENT 0x00010000u  // the dialog keys walk into its children

#define DS_SETFONT 0x00000040u
#define DS_MODALFRAME 0x00000080u
#define DS_CONTROL 0x00000400u  // a dialog inside a dialog: made WS_EX_CONTROLPARENT
#define DS_CENTER 0x00000800u

#define SS_LEFT 0x00000000u
#define SS_CENTER 0x00000001u
#define SS_RIGHT 0x00000002u
#define SS_BLACKFRAME 0x00000007u
#define SS_ETCHEDHORZ 0x00000010u
#define SS_TYPEMASK 0x0000001Fu
#define SS_NOPREFIX 0x00000080u

#define BS_PUSHBUTTON 0x00000000u
#define BS_DEFPUSHBUTTON 0x00000001u
#define BS_CHECKBOX 0x00000002u
#define BS_AUTOCHECKBOX 0x00000003u
#define BS_TYPEMASK 0x0000000Fu
#define BS_MULTILINE 0x00002000u

#define ES_LEFT 0x00000000u
#define ES_AUTOHSCROLL 0x00000080u
#define ES_READONLY 0x00000800u

// ---- messages
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SETFOCUS 0x0007u   // wParam the window that lost the focus
#define WM_KILLFOCUS 0x0008u  // wParam the window that gets it
#define WM_SIZE 0x0005u
#define WM_ENABLE 0x000Au
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_NEXTDLGCTL 0x0028u
#define WM_NOTIFY 0x004Eu
#define WM_GETDLGCODE 0x0087u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_LBUTTONDOWN 0x0201u
#define WM_USER 0x0400u

// Dialogs: the default push button's id. DM_GETDEFID answers
// MAKELONG(id, DC_HASDEFID), or 0 when the dialog has none.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534Bu

#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_SETSTYLE 0x00F4u  // wParam the button type (BS_PUSHBUTTON, BS_DEFPUSHBUTTON)
#define BM_CLICK 0x00F5u     // as a mouse click: the button takes the focus and acts
#define BST_UNCHECKED 0u
#define BST_CHECKED 1u
#define BN_CLICKED 0u

#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_LIMITTEXT 0x00C5u
#define EN_CHANGE 0x0300u

// What a control asks of the dialog keys (WM_GETDLGCODE).
#define DLGC_WANTARROWS 0x0001u
#define DLGC_WANTTAB 0x0002u
#define DLGC_WANTALLKEYS 0x0004u
#define DLGC_WANTMESSAGE 0x0004u
#define DLGC_HASSETSEL 0x0008u  // an edit: the dialog selects its text when it gets the focus
#define DLGC_DEFPUSHBUTTON 0x0010u
#define DLGC_UNDEFPUSHBUTTON 0x0020u
#define DLGC_WANTCHARS 0x0080u
#define DLGC_STATIC 0x0100u
#define DLGC_BUTTON 0x2000u

// Virtual keys (letters and digits are their upper-case characters).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12  // Alt
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E

#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))

// WM_CREATE's lParam. A window procedure that answers -1 stops the creation.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

// Header of every WM_NOTIFY.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes posted messages first, then lets the display driver deliver pending
// user input, then hands out WM_PAINT for windows that need painting.
// Filters: a null window takes messages for every window of the thread;
// first and last 0 take every message.
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
// The display driver posts the characters its keys make (WM_CHAR, WM_SYSCHAR)
// itself, after the key's WM_KEYDOWN: there is nothing to translate, always FALSE.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- windows
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);  // visible itself and every parent visible
BOOL IsWindowEnabled(HWND window);

#define SW_HIDE 0
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10
BOOL ShowWindow(HWND window, int command);    // the previous visibility
BOOL EnableWindow(HWND window, BOOL enable);  // nonzero when it was disabled

HWND GetParent(HWND window);             // the parent of a child, the owner of a top-level window
BOOL IsChild(HWND parent, HWND window);  // window lies below parent, through children only
#define GW_HWNDNEXT 2
#define GW_OWNER 4
#define GW_CHILD 5
HWND GetWindow(HWND window, UINT relation);  // children in creation order

int GetWindowTextA(HWND window, LPSTR text, int maxCount);
int GetWindowTextLengthA(HWND window);
BOOL SetWindowTextA(HWND window, LPCSTR text);

// Window data. Negative indexes name the standard values; 0 and up address
// the class's extra bytes. Values are pointer-sized on this machine.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_USERDATA (-21)
// Dialog windows' extra bytes.
#define DWLP_MSGRESULT 0
#define DWL_MSGRESULT 0
#define DWLP_DLGPROC (static_cast<int>(sizeof(LRESULT)))
#define DWLP_USER (DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC)))
#define DLGWINDOWEXTRA (DWLP_USER + static_cast<int>(sizeof(LONG_PTR)))

LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);  // stored sign-extended
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA

// ---- dialogs
// The template is found with FindResourceA(instance, name, RT_DIALOG). Returns
// the value given to EndDialog, or -1 when the dialog cannot be made.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                        LPARAM initParam);
// A modeless dialog (a child when the template has WS_CHILD), made hidden
// unless the template has WS_VISIBLE; WM_SETFONT and WM_INITDIALOG are sent.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const KesDialogTemplate* dialogTemplate,
                                HWND parent, DLGPROC dialogProc, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// The dialog manager's keys: Tab and Shift+Tab walk the tab stops (into
// children with WS_EX_CONTROLPARENT), Return presses the focused push button
// or else the default one, Escape is IDCANCEL, Alt+letter (or the letter
// alone where the focus takes no characters) the control whose text
// underlines it. Any other message of the dialog's windows is dispatched.
// FALSE for a message that is not the dialog's.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
// The next (or previous) visible, enabled WS_TABSTOP control after control,
// round the end; from null the first (or last). Null when there is none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// Upper-cases Windows-1252 text in place, accented letters too; a pointer
// whose high bits are 0 is one character, and the result is its upper case.
LPSTR CharUpperA(LPSTR text);

// ---- keyboard focus
// One focus for the thread. Moving it sends WM_KILLFOCUS and WM_SETFOCUS;
// a window that is hidden, disabled or destroyed loses it (to nobody).
HWND SetFocus(HWND window);  // the window that had it
HWND GetFocus();
// The state of a key as of the last key message taken from the queue:
// negative while down.
SHORT GetKeyState(int virtualKey);

// ---- placement and metrics
BOOL GetWindowRect(HWND window, LPRECT rect);  // screen coordinates
BOOL GetClientRect(HWND window, LPRECT rect);  // origin 0, 0
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
// x and y are screen coordinates for a top-level window, the parent's client
// coordinates for a child.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
// One screen: the virtual screen is the primary one. Unknown metrics read 0.
int GetSystemMetrics(int index);

// ---- painting
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);  // validates the window
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // the whole window
BOOL UpdateWindow(HWND window);  // sends WM_PAINT now when the window needs it

// ---- how the program's run ended (an extension of ours)
// The program tells the user's side in one word ("installed", "failed",
// "cancelled", "declined"); the headless display driver ends its transcript
// with "result: WORD".
void KesReportRunResult(LPCSTR result);

// ---- a request from outside to close the program: the session ends, or the
// process is asked to stop (SIGTERM, SIGINT, SIGHUP). From then on the
// display driver acts for the user as one who wants out: Cancel wherever the
// program waits or works, the withdrawing answer in every message box.
// KesRequestClose is safe to call from a signal handler.
void KesRequestClose();
BOOL KesCloseRequested();

// The program waits for what another program holds (reason: what, in
// Windows-1252), and the display driver may tell the user; null when the
// wait is over.
void KesShowWaiting(LPCSTR reason);
