/*
 * Checks what KesRunWithTopLevelHandler shows when its body throws, through a display driver that
 * records each message box and answers OK. The fixture installs a fresh recorder before each test
 * and removes it after, so boxes holds only that test's boxes. An allocation failure shows its
 * size in a task-modal box, and a KesException reports itself; a thrown KesException pointer is
 * also deleted. A standard exception shows its text verbatim, cut to 1023 characters, and anything
 * else shows a fixed text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "KesDisplayDriver.h"
#include "KesNewFailException.h"
#include "KesTopLevelHandler.h"

namespace {

struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// Stands in for the user: records each message box and answers OK.
class BoxRecorder : public KesDisplayDriver {
public:
    // Keeps a reference to the fixture's vector, which outlives the driver because TearDown
    // replaces the driver first.
    explicit BoxRecorder(std::vector<Box>& shown) : boxes(shown) {}
    void WindowCreated(HWND) override {}
    void WindowChanged(HWND, KesWindowChange) override {}
    void WindowDestroyed(HWND) override {}
    void DrawImage(HWND, int, int, const KesImage&) override {}
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override {
        boxes.push_back({owner, text, caption, type});
        // Every box is answered OK, so no path under test waits on a choice.
        return IDOK;
    }
    bool BrowseForFolder(HWND, const std::string&, KesFolderChoice&) override { return false; }
    bool WaitForInput(HWND) override { return false; }
    void PollInput() override {}
    POINT ScreenSize() const override { return {1024, 768}; }
    POINT DialogBaseUnits(const std::string&, int) const override { return {6, 13}; }

private:
    std::vector<Box>& boxes;
};

class ReportedFailure : public KesException {
public:
    // Counts through references to test locals, so the test sees reports and destructor calls
    // after the object is gone.
    ReportedFailure(int& reportCount, int& deletionCount)
        : reports(reportCount), deletions(deletionCount) {}
    ~ReportedFailure() override { ++deletions; }
    void Report() override { ++reports; }

private:
    int& reports;
    int& deletions;
};

class KesTopLevelHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { KesSetDisplayDriver(std::make_unique<BoxRecorder>(boxes)); }
    void TearDown() override { KesSetDisplayDriver(nullptr); }

    void ExpectOneWarning(const std::string& text) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, "Setup");
        EXPECT_EQ(boxes[0].type, MB_ICONEXCLAMATION);
    }

    std::vector<Box> boxes;
};

TEST_F(KesTopLevelHandlerTest, ANormalRunShowsNothing) {
    bool ran = false;
    KesRunWithTopLevelHandler([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KesTopLevelHandlerTest, AllocationFailureShowsItsSizeTaskModal) {
    KesRunWithTopLevelHandler([] { throw KesNewFailException(123); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, "New failed : 123 bytes");
    EXPECT_EQ(boxes[0].caption, "KESSEEXCEPTION");
    EXPECT_EQ(boxes[0].type, MB_TASKMODAL | MB_ICONEXCLAMATION);
}

TEST_F(KesTopLevelHandlerTest, OwnFailuresReportThemselvesAndThrownPointersAreDeleted) {
    int reports = 0, deletions = 0;
    KesRunWithTopLevelHandler([&] { throw new ReportedFailure(reports, deletions); });
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(deletions, 1);

    // Only reports is checked here: the runtime owns and destroys a thrown object, so the number
    // of destructor calls is not fixed.
    KesRunWithTopLevelHandler([&] { throw ReportedFailure(reports, deletions); });
    EXPECT_EQ(reports, 2);

    // A null KesException pointer is caught, neither reported nor shown.
    KesRunWithTopLevelHandler([] { throw static_cast<KesException*>(nullptr); });
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KesTopLevelHandlerTest, StandardExceptionTextIsShownAsItIsNeverAsAFormat) {
    // The percent signs would read missing arguments if used as a format; the box must show them
    // literally.
    KesRunWithTopLevelHandler([] { throw std::runtime_error("100% broken: %s%n%d"); });
    ExpectOneWarning("100% broken: %s%n%d");

    boxes.clear();
    KesRunWithTopLevelHandler([] { throw std::runtime_error(std::string(3000, 'w')); });
    // Text of 3000 characters is cut to 1023.
    ExpectOneWarning(std::string(1023, 'w'));
}

TEST_F(KesTopLevelHandlerTest, AnythingElseIsAnUnknownException) {
    // An int is neither a KesException, an allocation failure nor a std::exception, so it falls to
    // the generic message.
    KesRunWithTopLevelHandler([] { throw 42; });
    ExpectOneWarning("Unknown Exception!");
}

}  // namespace
