// The driver chosen from the environment: KES_UI, KES_UI_SCRIPT, KES_UI_TRANSCRIPT.
#include <gtest/gtest.h>

#include <cstdlib>

#include "KesDisplayDriver.h"
#include "KesTestMachine.h"
#include "KesWindows.h"

namespace {

class KesDriverChoice : public KesTestMachine {
protected:
    // Resets the driver and clears the three variables so each test chooses its driver from its
    // own environment.
    void TearDown() override {
        KesSetDisplayDriver(nullptr);
        for (const char* name : {"KES_UI", "KES_UI_SCRIPT", "KES_UI_TRANSCRIPT"})
            unsetenv(name);
        KesTestMachine::TearDown();
    }
};

TEST_F(KesDriverChoice, TheHeadlessDriverReadsItsScriptAndWritesItsTranscript) {
    const auto script = root / "ui.script";
    const auto transcript = root / "ui.transcript";
    KesWriteHostFile(script, "answer no\n");
    setenv("KES_UI", "headless", 1);
    setenv("KES_UI_SCRIPT", script.c_str(), 1);
    setenv("KES_UI_TRANSCRIPT", transcript.c_str(), 1);
    // Resetting before the first call makes the driver be chosen afresh from the variables just
    // set.
    KesSetDisplayDriver(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Setup", MB_YESNO | MB_ICONQUESTION), IDNO);
    KesSetDisplayDriver(nullptr);
    // The transcript holds the box's caption, icon and text, its buttons, and the answer taken
    // from the script.
    EXPECT_EQ(KesReadHostFile(transcript),
              "message box \"Setup\" [question]: \"Continue?\"\n"
              "  buttons: [Yes] [No]\n"
              "> answer no\n");
}

// Without its script the headless driver still answers: it presses the default button, Yes for
// MB_YESNO, and marks the answer "(default)" in the transcript.
TEST_F(KesDriverChoice, AMissingScriptLeavesTheDefaultUser) {
    const auto transcript = root / "ui.transcript";
    setenv("KES_UI", "headless", 1);
    setenv("KES_UI_SCRIPT", (root / "missing.script").c_str(), 1);
    setenv("KES_UI_TRANSCRIPT", transcript.c_str(), 1);
    KesSetDisplayDriver(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Setup", MB_YESNO), IDYES);
    KesSetDisplayDriver(nullptr);
    EXPECT_NE(KesReadHostFile(transcript).find("> answer yes (default)\n"), std::string::npos);
}

}  // namespace
