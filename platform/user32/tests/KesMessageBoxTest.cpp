// Message boxes answered by the script, and what the transcript shows of them.
#include <gtest/gtest.h>

#include "KesHeadlessFixture.h"
#include "KesWindows.h"

namespace {

using KesMessageBox = KesHeadlessFixture;

// The box goes to the transcript before the answer that closed it: caption, icon word in brackets,
// text, then the offered buttons.
TEST_F(KesMessageBox, TheScriptAnswersAndTheTranscriptShowsTheBox) {
    UseScript("answer no\n");
    EXPECT_EQ(
        MessageBoxA(nullptr, "Replace the installed copy?", "Setup", MB_YESNO | MB_ICONQUESTION),
        IDNO);
    EXPECT_EQ(Transcript(),
              "message box \"Setup\" [question]: \"Replace the installed copy?\"\n"
              "  buttons: [Yes] [No]\n"
              "> answer no\n");
}

// An empty script leaves each box to the default user, who takes the default button: the first,
// unless MB_DEFBUTTON2 picks the second. The third case has no icon, so it checks only the colon.
TEST_F(KesMessageBox, WithoutAScriptTheDefaultButtonIsTaken) {
    struct Case {
        UINT type;
        int answer;
        const char* icon;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, IDOK, "[warning]"},
        {MB_YESNO | MB_ICONHAND, IDYES, "[error]"},
        {MB_YESNO | MB_DEFBUTTON2, IDNO, ":"},
        {MB_OKCANCEL | MB_ICONINFORMATION, IDOK, "[information]"},
        {MB_TASKMODAL | MB_ICONEXCLAMATION, IDOK, "[warning]"},
    };
    for (const Case& c : cases) {
        UseScript("");
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;
        EXPECT_NE(Transcript().find(c.icon), std::string::npos) << Transcript();
        EXPECT_NE(Transcript().find("(default)"), std::string::npos) << Transcript();
    }
}

// With no driver, the answer is Cancel where the box offers it, else No, else the default button,
// so the last case gets Retry through MB_DEFBUTTON2.
TEST_F(KesMessageBox, WithNoDriverInstalledNobodyAgreesToAnything) {
    KesSetDisplayDriver(nullptr);
    const struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_OKCANCEL, IDCANCEL},
        {MB_OK, IDOK},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Setup", c.type), c.answer) << c.type;
}

// An OK box cannot take "no", so it gets its default while the answer waits for the yes/no box.
TEST_F(KesMessageBox, AnAnswerTheBoxDoesNotOfferWaitsForABoxThatDoes) {
    UseScript("answer no\n");
    EXPECT_EQ(MessageBoxA(nullptr, "Done", "Setup", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Again?", "Setup", MB_YESNO), IDNO);
}

// The box with other text skips the addressed answer and takes its default, Yes.
TEST_F(KesMessageBox, AnAddressedAnswerWaitsForItsText) {
    UseScript("on \"Second\": answer no\n");
    EXPECT_EQ(MessageBoxA(nullptr, "First", "Setup", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "Second", "Setup", MB_YESNO), IDNO);
}

TEST_F(KesMessageBox, TextsAreWindows1252AndTheTranscriptIsUtf8) {
    UseScript("");
    // A null caption is shown as "Error".
    MessageBoxA(nullptr, "Caf\xE9 \x80", nullptr, MB_OK);
    EXPECT_NE(Transcript().find("message box \"Error\": \"Caf\xC3\xA9 \xE2\x82\xAC\""),
              std::string::npos)
        << Transcript();
}

// An unknown button type and an owner that is no window both return 0 with their own error, and
// neither box reaches the transcript.
TEST_F(KesMessageBox, BadStylesAndOwnersFail) {
    SetLastError(0);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", 0x0F), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MessageBoxA(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4444)), "x", "y", MB_OK),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_TRUE(Transcript().empty());
}

}  // namespace
