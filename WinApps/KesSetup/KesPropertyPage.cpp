/*
 * Page base. The constructor registers the page with the shell, carrying the object pointer in
 * lParam. DialogProc recovers that pointer in WM_INITDIALOG, stores it in the window's user data
 * and calls OnInitDialog; later messages go through HandleMessage to the virtual operations.
 * Notification answers go back through DWLP_MSGRESULT. The page owns its side picture and its
 * title font.
 */
#include "KesPropertyPage.h"

#include <cstring>

#include "KesControlTemplate.h"
#include "KesDIB.h"
#include "KesPalette.h"
#include "KesPropertySheet.h"
#include "KesSetup.h"

namespace {

constexpr UINT kPageRecordSize = 48;  // the record through pszHeaderSubTitle
constexpr WORD kSidePictureId = 108;
constexpr int kFrameId = 1016;
constexpr int kProductTextId = 1015;
constexpr int kTitleId = 1020;

}  // namespace

KesPropertyPage::KesPropertyPage(int templateId) : iTemplateId(templateId) {
    std::memset(&description, 0, sizeof description);
    // A fixed record size is given in place of sizeof. With dwFlags 0, none of the optional title
    // or icon fields are used.
    description.dwSize = kPageRecordSize;
    description.dwFlags = 0;
    description.hInstance = Setup().GetInstance();
    description.pszTemplate = MAKEINTRESOURCEA(templateId);
    description.pfnDlgProc = DialogProc;
    // The shell passes a copy of this record to WM_INITDIALOG, and DialogProc reads the page
    // pointer back from its lParam.
    description.lParam = reinterpret_cast<LPARAM>(this);
    hPage = CreatePropertySheetPageA(&description);
}

KesPropertyPage::~KesPropertyPage() {
    delete pSidePicture;
    if (hTitleFont)
        DeleteObject(hTitleFont);
}

KesSetup& KesPropertyPage::Setup() {
    return *static_cast<KesSetup*>(KesGetApp());
}

int KesPropertyPage::OnWizardNext() {
    return 0;
}

int KesPropertyPage::OnWizardBack() {
    return 0;
}

int KesPropertyPage::OnWizardFinish() {
    pSheet->End();
    return 0;
}

void KesPropertyPage::OnInitDialog() {
    // Without bitmap resource 108, pSidePicture stays null and PaintSidePicture draws nothing.
    if (HRSRC resource =
            FindResourceA(Setup().GetInstance(), MAKEINTRESOURCEA(kSidePictureId), RT_BITMAP)) {
        if (HGLOBAL data = LoadResource(Setup().GetInstance(), resource)) {
            pSidePicture = new KesDIB;
            pSidePicture->Attach(LockResource(data));
        }
    }

    hTitleFont = CreateFontA(28, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, "Ariel");
    if (hTitleFont)
        SendMessageA(GetDlgItem(hPageWindow, kTitleId), WM_SETFONT,
                     reinterpret_cast<WPARAM>(hTitleFont), 0);

    KesFillControlTemplate(hPageWindow, kProductTextId, Setup().info.strProductName);
}

void KesPropertyPage::OnSetActive() {}

void KesPropertyPage::OnKillActive() {}

void KesPropertyPage::OnShowWindow(WPARAM /*wParam*/, LPARAM /*lParam*/) {}

BOOL KesPropertyPage::OnCommand(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return FALSE;
}

int KesPropertyPage::OnQueryCancel() {
    // Returning 0 lets the sheet close; bWizardCancelled records that the user chose to.
    Setup().bWizardCancelled = true;
    return 0;
}

BOOL KesPropertyPage::HandleMessage(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SHOWWINDOW:
        OnShowWindow(wParam, lParam);
        // Returning FALSE leaves default dialog handling to run after these two messages.
        return FALSE;
    case WM_PAINT:
        PaintSidePicture();
        return FALSE;
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_NOTIFY:
        break;
    default:
        return FALSE;
    }

    int result = 0;
    // Six notifications are handled. The four that carry an answer store it in DWLP_MSGRESULT and
    // return TRUE, because the sheet reads a dialog procedure's answer from there. The two
    // activation changes return FALSE and set no result.
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case PSN_QUERYCANCEL:
        result = OnQueryCancel();
        break;
    case PSN_WIZFINISH:
        result = OnWizardFinish();
        break;
    case PSN_WIZNEXT:
        result = OnWizardNext();
        break;
    case PSN_WIZBACK:
        result = OnWizardBack();
        break;
    case PSN_KILLACTIVE:
        OnKillActive();
        return FALSE;
    case PSN_SETACTIVE:
        OnSetActive();
        return FALSE;
    default:
        return FALSE;
    }
    SetWindowLongPtrA(hPageWindow, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CALLBACK KesPropertyPage::DialogProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* sheetCopy = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        auto* page = reinterpret_cast<KesPropertyPage*>(sheetCopy->lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page));
        page->hPageWindow = window;
        page->OnInitDialog();
        return FALSE;
    }
    // Messages that arrive before WM_INITDIALOG find no pointer in the user data and get FALSE.
    auto* page = reinterpret_cast<KesPropertyPage*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!page)
        return FALSE;
    return page->HandleMessage(window, message, wParam, lParam);
}

void KesPropertyPage::PaintSidePicture() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hPageWindow, &paint);
    if (pSidePicture) {
        KesPalette palette;
        palette.SetStandardColours();
        // The standard palette is selected and realised before drawing, so the picture maps onto
        // the same 256 colours. A fresh palette object is built on each paint.
        HPALETTE previous = SelectPalette(dc, palette.GetHandle(), FALSE);
        RealizePalette(dc);
        if (HWND frame = GetDlgItem(hPageWindow, kFrameId)) {
            RECT rect;
            GetWindowRect(frame, &rect);
            POINT topLeft = {rect.left, rect.top};
            POINT bottomRight = {rect.right, rect.bottom};
            ScreenToClient(hPageWindow, &topLeft);
            // The frame's screen rectangle is converted to page coordinates, and the whole picture
            // is stretched into it.
            ScreenToClient(hPageWindow, &bottomRight);
            const BITMAPINFOHEADER* header = pSidePicture->GetHeader();
            StretchDIBits(dc, topLeft.x, topLeft.y, bottomRight.x - topLeft.x,
                          bottomRight.y - topLeft.y, 0, 0, header->biWidth, header->biHeight,
                          pSidePicture->GetBits(), pSidePicture->GetInfo(), DIB_RGB_COLORS,
                          SRCCOPY);
        }
        // The palette is deleted with its object; the device context must
        // not be left holding it.
        if (previous)
            SelectPalette(dc, previous, FALSE);
    }
    EndPaint(hPageWindow, &paint);
}
