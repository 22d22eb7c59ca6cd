/*
 * Wizard sheet. Pages are kept in an owning list, and when Show runs PropertySheetA modally their
 * handles are copied into a fixed array of at most kMaxPages. The sheet window is learned in the
 * callback through a file-level pointer. The navigation methods send messages to that window, so
 * they act only while the wizard is open.
 */
#include "KesPropertySheet.h"

#include <cstring>

#include "KesApp.h"
#include "KesPropertyPage.h"

namespace {

// The sheet being created: its callback learns the window before any page
// initialises. One sheet is created at a time.
KesPropertySheet* sheetUnderConstruction = nullptr;

constexpr DWORD kHeaderSize = 52;  // the record through hbmHeader

}  // namespace

KesPropertySheet::KesPropertySheet() {
    std::memset(&header, 0, sizeof header);
    std::memset(pageHandles, 0, sizeof pageHandles);
}

KesPropertySheet::~KesPropertySheet() {
    Clear();
}

int KesPropertySheet::AddPage(KesPropertyPage* page) {
    page->SetSheet(this);
    return pages.AddTail(page);
}

void KesPropertySheet::Show(HWND parent) {
    std::memset(pageHandles, 0, sizeof pageHandles);
    int count = 0;
    for (KesPropertyPage* page : pages) {
        // Pages past kMaxPages are left out of the wizard but stay owned, and Clear destroys them.
        if (count == kMaxPages)
            break;
        pageHandles[count++] = page->GetHandle();
    }
    std::memset(&header, 0, sizeof header);
    header.dwSize = kHeaderSize;
    header.dwFlags = PSH_WIZARD | PSH_USECALLBACK;
    header.hwndParent = parent;
    header.hInstance = KesGetApp()->GetInstance();
    header.pszCaption = "Install";
    header.nPages = static_cast<UINT>(count);
    header.nStartPage = 0;
    header.phpage = pageHandles;
    header.pfnCallback = SheetCallback;
    // Set just before PropertySheetA, so the callback, which receives no object pointer, can find
    // this sheet.
    sheetUnderConstruction = this;
    PropertySheetA(&header);
    sheetUnderConstruction = nullptr;
    // The window is gone once PropertySheetA returns; clearing the handle keeps later calls from
    // using a stale one.
    hSheetWindow = nullptr;
}

int CALLBACK KesPropertySheet::SheetCallback(HWND window, UINT message, LPARAM /*lParam*/) {
    // The pointer is cleared on its first use, so a later sheet's callback cannot write into this
    // one.
    if (message == PSCB_INITIALIZED && sheetUnderConstruction) {
        sheetUnderConstruction->hSheetWindow = window;
        sheetUnderConstruction = nullptr;
    }
    return 0;
}

void KesPropertySheet::SetCurrentPage(int index) {
    SendMessageA(hSheetWindow, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void KesPropertySheet::SetWizardButtons(DWORD flags) {
    SendMessageA(hSheetWindow, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

void KesPropertySheet::End() {
    EndDialog(hSheetWindow, 0);
}

void KesPropertySheet::Centre() {
    RECT rect;
    GetWindowRect(hSheetWindow, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Example: a 500-by-400 window on a 1920-by-1080 screen moves to 710, 340.
    MoveWindow(hSheetWindow, screenWidth / 2 - width / 2, screenHeight / 2 - height / 2, width,
               height, TRUE);
}

void KesPropertySheet::Clear() {
    pages.Clear();
}
