// Common controls: the wizard property sheet and the progress bar.
#pragma once

#include "KesUser32.h"

// Registers the progress bar class. The sheet calls register it too.
void InitCommonControls();

// ---- progress bar
#define PROGRESS_CLASSA "msctls_progress32"
#define PBM_SETRANGE (WM_USER + 1)  // lParam MAKELPARAM(low, high); the old range
#define PBM_SETPOS (WM_USER + 2)    // clamped to the range; the old position
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)  // wParam low, lParam high
#define PBM_GETRANGE (WM_USER + 7)    // wParam TRUE: low, else high; lParam PBRANGE* or 0
#define PBM_GETPOS (WM_USER + 8)

struct PBRANGE {
    int iLow;
    int iHigh;
};

// ---- property sheet pages
struct HPROPSHEETPAGE_handle;
typedef HPROPSHEETPAGE_handle* HPROPSHEETPAGE;

struct PROPSHEETPAGEA;
typedef UINT(CALLBACK* LPFNPSPCALLBACKA)(HWND, UINT, PROPSHEETPAGEA*);

#define PSP_DEFAULT 0x00000000u
#define PSP_DLGINDIRECT 0x00000001u  // pResource in place of pszTemplate

// dwSize keeps its Win32 meaning whatever the pointer size: 40 or more is
// the record through pcRefParent, 48 or more the whole record below.
struct PROPSHEETPAGEA {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCSTR pszTemplate;
        const KesDialogTemplate* pResource;
    };
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKA pfnCallback;
    UINT* pcRefParent;
    LPCSTR pszHeaderTitle;
    LPCSTR pszHeaderSubTitle;
};
typedef PROPSHEETPAGEA* LPPROPSHEETPAGEA;
typedef const PROPSHEETPAGEA* LPCPROPSHEETPAGEA;
#define PROPSHEETPAGEA_V1_SIZE 40u
#define PROPSHEETPAGEA_V2_SIZE 48u

// The page's WM_INITDIALOG carries a pointer to the sheet's own copy of the record.
HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);

// ---- property sheet
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND, UINT, LPARAM);

#define PSH_DEFAULT 0x00000000u
#define PSH_PROPSHEETPAGE 0x00000008u  // ppsp holds records, not handles
#define PSH_WIZARD 0x00000020u
#define PSH_USECALLBACK 0x00000100u

#define PSCB_INITIALIZED 1u  // the callback's window is the sheet, before any page exists

// dwSize with its Win32 meaning: 40 or more through pfnCallback, 52 the whole record.
struct PROPSHEETHEADERA {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEA ppsp;
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    union {
        HBITMAP hbmWatermark;
        LPCSTR pszbmWatermark;
    };
    HPALETTE hplWatermark;
    union {
        HBITMAP hbmHeader;
        LPCSTR pszbmHeader;
    };
};
typedef PROPSHEETHEADERA* LPPROPSHEETHEADERA;
typedef const PROPSHEETHEADERA* LPCPROPSHEETHEADERA;
#define PROPSHEETHEADERA_V1_SIZE 40u
#define PROPSHEETHEADERA_V2_SIZE 52u

// Runs a modal wizard from page handles (PSH_WIZARD without PSH_PROPSHEETPAGE;
// other sheets are refused with -1).
// Returns 1 after Finish, 0 after Cancel or the close box, -1 on failure.
// The sheet destroys the page handles it was given.
INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header);

#define PSM_SETCURSEL (WM_USER + 101)           // wParam page index
#define PSM_SETWIZBUTTONS (WM_USER + 112)       // lParam PSWIZB_*
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)  // the page window shown

#define PSWIZB_BACK 0x00000001u
#define PSWIZB_NEXT 0x00000002u
#define PSWIZB_FINISH 0x00000004u  // Finish replaces Next
#define PSWIZB_DISABLEDFINISH 0x00000008u

// Control ids of the wizard's buttons (Cancel is IDCANCEL).
#define KES_IDC_WIZARD_BACK 0x3023
#define KES_IDC_WIZARD_NEXT 0x3024
#define KES_IDC_WIZARD_FINISH 0x3025

// Notifications the sheet sends its pages in WM_NOTIFY. A page answers by
// returning TRUE from its dialog procedure with the result in DWLP_MSGRESULT.
#define PSN_FIRST (0u - 200u)
#define PSN_SETACTIVE (PSN_FIRST - 0u)   // the answer is not read: the page becomes current
#define PSN_KILLACTIVE (PSN_FIRST - 1u)  // nonzero result: stay on the page
#define PSN_APPLY (PSN_FIRST - 2u)
#define PSN_RESET (PSN_FIRST - 3u)
#define PSN_HELP (PSN_FIRST - 5u)
#define PSN_WIZBACK (PSN_FIRST - 6u)      // 0 previous page, -1 stay, else a template id
#define PSN_WIZNEXT (PSN_FIRST - 7u)      // 0 next page, -1 stay, else a template id
#define PSN_WIZFINISH (PSN_FIRST - 8u)    // 0 close the wizard, nonzero stay
#define PSN_QUERYCANCEL (PSN_FIRST - 9u)  // 0 close the wizard, nonzero stay

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
typedef PSHNOTIFY* LPPSHNOTIFY;
