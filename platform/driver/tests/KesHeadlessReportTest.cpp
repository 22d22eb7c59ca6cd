// What the headless driver writes when controls change one at a time.
#include <gtest/gtest.h>

#include <string>

#include "KesHeadlessFixture.h"
#include "KesWindows.h"

namespace {

// Keeps a mark in the transcript so that each check sees only what one change wrote.
class KesHeadlessReport : public KesHeadlessFixture {
protected:
    // What the transcript gained since the last look, after the user looked.
    std::string Look() {
        // Queued messages are dispatched first, so whatever the driver writes while they are
        // handled is already in the transcript when it is read.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        const std::string all = Transcript();
        // seen starts at 0, so the first Look returns the whole report; each later Look returns
        // only what came after the previous length.
        std::string added = all.substr(seen);
        seen = all.size();
        return added;
    }
    size_t seen = 0;
};

TEST_F(KesHeadlessReport, AChangedControlIsWrittenOnlyWhileShown) {
    const HWND top = CreateWindowExA(0, "STATIC", "Top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                     nullptr, nullptr, nullptr, nullptr);
    const HWND status = CreateWindowExA(0, "STATIC", "first", WS_CHILD | WS_VISIBLE, 0, 0, 100, 10,
                                        top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    const HWND other = CreateWindowExA(0, "STATIC", "other", WS_CHILD | WS_VISIBLE, 0, 20, 100, 10,
                                       top, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    // The first look writes the whole dialog, with its controls in the order they were made and
    // then the focus line.
    ASSERT_EQ(Look(), "dialog \"Top\"\n  text 1 \"first\"\n  text 2 \"other\"\n  focus: none\n");

    struct Step {
        const char* what;
        HWND window;
        const char* text;  // set as the window's text, or null to hide the window
        const char* written;
    };
    // Only the changed control's line is written. The same text set again writes nothing. A hidden
    // control writes nothing, even when it changes, while the others still report. A new title
    // rewrites the dialog's heading line.
    const Step steps[] = {
        {"one status line", status, "second", "  text 1 \"second\"\n"},
        {"the same again", status, "second", ""},
        {"the other line", other, "changed", "  text 2 \"changed\"\n"},
        {"hidden", other, nullptr, ""},
        {"changed while hidden", other, "unseen", ""},
        {"the first line meanwhile", status, "third", "  text 1 \"third\"\n"},
        {"the window's own title", top, "Title", "dialog \"Title\"\n"},
    };
    for (const Step& step : steps) {
        if (step.text)
            SetWindowTextA(step.window, step.text);
        else
            ShowWindow(step.window, SW_HIDE);
        // step.what names the failing step in the message.
        EXPECT_EQ(Look(), step.written) << step.what;
    }
    DestroyWindow(top);
}

}  // namespace
