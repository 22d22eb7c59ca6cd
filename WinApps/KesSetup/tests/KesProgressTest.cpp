// The progress interface of the progress page, outside the wizard.
#include <gtest/gtest.h>

#include "KesProgressPropertyPage.h"
#include "KesSetup.h"
#include "KesWizardTestDriver.h"

namespace {

class KesProgressTest : public KesWizardTest {
protected:
    KesSetup setup{GetModuleHandleA(nullptr)};
    KesProgressPropertyPage page;
};

}  // namespace

// The percentage is (position - minimum) * 100 / (maximum - minimum), truncated toward zero and
// not clamped: 1 of 0..3 gives 33, -1 gives -33, and 250 of 0..100 gives 250. The last case needs
// arithmetic wider than int, since its span of 4000000000 already overflows one.
TEST_F(KesProgressTest, PercentageIsThePositionsShareOfTheRange) {
    struct Case {
        int position, minimum, maximum, percent;
    };
    const Case cases[] = {
        {50, 0, 200, 25},
        {0, -100, 400, 20},
        {100, 0, 100, 100},
        {0, 0, 100, 0},
        {-10, 0, 100, -10},
        {250, 0, 100, 250},
        {1, 0, 3, 33},
        {-1, 0, 3, -33},
        {7, 7, 7, 0},  // an empty range shows nothing rather than dividing by zero
        {2000000000, -2000000000, 2000000000, 100},
    };
    for (const Case& c : cases) {
        page.SetPositionAndRange(c.position, c.minimum, c.maximum);
        EXPECT_EQ(c.percent, page.GetPercentage())
            << c.position << " in " << c.minimum << ".." << c.maximum;
    }
    // The separate SetRange and SetPosition calls reach the same result as the combined setter.
    page.SetRange(0, 200);
    page.SetPosition(50);
    EXPECT_EQ(25, page.GetPercentage());
}

// Once cancelled, every setter returns false, and calling them does not clear the cancelled state.
TEST_F(KesProgressTest, EverySetterAnswersFalseOnceCancelled) {
    EXPECT_TRUE(page.SetText("Extracting data file"));
    EXPECT_TRUE(page.SetRange(0, 300));
    EXPECT_TRUE(page.SetPosition(10));
    EXPECT_FALSE(page.IsCancelled());
    page.Cancel();
    EXPECT_TRUE(page.IsCancelled());
    EXPECT_FALSE(page.SetText("x"));
    EXPECT_FALSE(page.SetRange(0, 1));
    EXPECT_FALSE(page.SetPosition(1));
    EXPECT_FALSE(page.SetPositionAndRange(1, 0, 2));
    EXPECT_FALSE(page.SetSecondaryRange(0, 2));
    EXPECT_FALSE(page.SetSecondaryPosition(1));
    EXPECT_TRUE(page.IsCancelled());
}

TEST_F(KesProgressTest, ACancelDeliveredWhileTheSetterPumpsIsReportedByThatSetter) {
    // The poll action cancels from inside SetPosition's message pumping, and that same call must
    // then return false.
    driver->pollActions.push_back([this] { return page.OnQueryCancel() != 0; });
    EXPECT_FALSE(page.SetPosition(40));
}

TEST_F(KesProgressTest, SettersEmptyTheMessageQueue) {
    // A thread message with a null window must be removed by the setter's pump, so none is left to
    // peek.
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 7, 0, 0));
    page.SetText("Extracting: saver.scr");
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(KesProgressTest, CancelRequestKeepsTheSheetOpen) {
    // A nonzero answer to a property sheet's query-cancel keeps the sheet open, while the page
    // records the cancel.
    EXPECT_EQ(1, page.OnQueryCancel());
    EXPECT_TRUE(page.IsCancelled());
}
