// Modal dialogs from the program's templates, driven by the headless user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KesHeadlessFixture.h"
#include "KesTestDialogs.h"
#include "KesWindows.h"

namespace {

// What the dialog procedure saw, passed by address as the dialog's init parameter and kept in
// GWLP_USERDATA.
struct DialogRecord {
    std::vector<UINT> messages;
    std::vector<int> commands;
    std::string editOnOk;
    UINT tickedOnOk = 0;
    HWND owner = nullptr;
    bool ownerEnabledInside = true;
};

// The record pointer is stored on WM_INITDIALOG before it is read, so every later message finds
// it.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
    auto* record = reinterpret_cast<DialogRecord*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    if (!record) {
        // Before WM_INITDIALOG: only WM_SETFONT comes here.
        if (message == WM_SETFONT)
            return FALSE;
        ADD_FAILURE() << "message " << message << " before WM_INITDIALOG";
        return FALSE;
    }
    record->messages.push_back(message);
    if (message == WM_INITDIALOG) {
        // The edit starts as "C:\Start" with all its text selected, so the transcript shows that
        // value before the script types.
        SetDlgItemTextA(dialog, 1010, "C:\\Start");
        SendDlgItemMessageA(dialog, 1010, EM_SETSEL, 0, -1);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        record->commands.push_back(id);
        // The owner's state is sampled at each click, which is how the owner test learns what it
        // was while the dialog ran.
        record->ownerEnabledInside = record->owner ? IsWindowEnabled(record->owner) != FALSE : true;
        if (id == IDOK) {
            char text[1024];
            GetDlgItemTextA(dialog, 1010, text, sizeof text);
            record->editOnOk = text;
            record->tickedOnOk = IsDlgButtonChecked(dialog, 1018);
        }
        // Only OK and Cancel end the dialog; other ids, such as 1011, are recorded and the dialog
        // keeps running.
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
            return TRUE;
        }
    }
    return FALSE;
}

class KesDialogBox : public KesHeadlessFixture {
protected:
    void SetUp() override {
        KesHeadlessFixture::SetUp();
        // The test templates are registered after the base fixture is ready, once for each test.
        KesRegisterTestDialogs();
    }
    // Loads kTestDialogId from the program's own module and hands the record over as the init
    // parameter.
    INT_PTR Run(DialogRecord& record, HWND owner = nullptr) {
        record.owner = owner;
        return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTestDialogId), owner,
                               TestDialogProc, reinterpret_cast<LPARAM>(&record));
    }
};

// The script types into edit 1010, ticks 1018 and presses OK, and the values read inside the OK
// handler must match what it did.
TEST_F(KesDialogBox, TypedTextAndTickReachTheDialogBeforeOk) {
    UseScript("type 1010 D:\\Disks\\Two\ntick 1018\nok\n");
    DialogRecord record;
    EXPECT_EQ(Run(record), IDOK);
    EXPECT_EQ(record.editOnOk, "D:\\Disks\\Two");
    EXPECT_EQ(record.tickedOnOk, BST_CHECKED);
    ASSERT_FALSE(record.messages.empty());
    EXPECT_EQ(record.messages.front(), WM_INITDIALOG);
    const std::string transcript = Transcript();
    EXPECT_NE(transcript.find("dialog \"Setup\"\n"), std::string::npos) << transcript;
    // The edit appears twice in the transcript: once with the starting text, once with the typed
    // text.
    EXPECT_NE(transcript.find("  edit 1010 \"C:\\Start\"\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("  edit 1010 \"D:\\Disks\\Two\"\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("  [x] 1018 \"Tick me\"\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("> ok\n"), std::string::npos) << transcript;
}

TEST_F(KesDialogBox, CancelCloseAndTheDefaultUserAllEndWithIdCancel) {
    // The empty script leaves the choice to the default user, and that shows as "(default)" in the
    // transcript.
    for (const char* script : {"cancel\n", "close\n", ""}) {
        UseScript(script);
        DialogRecord record;
        EXPECT_EQ(Run(record), IDCANCEL) << script;
        // Close must also reach the procedure as a single IDCANCEL command, not as some other id.
        EXPECT_EQ(record.commands, std::vector<int>{IDCANCEL}) << script;
        EXPECT_TRUE(record.editOnOk.empty());
    }
    EXPECT_NE(Transcript().find("> cancel (default)\n"), std::string::npos) << Transcript();
}

TEST_F(KesDialogBox, WithNoDriverInstalledNobodyActsAndTheDialogIsAbandoned) {
    // With no driver, no command ever reaches the procedure, yet DialogBoxParamA still comes back
    // with IDCANCEL.
    KesSetDisplayDriver(nullptr);
    DialogRecord record;
    EXPECT_EQ(Run(record), IDCANCEL);
    EXPECT_TRUE(record.commands.empty());
}

TEST_F(KesDialogBox, OtherButtonsReachTheDialogAsCommands) {
    UseScript("click 1011\nok\n");
    DialogRecord record;
    EXPECT_EQ(Run(record), IDOK);
    EXPECT_EQ(record.commands, (std::vector<int>{1011, IDOK}));
}

TEST_F(KesDialogBox, TheOwnerIsDisabledWhileTheDialogRunsAndEnabledAfter) {
    // An empty script ends the dialog through the default cancel, and the click handler records
    // the owner's state at that moment.
    HWND owner = CreateWindowExA(0, "STATIC", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    DialogRecord record;
    EXPECT_EQ(Run(record, owner), IDCANCEL);
    EXPECT_FALSE(record.ownerEnabledInside);
    // Once the dialog is over, the owner must be enabled again.
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(KesDialogBox, AMissingTemplateOrOwnerFailsWithMinusOne) {
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTestMissingDialogId),
                              nullptr, TestDialogProc, 0),
              -1);
    DialogRecord record;
    // Handles start at 0x10010 and go up in fours, so 0x4444 never names a window; the procedure
    // must get no message at all.
    EXPECT_EQ(Run(record, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4444))), -1);
    EXPECT_TRUE(record.messages.empty());
}

TEST_F(KesDialogBox, CentredDialogsUseTheDialogFontUnits) {
    // 186 x 82 units at 6 x 13 pixels per 4 x 8 units, plus frame and caption.
    static HWND shown = nullptr;
    // The variables are static because a lambda that converts to a dialog procedure pointer can
    // capture nothing.
    static RECT rect = {};
    // 1000 and 800 are the sizes that the centring checks below divide by two.
    UseScript("", {1000, 800});
    DialogRecord record;
    auto proc = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            shown = dialog;
            // Ending inside WM_INITDIALOG means the dialog is never shown, and it is destroyed
            // before DialogBoxParamA returns 42.
            EndDialog(dialog, 42);
        }
        if (message == WM_SHOWWINDOW)
            ADD_FAILURE() << "a dialog ended during WM_INITDIALOG is never shown";
        if (message == WM_DESTROY)
            GetWindowRect(dialog, &rect);
        return FALSE;
    };
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTestDialogId), nullptr,
                              proc, 0),
              42);
    EXPECT_FALSE(IsWindow(shown));
    // 186 units times 6/4 gives 279 pixels, and 82 times 13/8 gives 133.25, kept as 133.
    const int width = 279 + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int height = 133 + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);
    // Integer division: an odd leftover puts the extra pixel on the right or bottom.
    EXPECT_EQ(rect.left, (1000 - width) / 2);
    EXPECT_EQ(rect.top, (800 - height) / 2);
}

}  // namespace
