// The insert-disk dialog: its prompt, and the location it gives back.
#include <gtest/gtest.h>

#include <string>

#include "KesInsertDiskDialog.h"
#include "KesSetup.h"
#include "KesWizardTestDriver.h"

namespace {

// These ids match the prompt text, the location edit and the Browse button of dialog template 104.
constexpr int kPrompt = 1012;
constexpr int kLocation = 1010;
constexpr int kBrowse = 1011;

class KesInsertDiskDialogTest : public KesWizardTest {
protected:
    // Runs the dialog for disk number with the caller's location preset.
    int Ask(int number, const char* preset = "A:\\") {
        // DoModal blocks until the dialog ends; the actions queued with Then act on it meanwhile.
        KesInsertDiskDialog dialog(nullptr, number);
        dialog.strLocation = preset;
        const int result = dialog.DoModal();
        location = dialog.strLocation;
        return result;
    }

    // Actions run in the order queued, each receiving the dialog's window; a test queues them
    // before calling Ask.
    void Then(std::function<void(HWND dialog)> act) { driver->actions.push_back(std::move(act)); }

    KesSetup setup{GetModuleHandleA(nullptr)};
    std::string location;
};

}  // namespace

TEST_F(KesInsertDiskDialogTest, PromptNamesTheDiskAndOkGivesTheTypedLocation) {
    std::string prompt;
    std::string shown;
    Then([&](HWND dialog) {
        prompt = KesControlText(dialog, kPrompt);
        shown = KesControlText(dialog, kLocation);
        SetDlgItemTextA(dialog, kLocation, "E:\\nowhere at all");
        KesClick(dialog, IDOK);
    });
    // Disk 3 fills the %d of the prompt, the edit starts with the preset A:\, and OK copies back
    // what was typed.
    EXPECT_EQ(IDOK, Ask(3));
    EXPECT_EQ("Please insert disk 3", prompt);
    EXPECT_EQ("A:\\", shown);
    EXPECT_EQ("E:\\nowhere at all", location);
}

// Cancel and the close box both return IDCANCEL and leave strLocation as preset, discarding the
// typed text.
TEST_F(KesInsertDiskDialogTest, CancelAndTheCloseBoxKeepTheCallersLocation) {
    Then([](HWND dialog) {
        SetDlgItemTextA(dialog, kLocation, "E:\\typed");
        KesClick(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, Ask(2));
    EXPECT_EQ("A:\\", location);

    Then([](HWND dialog) {
        SetDlgItemTextA(dialog, kLocation, "E:\\typed");
        KesCloseBox(dialog);
    });
    EXPECT_EQ(IDCANCEL, Ask(2));
    EXPECT_EQ("A:\\", location);
}

TEST_F(KesInsertDiskDialogTest, BrowseFillsTheLocationAndACancelledBrowseKeepsTheTypedText) {
    // One folder choice is used per Browse: the first picks a folder, and nullopt stands for a
    // cancelled browse.
    driver->folderChoices.push_back(KesFolderChoice{"C:\\Disks\\Two", "Two"});
    driver->folderChoices.push_back(std::nullopt);
    std::string afterBrowse;
    Then([](HWND dialog) { KesClick(dialog, kBrowse); });
    Then([&](HWND dialog) {
        afterBrowse = KesControlText(dialog, kLocation);
        KesClick(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, Ask(2));
    EXPECT_EQ("C:\\Disks\\Two", afterBrowse);
    EXPECT_EQ("C:\\Disks\\Two", location);

    // The cancelled browse leaves F:\typed in the edit, and the driver counts the browses of both
    // dialogs.
    Then([](HWND dialog) {
        SetDlgItemTextA(dialog, kLocation, "F:\\typed");
        KesClick(dialog, kBrowse);
    });
    Then([](HWND dialog) { KesClick(dialog, IDOK); });
    EXPECT_EQ(IDOK, Ask(2));
    EXPECT_EQ("F:\\typed", location);
    EXPECT_EQ(2, driver->browses);
}

// No action here clicks anything, yet the expected result is IDCANCEL: a dialog the user leaves
// alone ends cancelled.
TEST_F(KesInsertDiskDialogTest, ALargeDiskNumberAndAUserWhoGoesAway) {
    std::string prompt;
    Then([&](HWND dialog) { prompt = KesControlText(dialog, kPrompt); });
    // 2147483647 is the largest int, so %d must show it whole; the preset holding a % must reach
    // the edit and come back untouched, not be read as a format.
    EXPECT_EQ(IDCANCEL, Ask(2147483647, "C:\\100%\\"));
    EXPECT_EQ("Please insert disk 2147483647", prompt);
    EXPECT_EQ("C:\\100%\\", location);
}
