// The script grammar and the headless user's bookkeeping.
#include <gtest/gtest.h>

#include "KesHeadlessFixture.h"
#include "KesUiScript.h"
#include "KesWindows.h"

namespace {

// Describe must give back each source line exactly, so a parsed action keeps all that its line
// said, quoted text and padding included.
TEST(KesUiScript, EveryActionReadsBackAsWritten) {
    const char* lines[] = {"next",
                           "back",
                           "finish",
                           "cancel",
                           "close",
                           "ok",
                           "click 1011",
                           "type 1013 \"  C:\\Program Files\\X  \"",
                           "tick 1018",
                           "untick 1018",
                           "answer yes",
                           "answer no",
                           "choose-folder D:\\Anims",
                           "choose-virtual My Computer",
                           "cancel-browser",
                           "cancel at 40%",
                           "on \"Select Destination\": type 1013 \"\"",
                           "maybe on \"Setup\": answer no",
                           "maybe next"};
    // A comment and a blank line come first, and every action line ends in "\r\n". The parser must
    // skip the first two and drop the carriage returns.
    std::string script = "# a comment\n\n";
    for (const char* line : lines)
        script += std::string(line) + "\r\n";
    std::vector<std::string> errors;
    const std::vector<KesUiAction> actions = KesParseUiScript(script, errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(actions.size(), std::size(lines));
    for (size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i].Describe(), lines[i]);
    // actions[7] is the type line: the quotes are gone, but the spaces inside them stay.
    EXPECT_EQ(actions[7].text, "  C:\\Program Files\\X  ");
    EXPECT_EQ(actions[2].line, 5);
}

TEST(KesUiScript, TypedTextIsVerbatimAndConvertedToWindows1252) {
    std::vector<std::string> errors;
    // Unquoted text runs to the end of the line with its trailing spaces. The two-byte UTF-8
    // sequence becomes one Windows-1252 byte. In the second line, only the one space after the id
    // is dropped, so three spaces remain.
    const auto actions = KesParseUiScript("type 1013 C:\\Caf\xC3\xA9   \ntype 1013    \n", errors);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].text, "C:\\Caf\xE9   ");
    EXPECT_EQ(actions[1].text, "   ");
}

TEST(KesUiScript, LinesThatCannotBeReadAreReportedAndSkipped) {
    std::vector<std::string> errors;
    const auto actions = KesParseUiScript(
        "jump\nclick\ntick x\nanswer maybe\ncancel at 140%\nnext please\non \"X\" next\nnext\n",
        errors);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].line, 8);
    ASSERT_EQ(errors.size(), 7u);
    EXPECT_EQ(errors[0], "line 1: unknown action 'jump'");
    EXPECT_EQ(errors[6].substr(0, 7), "line 7:");
}

using KesHeadlessUser = KesHeadlessFixture;

TEST_F(KesHeadlessUser, ScriptErrorsAndUnusedActionsAreInTheTranscript) {
    // The parse error is written at once, with a "script line" prefix, while the unused answer
    // waits for the driver's end.
    UseScript("bogus\nanswer no\n");
    KesSetDisplayDriver(nullptr);  // the driver ends: what was never used is listed
    EXPECT_EQ(Transcript(),
              "script line 1: unknown action 'bogus'\n"
              "unused script actions:\n"
              "  line 2: answer no\n");
}

// A script written ahead for questions that may never come (an unattended
// install's): actions marked maybe wait for their window without holding up
// the rest; others hold up everything after them.
TEST_F(KesHeadlessUser, MaybeActionsArePassedOverWhenTheyDoNotFit) {
    UseScript(
        "maybe on \"Again?\": answer yes\n"
        "maybe on \"Setup\": answer no\n"
        "answer ok\n"
        "maybe on \"Never asked\": answer no\n"
        "on \"Held\": answer no\n"
        "answer no\n");
    EXPECT_EQ(MessageBoxA(nullptr, "Done.", "Setup", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Anything?", "Setup", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Again?", "Setup", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "Other?", "Setup", MB_YESNO), IDYES) << "held up: the default";
    // Once the result is written, ending the driver adds nothing more, so the unused list comes
    // before the result rather than at destruction.
    KesReportRunResult("declined");
    const std::string transcript = Transcript();
    EXPECT_NE(transcript.find("> answer ok\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("> maybe on \"Setup\": answer no\n"), std::string::npos);
    EXPECT_NE(transcript.find("> maybe on \"Again?\": answer yes\n"), std::string::npos);
    EXPECT_NE(transcript.find("> answer yes (default)\n"), std::string::npos);
    // The run's end lists what was never used, then ends with the result.
    const std::string end =
        "unused script actions:\n"
        "  line 4: maybe on \"Never asked\": answer no\n"
        "  line 5: on \"Held\": answer no\n"
        "  line 6: answer no\n"
        "result: declined\n";
    ASSERT_GE(transcript.size(), end.size());
    EXPECT_EQ(transcript.substr(transcript.size() - end.size()), end);
    KesSetDisplayDriver(nullptr);
    EXPECT_EQ(Transcript(), transcript) << "nothing more once the result is written";
}

// An empty script leaves every box to its default. After 1000 actions the user withdraws, and 1100
// boxes go past that, so the last box is answered No.
TEST_F(KesHeadlessUser, AUserWhoNeverGetsAnywhereGivesUp) {
    UseScript("");
    int answered = 0;
    for (int i = 0; i < 1100; ++i)
        answered = MessageBoxA(nullptr, "Retry?", "Setup", MB_YESNO);
    EXPECT_EQ(answered, IDNO);  // once gone, the user withdraws
    EXPECT_NE(Transcript().find("the user gives up after 1000 actions"), std::string::npos);
}

TEST_F(KesHeadlessUser, WithNobodyReadingTheUserStillActs) {
    // With no transcript stream, the script is still followed: the box gets the scripted yes.
    KesSetDisplayDriver(std::make_unique<KesHeadlessDriver>("answer yes\n", nullptr));
    const HWND top = CreateWindowExA(0, "STATIC", "Top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                     nullptr, nullptr, nullptr, nullptr);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    EXPECT_EQ(MessageBoxA(top, "Retry?", "Setup", MB_YESNO), IDYES);
    DestroyWindow(top);
}

}  // namespace
