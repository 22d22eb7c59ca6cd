/*
 * Builds the message box and the folder browser as dialog templates measured in character cells
 * and runs them modally in the model. Each run passes a state struct as the init parameter. The
 * dialog procedure stores it in DWLP_USER and ends the dialog with an answer. RunDialog owns the
 * dialog by the owner's top-level window, runs the modal loop, destroys the dialog if it still
 * exists, and returns abandoned when the dialog cannot be made.
 */
#include "KesTextOwnDialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "KesMessageBoxButtons.h"
#include "KesModalLoop.h"
#include "KesTextLines.h"
#include "KesTextPainter.h"

namespace {

// This id is given to statics that are never addressed.
constexpr WORD kNoId = 0xFFFF;
constexpr WORD kFolderEdit = 100;
// Buttons are 12 columns wide, with 2 columns between them.
constexpr int kButtonColumns = 12;
constexpr int kButtonGap = 2;
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Cells in the dialog units of the text driver's dialog font.
SHORT Across(int columns) {
    return static_cast<SHORT>(columns * kKesTextPixelsPerColumn);
}
SHORT Down(int lines) {
    return static_cast<SHORT>(lines * kKesTextPixelsPerLine);
}

const char* IconText(UINT icon) {
    switch (icon) {
    case MB_ICONHAND:
        return "(x)";
    case MB_ICONQUESTION:
        return "(?)";
    case MB_ICONEXCLAMATION:
        return "(!)";
    case MB_ICONINFORMATION:
        return "(i)";
    default:
        return nullptr;
    }
}

struct BoxState {
    std::vector<int> answers;
    int defaultAnswer = 0;
    int escapeAnswer = 0;  // 0: Escape and the close box do nothing
};

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Before WM_INITDIALOG the user data is not yet set, so state can be null, and messages that
    // arrive before it return FALSE.
    auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        state = reinterpret_cast<BoxState*>(lParam);
        // The focus starts on the default button.
        SendMessageA(dialog, WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(GetDlgItem(dialog, state->defaultAnswer)), TRUE);
        // FALSE because the focus has already been set by hand.
        return FALSE;
    }
    if (message != WM_COMMAND || !state)
        return FALSE;
    const int id = LOWORD(wParam);
    // Any of the box's own buttons ends it with that id. An IDCANCEL that is not a button (Escape
    // or the close box) ends it only when escapeAnswer is nonzero.
    if (std::find(state->answers.begin(), state->answers.end(), id) != state->answers.end())
        EndDialog(dialog, id);
    else if (id == IDCANCEL && state->escapeAnswer)
        EndDialog(dialog, state->escapeAnswer);
    return TRUE;
}

// The dialog is owned by the owner's top-level window, as a popup is.
INT_PTR RunDialog(const KesDialogTemplate& dialogTemplate, HWND owner, DLGPROC proc, void* state,
                  INT_PTR abandoned) {
    // Climbs from a child up to its top-level ancestor, so the dialog is never owned by a child
    // control.
    while (owner && (static_cast<DWORD>(GetWindowLongA(owner, GWL_STYLE)) & WS_CHILD))
        owner = GetParent(owner);
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &dialogTemplate, owner,
                                             proc, reinterpret_cast<LPARAM>(state));
    if (!dialog)
        return abandoned;
    const INT_PTR result = kes::user32::RunModalLoop(dialog, abandoned);
    // The modal loop may already have destroyed the dialog, so it is checked before it is
    // destroyed here.
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

}  // namespace

int KesTextRunMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
                         int textWidth) {
    BoxState state;
    state.answers = KesMessageBoxButtons(type);
    state.defaultAnswer = KesMessageBoxDefault(type);
    // Escape and the close box answer Cancel, and only where the box has it
    // (or its one button).
    if (std::find(state.answers.begin(), state.answers.end(), IDCANCEL) != state.answers.end())
        state.escapeAnswer = IDCANCEL;
    else if (state.answers.size() == 1)
        state.escapeAnswer = state.answers.front();

    // Only the hand, question, exclamation and information icons get a text; any other icon bits
    // leave none.
    const char* icon = IconText(type & MB_ICONMASK);
    const std::vector<std::string> lines = KesWrapWords(text, textWidth);
    int width = 0;
    for (const std::string& line : lines)
        width = std::max(width, static_cast<int>(line.size()));
    // The icon sits at column 2 and is 3 wide, so with an icon the text starts at column 7;
    // without one, at column 2.
    const int textColumn = icon ? 7 : 2;
    // For two buttons: 2 * (12 + 2) - 2 = 26 columns.
    const int buttonsWidth =
        static_cast<int>(state.answers.size()) * (kButtonColumns + kButtonGap) - kButtonGap;
    // For an icon, one 20-column line and two buttons: max(7 + 20 + 2, 26 + 4) = 30 columns.
    const int boxWidth = std::max(textColumn + width + 2, buttonsWidth + 4);
    // The box keeps at least one text line, even for empty text.
    const int textLines = std::max(1, static_cast<int>(lines.size()));

    std::vector<KesDialogItem> items;
    if (icon)
        items.push_back({"STATIC", kNoId, icon, kChild | SS_LEFT | SS_NOPREFIX, 0, Across(2),
                         Down(1), Across(3), Down(1)});
    // The static gets the full text, not the wrapped lines, in a width columns by textLines lines
    // rectangle.
    items.push_back({"STATIC", kNoId, text.c_str(), kChild | SS_LEFT | SS_NOPREFIX, 0,
                     Across(textColumn), Down(1), Across(width), Down(textLines)});
    // The buttons are centred: in the 30-column example, (30 - 26) / 2 puts the first one at
    // column 2.
    int column = (boxWidth - buttonsWidth) / 2;
    for (const int answer : state.answers) {
        const DWORD kind = answer == state.defaultAnswer ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        items.push_back({"BUTTON", static_cast<WORD>(answer), KesMessageBoxButtonLabel(answer),
                         kChild | WS_TABSTOP | kind, 0, Across(column), Down(textLines + 2),
                         Across(kButtonColumns), Down(1)});
        column += kButtonColumns + kButtonGap;
    }
    // The height is textLines + 4: one line above the text, a gap, the button line, and one line
    // below it.
    const KesDialogTemplate box = {kBoxStyle | WS_VISIBLE,
                                   0,
                                   0,
                                   0,
                                   Across(boxWidth),
                                   Down(textLines + 4),
                                   caption.c_str(),
                                   8,
                                   "MS Sans Serif",
                                   items.data(),
                                   static_cast<WORD>(items.size())};
    // When the dialog cannot be made, or the loop abandons it, the answer is the box type's
    // withdrawal.
    return static_cast<int>(RunDialog(box, owner, BoxProc, &state, KesMessageBoxWithdrawal(type)));
}

namespace {

struct BrowserState {
    KesFolderChoice* choice = nullptr;
};

// A folder's path as the program takes it: no backslash at the end but for a
// drive's root.
std::string FolderPath(std::string path) {
    // Trailing backslashes are trimmed, but never below three characters: "D:\Anims\" gives
    // "D:\Anims", and "C:\" stays. A bare "D:" becomes "D:\".
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    if (path.size() == 2 && path[1] == ':')
        path += '\\';
    return path;
}

std::string DisplayName(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    // A root such as "C:\" ends in its backslash, so the whole path is its name.
    if (slash == std::string::npos || slash + 1 == path.size())
        return path;
    return path.substr(slash + 1);
}

INT_PTR CALLBACK BrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<BrowserState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // The edit starts with the current directory. When that cannot be read, it stays empty.
        char current[MAX_PATH] = {};
        if (GetCurrentDirectoryA(sizeof current, current))
            SetDlgItemTextA(dialog, kFolderEdit, current);
        // Returning TRUE leaves the focus to the dialog manager.
        return TRUE;  // the folder's edit, the first stop, takes the focus
    }
    if (message != WM_COMMAND || !state)
        return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    } else if (id == IDOK) {
        char typed[MAX_PATH] = {};
        GetDlgItemTextA(dialog, kFolderEdit, typed, sizeof typed);
        const std::string path = FolderPath(typed);
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // An empty path, or one that is missing or not a directory, is reported in a message box,
        // and the browser stays open for another try.
        if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
            !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            const std::string problem = "The folder \"" + path + "\" does not exist.";
            MessageBoxA(dialog, problem.c_str(), "Browse for Folder", MB_OK | MB_ICONEXCLAMATION);
        } else {
            // choice is written only here, so a cancelled browser leaves it untouched.
            state->choice->path = path;
            state->choice->displayName = DisplayName(path);
            EndDialog(dialog, IDOK);
        }
    }
    return TRUE;
}

}  // namespace

bool KesTextRunFolderBrowser(HWND owner, const std::string& title, KesFolderChoice& choice) {
    constexpr int kWidth = 56;
    // The title wraps in kWidth - 4 = 52 columns and is given between one and three lines of room.
    const int titleLines =
        title.empty() ? 0
                      : std::clamp(static_cast<int>(KesWrapWords(title, kWidth - 4).size()), 1, 3);
    const int labelLine = titleLines ? titleLines + 2 : 1;
    const int editLine = labelLine + 1;
    std::vector<KesDialogItem> items;
    if (titleLines)
        items.push_back({"STATIC", kNoId, title.c_str(), kChild | SS_LEFT | SS_NOPREFIX, 0,
                         Across(2), Down(1), Across(kWidth - 4), Down(titleLines)});
    items.push_back({"STATIC", kNoId, "&Folder:", kChild | SS_LEFT, 0, Across(2), Down(labelLine),
                     Across(kWidth - 4), Down(1)});
    items.push_back({"EDIT", kFolderEdit, "", kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0,
                     Across(2), Down(editLine), Across(kWidth - 4), Down(1)});
    // OK and Cancel are aligned right: Cancel starts at 56 - 2 - 12 = 42, and OK at 56 - 2 - 24 -
    // 2 = 28.
    items.push_back({"BUTTON", IDOK, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                     Across(kWidth - 2 - 2 * kButtonColumns - kButtonGap), Down(editLine + 2),
                     Across(kButtonColumns), Down(1)});
    items.push_back({"BUTTON", IDCANCEL, "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0,
                     Across(kWidth - 2 - kButtonColumns), Down(editLine + 2),
                     Across(kButtonColumns), Down(1)});
    const KesDialogTemplate browser = {kBoxStyle | WS_VISIBLE,
                                       0,
                                       0,
                                       0,
                                       Across(kWidth),
                                       Down(editLine + 4),
                                       "Browse for Folder",
                                       8,
                                       "MS Sans Serif",
                                       items.data(),
                                       static_cast<WORD>(items.size())};
    BrowserState state{&choice};
    // Only an IDOK end counts; a dialog that cannot be made gives IDCANCEL and so false.
    return RunDialog(browser, owner, BrowserProc, &state, IDCANCEL) == IDOK;
}
