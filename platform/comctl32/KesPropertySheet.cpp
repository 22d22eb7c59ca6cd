// The wizard property sheet: a modal dialog holding the pages in turn, with
// Back, Next, Finish and Cancel, that asks the pages through PSN_ notifications.
#include <algorithm>
#include <string>
#include <vector>

#include "KesModalLoop.h"
#include "KesSheetPages.h"

using namespace kes::comctl32;

namespace {

// A header with more pages than this is rejected as invalid.
constexpr UINT kMaxPages = 100;
constexpr SHORT kButtonWidth = 50;
constexpr SHORT kButtonHeight = 14;
constexpr SHORT kMargin = 7;
// The etched separator line needs no control id.
constexpr WORD kNoId = 0xFFFF;

// State that lives on PropertySheetA's stack and is reached through DWLP_USER. The pages and
// windows vectors run in parallel by index. current stays -1 until a page is first selected.
struct SheetState {
    HWND sheet = nullptr;
    std::vector<SheetPage*> pages;  // null where the caller gave no usable page
    std::vector<HWND> windows;      // page windows, made when first shown
    int current = -1;
};

SheetState* StateOf(HWND sheet) {
    return reinterpret_cast<SheetState*>(GetWindowLongPtrA(sheet, DWLP_USER));
}

// Sends the page a WM_NOTIFY whose header names the sheet, and returns the page's answer. A page
// without a window answers 0, so a page never shown cannot refuse anything and gets no reset.
LRESULT Notify(const SheetState& state, int index, UINT code) {
    if (index < 0 || static_cast<size_t>(index) >= state.windows.size() || !state.windows[index])
        return 0;
    PSHNOTIFY notify = {{state.sheet, 0, code}, 0};
    return SendMessageA(state.windows[index], WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// Creates the page window on first need. It returns false when the page has no template or
// creation fails. A failed creation stores null, so a later call tries again.
bool EnsurePageWindow(SheetState& state, int index) {
    if (state.windows[index])
        return true;
    SheetPage* page = state.pages[index];
    const KesDialogTemplate* pageTemplate = PageTemplate(*page);
    if (!pageTemplate)
        return false;
    KesDialogTemplate child = *pageTemplate;
    // A page is a dialog inside the sheet: the dialog keys walk into it.
    child.style = (child.style & ~(WS_VISIBLE | WS_POPUP | WS_CAPTION)) | WS_CHILD | DS_CONTROL;
    child.x = 0;
    child.y = 0;
    // The page's record is the creation parameter, so the page procedure receives it with
    // WM_INITDIALOG.
    HWND window = CreateDialogIndirectParamA(page->record.hInstance, &child, state.sheet,
                                             page->record.pfnDlgProc,
                                             reinterpret_cast<LPARAM>(&page->record));
    state.windows[index] = window;
    return window != nullptr;
}

// Shown and enabled in the sheet, which itself may not be on the screen yet.
bool Usable(HWND sheet, HWND control) {
    if (!control || !IsWindowEnabled(control))
        return false;
    // Walks the parents up to the sheet, checking the WS_VISIBLE style bit rather than on-screen
    // visibility, so a sheet not yet shown does not make its controls unusable.
    for (HWND window = control; window && window != sheet; window = GetParent(window))
        if (!(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_VISIBLE))
            return false;
    return true;
}

HWND DefaultButton(HWND sheet) {
    const LRESULT defaultId = SendMessageA(sheet, DM_GETDEFID, 0, 0);
    // DM_GETDEFID puts DC_HASDEFID in the high word only when a default button exists.
    return HIWORD(defaultId) == DC_HASDEFID ? GetDlgItem(sheet, LOWORD(defaultId)) : nullptr;
}

// A page that becomes current gives the focus to its first tab stop, or
// else to the wizard's default button; never to Cancel.
void FocusPage(HWND sheet, HWND page) {
    HWND target = GetNextDlgTabItem(page, nullptr, FALSE);
    if (!target && Usable(sheet, DefaultButton(sheet)))
        target = DefaultButton(sheet);
    if (target)
        SendMessageA(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
}

// Leaving a page comes first: a nonzero PSN_KILLACTIVE keeps the old page current. current is set
// before PSN_SETACTIVE. The page's handler may select another page during the notification, and
// the check below then skips showing this one. Selecting the current page again sends both
// notifications but does not hide it.
bool SelectPage(SheetState& state, int index) {
    if (index < 0 || static_cast<size_t>(index) >= state.pages.size() || !state.pages[index])
        return false;
    const int previous = state.current;
    if (previous >= 0 && Notify(state, previous, PSN_KILLACTIVE) != 0)
        return false;
    if (!EnsurePageWindow(state, index))
        return false;
    state.current = index;
    Notify(state, index, PSN_SETACTIVE);
    if (previous >= 0 && previous != index && state.windows[previous])
        ShowWindow(state.windows[previous], SW_HIDE);
    if (state.current == index) {
        ShowWindow(state.windows[index], SW_SHOW);
        FocusPage(state.sheet, state.windows[index]);
    }
    return true;
}

// The page a wizard moves to: the template id a page answered, or the next
// usable page in the direction of travel.
int TargetPage(const SheetState& state, LRESULT answer, int step) {
    // A nonzero answer is a dialog template resource id, matched only against pages built from an
    // integer resource. For example, 102 picks the page whose template is MAKEINTRESOURCE(102). No
    // match gives -1, and the wizard stays where it is.
    if (answer != 0) {
        for (size_t i = 0; i < state.pages.size(); ++i) {
            const SheetPage* page = state.pages[i];
            if (page && !(page->record.dwFlags & PSP_DLGINDIRECT) &&
                IS_INTRESOURCE(page->record.pszTemplate) &&
                reinterpret_cast<ULONG_PTR>(page->record.pszTemplate) ==
                    static_cast<ULONG_PTR>(answer))
                return static_cast<int>(i);
        }
        return -1;
    }
    // Skips null pages; step is +1 for Next and -1 for Back.
    for (int i = state.current + step; i >= 0 && static_cast<size_t>(i) < state.pages.size();
         i += step)
        if (state.pages[i])
            return i;
    return -1;
}

void Move(SheetState& state, UINT code, int step) {
    const LRESULT answer = Notify(state, state.current, code);
    // A wizard that was ended while the page worked goes nowhere.
    if (answer == -1 || kes::user32::ModalEnded(state.sheet))
        return;
    if (const int target = TargetPage(state, answer, step); target >= 0)
        SelectPage(state, target);
}

void SetButtons(HWND sheet, DWORD flags) {
    auto show = [sheet](int id, bool visible, bool enabled) {
        HWND button = GetDlgItem(sheet, id);
        EnableWindow(button, enabled ? TRUE : FALSE);
        ShowWindow(button, visible ? SW_SHOW : SW_HIDE);
    };
    // Either finish flag puts Finish in Next's place, since both share one position.
    const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    // Back is always visible and is only enabled or disabled.
    show(KES_IDC_WIZARD_BACK, true, (flags & PSWIZB_BACK) != 0);
    show(KES_IDC_WIZARD_NEXT, !finish, (flags & PSWIZB_NEXT) != 0);
    show(KES_IDC_WIZARD_FINISH, finish, (flags & PSWIZB_FINISH) != 0);
    // Finish, where it shows, is the default button, else Next. A wizard
    // button that went away with the focus hands it to the default button.
    SendMessageA(sheet, DM_SETDEFID, finish ? KES_IDC_WIZARD_FINISH : KES_IDC_WIZARD_NEXT, 0);
    const HWND focus = GetFocus();
    // The focus counts as lost when there is none, or when it is on a child of the sheet that is
    // now hidden or disabled. Focus outside the sheet is left alone.
    const bool focusLost = !focus || (IsChild(sheet, focus) && !Usable(sheet, focus));
    if (focusLost && Usable(sheet, DefaultButton(sheet)))
        SendMessageA(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(DefaultButton(sheet)), TRUE);
}

void Close(SheetState& state, INT_PTR result) {
    EndDialog(state.sheet, result);
}

INT_PTR Answer(HWND sheet, LRESULT result) {
    // A dialog procedure returns a message result through DWLP_MSGRESULT; TRUE marks the message
    // handled.
    SetWindowLongPtrA(sheet, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CALLBACK SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // lParam is &state from PropertySheetA. Before this message StateOf gives null and
        // messages are ignored. Returning FALSE leaves the focus to FocusPage.
        SetWindowLongPtrA(sheet, DWLP_USER, lParam);
        return FALSE;
    }
    SheetState* state = StateOf(sheet);
    if (!state)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case KES_IDC_WIZARD_BACK:
            Move(*state, PSN_WIZBACK, -1);
            return TRUE;
        case KES_IDC_WIZARD_NEXT:
            Move(*state, PSN_WIZNEXT, +1);
            return TRUE;
        case KES_IDC_WIZARD_FINISH:
            // A nonzero answer to PSN_WIZFINISH keeps the wizard open; a zero answer ends it with
            // 1.
            if (Notify(*state, state->current, PSN_WIZFINISH) == 0)
                Close(*state, 1);
            return TRUE;
        case IDCANCEL:
            // The page decides; while it refuses, the wizard stays open.
            if (Notify(*state, state->current, PSN_QUERYCANCEL) == 0) {
                // Every created page gets PSN_RESET, not only the current one; the wizard then
                // ends with 0.
                for (size_t i = 0; i < state->windows.size(); ++i)
                    Notify(*state, static_cast<int>(i), PSN_RESET);
                Close(*state, 0);
            }
            return TRUE;
        default:
            return FALSE;
        }
    case PSM_SETCURSEL:
        return Answer(sheet, SelectPage(*state, static_cast<int>(wParam)) ? TRUE : FALSE);
    case PSM_SETWIZBUTTONS:
        SetButtons(sheet, static_cast<DWORD>(lParam));
        return Answer(sheet, 0);
    case PSM_GETCURRENTPAGEHWND:
        // Gives 0 until a page has been selected.
        return Answer(sheet, state->current >= 0
                                 ? reinterpret_cast<LRESULT>(state->windows[state->current])
                                 : 0);
    default:
        return FALSE;
    }
}

std::string Caption(const PROPSHEETHEADERA& header) {
    if (!header.pszCaption)
        return {};
    if (!IS_INTRESOURCE(header.pszCaption))
        return header.pszCaption;
    // A caption from a string resource is limited to 255 characters; a failed load leaves it
    // empty.
    char text[256] = {};
    LoadStringA(header.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(header.pszCaption)),
                text, sizeof text);
    return text;
}

}  // namespace

INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header) {
    // Only wizards whose pages come as an array of page handles are accepted. Page structures
    // given inline through PSH_PROPSHEETPAGE are rejected.
    if (!header || header->dwSize < PROPSHEETHEADERA_V1_SIZE || !(header->dwFlags & PSH_WIZARD) ||
        (header->dwFlags & PSH_PROPSHEETPAGE) || header->nPages > kMaxPages ||
        (header->nPages && !header->phpage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // An owner that is not a window fails without setting a last error.
    if (header->hwndParent && !IsWindow(header->hwndParent))
        return -1;
    InitCommonControls();

    SheetState state;
    SHORT pageWidth = 0;
    SHORT pageHeight = 0;
    // A handle that FindPage does not know stays as a null page. The sheet is sized to the largest
    // template among the known pages.
    for (UINT i = 0; i < header->nPages; ++i) {
        SheetPage* page = FindPage(header->phpage[i]);
        state.pages.push_back(page);
        state.windows.push_back(nullptr);
        if (const KesDialogTemplate* pageTemplate = page ? PageTemplate(*page) : nullptr) {
            pageWidth = std::max(pageWidth, pageTemplate->cx);
            pageHeight = std::max(pageHeight, pageTemplate->cy);
        }
    }

    // The separator sits at pageHeight + 3 and the buttons at pageHeight + 9. With pageWidth 200,
    // Cancel is at 200 - 7 - 50 = 143, Next at 143 - 7 - 50 = 86, and Back at 86 - 50 = 36,
    // touching Next.
    const SHORT buttonsY = static_cast<SHORT>(pageHeight + 9);
    const SHORT cancelX = static_cast<SHORT>(pageWidth - kMargin - kButtonWidth);
    const SHORT nextX = static_cast<SHORT>(cancelX - kMargin - kButtonWidth);
    const SHORT backX = static_cast<SHORT>(nextX - kButtonWidth);
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // Finish starts hidden in Next's place; SetButtons swaps the two.
    const KesDialogItem items[] = {
        {"STATIC", kNoId, "", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 0, 0,
         static_cast<SHORT>(pageHeight + 3), pageWidth, 1},
        {"BUTTON", KES_IDC_WIZARD_BACK, "< &Back", button | BS_PUSHBUTTON, 0, backX, buttonsY,
         kButtonWidth, kButtonHeight},
        {"BUTTON", KES_IDC_WIZARD_NEXT, "&Next >", button | BS_DEFPUSHBUTTON, 0, nextX, buttonsY,
         kButtonWidth, kButtonHeight},
        {"BUTTON", KES_IDC_WIZARD_FINISH, "Finish", (button & ~WS_VISIBLE) | BS_DEFPUSHBUTTON, 0,
         nextX, buttonsY, kButtonWidth, kButtonHeight},
        {"BUTTON", IDCANCEL, "Cancel", button | BS_PUSHBUTTON, 0, cancelX, buttonsY, kButtonWidth,
         kButtonHeight},
    };
    const std::string caption = Caption(*header);
    // The sheet is as tall as the button row plus its height and a margin, and uses an 8-point
    // font.
    const KesDialogTemplate sheetTemplate = {
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        0,
        0,
        0,
        pageWidth,
        static_cast<SHORT>(buttonsY + kButtonHeight + kMargin),
        caption.c_str(),
        8,
        "MS Sans Serif",
        items,
        static_cast<WORD>(std::size(items))};

    HWND owner = header->hwndParent;
    // SheetProc receives &state with WM_INITDIALOG, so state must outlive the window.
    state.sheet = CreateDialogIndirectParamA(header->hInstance, &sheetTemplate, owner, SheetProc,
                                             reinterpret_cast<LPARAM>(&state));
    // A failure that escapes a page handler unwinds through the modal loop: the
    // sheet window must not outlive the state it points to.
    struct SheetCloser {
        HWND sheet;
        // Runs on every exit, including unwinding, after the normal path has already destroyed the
        // window.
        ~SheetCloser() {
            if (sheet && IsWindow(sheet))
                DestroyWindow(sheet);
        }
    } closer{state.sheet};
    INT_PTR result = -1;
    if (state.sheet) {
        if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback)
            header->pfnCallback(state.sheet, PSCB_INITIALIZED, 0);
        SetButtons(state.sheet, PSWIZB_BACK | PSWIZB_NEXT);
        // An out-of-range or unknown start page falls back to the first usable page. Because
        // current is still -1, the search starts at index 0. If no page is usable, SelectPage
        // fails and the result stays -1.
        const int start = header->nStartPage < state.pages.size() && state.pages[header->nStartPage]
                              ? static_cast<int>(header->nStartPage)
                              : TargetPage(state, 0, +1);
        if (SelectPage(state, start)) {
            // The owner is disabled only if it was enabled, and is re-enabled after the loop.
            const bool disableOwner = owner && IsWindowEnabled(owner);
            if (disableOwner)
                EnableWindow(owner, FALSE);
            ShowWindow(state.sheet, SW_SHOW);
            // The loop's result is what Close passed to EndDialog: 1 for Finish, 0 for Cancel.
            result = kes::user32::RunModalLoop(state.sheet, 0);
            if (disableOwner)
                EnableWindow(owner, TRUE);
        }
        if (IsWindow(state.sheet))
            DestroyWindow(state.sheet);
    }
    // Every page handle that FindPage recognised is destroyed, shown or not; unknown handles are
    // left untouched.
    for (UINT i = 0; i < header->nPages; ++i)
        if (state.pages[i])
            DestroyPropertySheetPage(header->phpage[i]);
    return result;
}
