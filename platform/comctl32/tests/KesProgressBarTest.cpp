// The progress bar control.
#include <gtest/gtest.h>

#include "KesHeadlessFixture.h"
#include "KesWindows.h"

namespace {

class KesProgressBar : public KesHeadlessFixture {
protected:
    void SetUp() override {
        KesHeadlessFixture::SetUp();
        InitCommonControls();
        bar = CreateWindowExA(0, PROGRESS_CLASSA, "Progress1", WS_POPUP, 0, 0, 100, 10, nullptr,
                              nullptr, nullptr, nullptr);
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override {
        DestroyWindow(bar);
        KesHeadlessFixture::TearDown();
    }
    HWND bar = nullptr;
};

// Each pair is the position set and the position read back: -20 clamps up to the low end 0, and
// 250 clamps down to the high end 100.
TEST_F(KesProgressBar, StartsAtZeroOfZeroToHundredAndClampsPositions) {
    PBRANGE range = {-1, -1};
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
    const std::pair<int, int> positions[] = {{25, 25}, {-20, 0}, {250, 100}, {100, 100}};
    for (const auto& [set, shown] : positions) {
        SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(set), 0);
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), shown) << set;
    }
}

TEST_F(KesProgressBar, RangesReturnThePreviousOneAndReclampThePosition) {
    SendMessageA(bar, PBM_SETPOS, 80, 0);
    // PBM_SETRANGE answers the old range packed as MAKELONG(low, high), here 0 and 100, and the
    // position 80 is pulled down to the new top, 50.
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(10, 50)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE32, static_cast<WPARAM>(-100), 400), MAKELONG(10, 50));
    // With no PBRANGE to fill, the reply is the low end for TRUE and the high end for FALSE.
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), -100);
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 400);
    // PBM_DELTAPOS answers the old position 50 and moves it by 25 to 75.
    EXPECT_EQ(SendMessageA(bar, PBM_DELTAPOS, 25, 0), 50);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 75);
}

}  // namespace
