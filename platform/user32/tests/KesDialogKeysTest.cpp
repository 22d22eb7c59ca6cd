// The keyboard in dialogs: where the focus starts, what Tab, Return, Escape,
// Space and the mnemonics do, the default frame, and the focus calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KesHeadlessFixture.h"
#include "KesTestDialogs.h"
#include "KesWindows.h"

namespace {

// Controls of the test dialog, in template order: OK (default), Cancel,
// static 1012, edit 1010, "&Browse" 1011, check box 1018.
constexpr int kEdit = 1010;
constexpr int kBrowse = 1011;
constexpr int kTick = 1018;

// KeyDialogProc fills this during one modal run: each BN_CLICKED id in arrival order, the edit
// text and check state read when OK was clicked, and the id WM_INITDIALOG named as first focus.
// Without an OK click the text stays empty and the state 0.
struct KeyRecord {
    std::vector<int> commands;
    std::string editOnOk;
    UINT tickedOnOk = 0;
    int focusOnInit = 0;
};

// The record arrives as WM_INITDIALOG's lParam and is kept in GWLP_USERDATA. Messages that come
// before that find a null pointer and get FALSE, the default handling.
INT_PTR CALLBACK KeyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        SetDlgItemTextA(dialog, kEdit, "C:\\Start");
        // WM_INITDIALOG's wParam is the control about to get the focus, and returning TRUE lets
        // the dialog manager give it that focus.
        reinterpret_cast<KeyRecord*>(lParam)->focusOnInit =
            GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
        return TRUE;
    }
    auto* record = reinterpret_cast<KeyRecord*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    if (!record || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    const int id = LOWORD(wParam);
    record->commands.push_back(id);
    if (id == IDOK) {
        char text[64];
        GetDlgItemTextA(dialog, kEdit, text, sizeof text);
        record->editOnOk = text;
        record->tickedOnOk = IsDlgButtonChecked(dialog, kTick);
    }
    if (id == IDOK || id == IDCANCEL)
        EndDialog(dialog, id);
    // Clicks on Browse or the check box are recorded but leave the dialog open, so a script that
    // ends on them falls through to the default user's Cancel.
    return id == IDOK || id == IDCANCEL;
}

class KesDialogKeys : public KesHeadlessFixture {
protected:
    void SetUp() override {
        KesHeadlessFixture::SetUp();
        // Makes kTestDialogId findable as a module resource; the registration runs only on the
        // first call, so every SetUp may call it.
        KesRegisterTestDialogs();
    }
    // Loads the script that drives the keys, then runs the template modally with the record as the
    // init parameter. The result is the id passed to EndDialog.
    INT_PTR Run(const std::string& script, KeyRecord& record) {
        UseScript(script);
        return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTestDialogId), nullptr,
                               KeyDialogProc, reinterpret_cast<LPARAM>(&record));
    }
};

// Each case walks the tab order OK, Cancel, edit, Browse, check box. Three Tabs reach Browse, and
// Return clicks it and records 1011. The dialog stays open, and the default user's Cancel records
// IDCANCEL and ends it.
TEST_F(KesDialogKeys, KeysReachTheControlsAsTheDialogManagerRoutesThem) {
    struct Case {
        const char* script;
        INT_PTR result;
        std::vector<int> commands;
        const char* editOnOk;
        UINT tickedOnOk;
    };
    // The focus starts on OK, the first tab stop; the default user cancels
    // whatever is left open.
    const Case cases[] = {
        {"key Return\n", IDOK, {IDOK}, "C:\\Start", BST_UNCHECKED},
        {"key Tab\nkey Return\n", IDCANCEL, {IDCANCEL}, "", BST_UNCHECKED},
        // On the edit Return presses the default button; tabbing in selects
        // the text, so typing replaces it.
        {"key Tab\nkey Tab\nkey D\nkey Return\n", IDOK, {IDOK}, "D", BST_UNCHECKED},
        {"key Tab\nkey Tab\nkey Tab\nkey Return\n", IDCANCEL, {kBrowse, IDCANCEL}, "", 0},
        // Shift+Tab from the first tab stop goes round to the last.
        {"key shift+Tab\nkey space\nkey Return\n", IDOK, {kTick, IDOK}, "C:\\Start", BST_CHECKED},
        {"key Escape\n", IDCANCEL, {IDCANCEL}, "", BST_UNCHECKED},
        {"key alt+b\n", IDCANCEL, {kBrowse, IDCANCEL}, "", BST_UNCHECKED},
        {"key alt+B\n", IDCANCEL, {kBrowse, IDCANCEL}, "", BST_UNCHECKED},
        // A plain letter is a mnemonic where the focus takes no characters.
        {"key b\n", IDCANCEL, {kBrowse, IDCANCEL}, "", BST_UNCHECKED},
        {"key alt+x\nkey Return\n", IDOK, {IDOK}, "C:\\Start", BST_UNCHECKED},
        // Space acts on the focused button itself.
        {"key Tab\nkey space\n", IDCANCEL, {IDCANCEL}, "", BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        KeyRecord record;
        EXPECT_EQ(Run(c.script, record), c.result) << c.script << Transcript();
        EXPECT_EQ(record.commands, c.commands) << c.script;
        EXPECT_EQ(record.editOnOk, c.editOnOk) << c.script;
        EXPECT_EQ(record.tickedOnOk, c.tickedOnOk) << c.script;
        // OK is the first control with WS_TABSTOP, so every run starts there whatever its keys.
        EXPECT_EQ(record.focusOnInit, IDOK) << c.script;
    }
}

TEST_F(KesDialogKeys, TheTranscriptNamesTheFocusAsItMoves) {
    KeyRecord record;
    Run("key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Return\n", record);
    const std::string transcript = Transcript();
    // Each search starts where the last line was found, so the lines must appear in this order,
    // though other lines may come between them.
    size_t at = 0;
    for (const char* line :
         {"  focus: button 1 \"OK\"\n", "> key Tab\n", "  focus: button 2 \"Cancel\"\n",
          "  focus: edit 1010\n", "  focus: button 1011 \"Browse\"\n", "  focus: check box 1018\n",
          "> key Return\n"}) {
        at = transcript.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << transcript;
    }
}

// Builds a modeless dialog from the registered template, found and locked through the resource
// calls, so focus and tab calls can be made on it directly.
class KesFocusCalls : public KesHeadlessFixture {
protected:
    void SetUp() override {
        KesHeadlessFixture::SetUp();
        KesRegisterTestDialogs();
        HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(kTestDialogId), RT_DIALOG);
        const auto* dialogTemplate =
            static_cast<const KesDialogTemplate*>(LockResource(LoadResource(nullptr, resource)));
        dialog = CreateDialogIndirectParamA(nullptr, dialogTemplate, nullptr, Proc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        DestroyWindow(dialog);
        KesHeadlessFixture::TearDown();
    }
    // Answers FALSE to every message, leaving everything to the dialog manager's default handling.
    static INT_PTR CALLBACK Proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    // True when the button's type bits are BS_DEFPUSHBUTTON, the style that carries the default
    // frame.
    bool Framed(int id) const {
        return (static_cast<DWORD>(GetWindowLongA(Item(id), GWL_STYLE)) & BS_TYPEMASK) ==
               BS_DEFPUSHBUTTON;
    }

    HWND dialog = nullptr;
};

TEST_F(KesFocusCalls, TheDefaultFrameFollowsTheFocusedPushButton) {
    // A procedure that answers FALSE to WM_INITDIALOG places the focus itself.
    EXPECT_EQ(GetFocus(), nullptr);
    // DM_GETDEFID packs the default id in the low word and DC_HASDEFID in the high word. OK is the
    // default through its template style.
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    struct Step {
        int focus;
        bool okFramed, cancelFramed, browseFramed;
    };
    // Focusing a push button moves the frame to it; focusing the edit or the check box gives the
    // frame back to the default id, OK.
    const Step steps[] = {
        {IDCANCEL, false, true, false},
        {kEdit, true, false, false},
        {kBrowse, false, false, true},
        {kTick, true, false, false},
    };
    for (const Step& step : steps) {
        SetFocus(Item(step.focus));
        EXPECT_EQ(GetFocus(), Item(step.focus));
        EXPECT_EQ(Framed(IDOK), step.okFramed) << step.focus;
        EXPECT_EQ(Framed(IDCANCEL), step.cancelFramed) << step.focus;
        EXPECT_EQ(Framed(kBrowse), step.browseFramed) << step.focus;
    }
    // Changing the default id moves the frame at once, with no focus change.
    SendMessageA(dialog, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    EXPECT_TRUE(Framed(IDCANCEL));
    EXPECT_FALSE(Framed(IDOK));
}

TEST_F(KesFocusCalls, TabStopsSkipHiddenAndDisabledControlsAndGoRound) {
    // With no start control, forward gives the first tab stop and backward gives the last.
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), Item(IDOK));
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), Item(kTick));
    EXPECT_EQ(GetNextDlgTabItem(dialog, Item(kTick), FALSE), Item(IDOK));
    // From a control that is no tab stop, the next tab stop after it.
    EXPECT_EQ(GetNextDlgTabItem(dialog, Item(1012), FALSE), Item(kEdit));
    // Hiding the edit and disabling Browse takes both out of the walk in each direction: after
    // Cancel comes the check box, and before the check box comes Cancel.
    ShowWindow(Item(kEdit), SW_HIDE);
    EnableWindow(Item(kBrowse), FALSE);
    EXPECT_EQ(GetNextDlgTabItem(dialog, Item(IDCANCEL), FALSE), Item(kTick));
    EXPECT_EQ(GetNextDlgTabItem(dialog, Item(kTick), TRUE), Item(IDCANCEL));
}

TEST_F(KesFocusCalls, TabStopsWalkIntoADialogInsideTheDialog) {
    const KesDialogItem items[] = {
        {"STATIC", 5, "&Name:", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 0, 20, 8},
        {"EDIT", 6, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 40, 12}};
    // DS_CONTROL makes the inner dialog a child page, and the test expects it to gain
    // WS_EX_CONTROLPARENT.
    const KesDialogTemplate inner = {
        WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 0, 50, 30, "", 0, nullptr, items, 2};
    HWND page = CreateDialogIndirectParamA(nullptr, &inner, dialog, Proc, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(GetWindowLongA(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    const HWND edit = GetDlgItem(page, 6);
    // The page follows the check box among the outer dialog's children, so the walk goes from the
    // check box into the page's edit and then back round to OK. Static 5 has no WS_TABSTOP.
    EXPECT_EQ(GetNextDlgTabItem(dialog, Item(kTick), FALSE), edit);
    EXPECT_EQ(GetNextDlgTabItem(dialog, edit, FALSE), Item(IDOK));
    ShowWindow(page, SW_HIDE);
    // A hidden page drops out of the walk along with everything in it.
    EXPECT_EQ(GetNextDlgTabItem(dialog, Item(kTick), FALSE), Item(IDOK));
}

TEST_F(KesFocusCalls, FocusMessagesAndLosingTheFocus) {
    // This is static because the window procedure is a captureless lambda turned into a function
    // pointer, which can reach only static data.
    static std::vector<std::pair<UINT, HWND>> seen;
    seen.clear();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam,
                                 LPARAM lParam) -> LRESULT {
        if (message == WM_SETFOCUS || message == WM_KILLFOCUS)
            seen.emplace_back(message, reinterpret_cast<HWND>(wParam));
        return DefWindowProcA(window, message, wParam, lParam);
    };
    windowClass.lpszClassName = "KesFocusProbe";
    RegisterClassA(&windowClass);
    HWND first = CreateWindowExA(0, "KesFocusProbe", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, dialog,
                                 nullptr, nullptr, nullptr);
    HWND second = CreateWindowExA(0, "KesFocusProbe", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, dialog,
                                  nullptr, nullptr, nullptr);
    // Nothing had the focus, so the first call returns null and the second returns first. Hence
    // the list: first gains from nobody, first loses to second, second gains from first.
    EXPECT_EQ(SetFocus(first), nullptr);
    EXPECT_EQ(SetFocus(second), first);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, HWND>>{
                        {WM_SETFOCUS, nullptr}, {WM_KILLFOCUS, second}, {WM_SETFOCUS, first}}));
    SetLastError(0);
    // A handle that is no window fails and leaves the focus on second.
    EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777))), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(GetFocus(), second);

    // Hidden, disabled (itself or a parent) or destroyed: nobody has the focus.
    const std::vector<std::function<void()>> losses = {[&] { ShowWindow(second, SW_HIDE); },
                                                       [&] { EnableWindow(second, FALSE); },
                                                       [&] { EnableWindow(dialog, FALSE); },
                                                       [&] {
                                                           DestroyWindow(second);
                                                       }};
    // Each round first restores second and the dialog and focuses second, so every loss starts
    // from one state. Destroying comes last because that window cannot be brought back.
    for (size_t i = 0; i < losses.size(); ++i) {
        ShowWindow(second, SW_SHOW);
        EnableWindow(second, TRUE);
        EnableWindow(dialog, TRUE);
        SetFocus(second);
        losses[i]();
        EXPECT_EQ(GetFocus(), nullptr) << i;
    }
}

TEST_F(KesFocusCalls, TheKeyStateFollowsTheKeyMessagesTaken) {
    PostMessageA(dialog, WM_KEYDOWN, VK_SHIFT, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // posted, not yet taken
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // Once the key-down is taken from the queue, the high bit is set and the value is negative;
    // taking the key-up clears it again.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    PostMessageA(dialog, WM_KEYUP, VK_SHIFT, 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // An index outside the virtual-key range reads as 0.
    EXPECT_EQ(GetKeyState(1000), 0);
}

}  // namespace
