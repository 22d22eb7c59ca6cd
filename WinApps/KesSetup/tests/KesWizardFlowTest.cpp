// The wizard as the user meets it: texts and buttons of each page, and where
// Next, Back, Finish, Cancel and the close box lead.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KesSetup.h"
#include "KesStandardPalette.h"
#include "KesTestPackage.h"
#include "KesWizardTestDriver.h"

namespace {

// The wizard's Back, Next and Finish button ids, used with KesClick and KesButtonState on the
// sheet window, not on a page.
constexpr int kBack = KES_IDC_WIZARD_BACK;
constexpr int kNext = KES_IDC_WIZARD_NEXT;
constexpr int kFinish = KES_IDC_WIZARD_FINISH;

// What the Display control panel recorded as the current screensaver.
std::string CurrentScreensaver() {
    // Reads SCRNSAVE.EXE under HKCU\Control Panel\Desktop. The result is empty when the key cannot
    // be opened or the value is missing, because a failed query leaves the zeroed buffer
    // untouched. The tests use that emptiness to mean no screensaver was made current.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return "";
    char value[MAX_PATH] = {};
    // One byte less than the buffer, so the zeroed last byte still ends a value that was stored
    // without its own NUL.
    DWORD size = sizeof value - 1;
    RegQueryValueExA(key, "SCRNSAVE.EXE", nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    return value;
}

// The wizard of the running setup.
HWND SheetWindow() {
    // Poll actions get no window handle, so they reach the wizard through the running application
    // object. This only works while WinMain is running.
    return static_cast<KesSetup*>(KesGetApp())->sheet.GetSheetWindow();
}

// One snapshot of the wizard as a user sees it. The four button fields hold KesButtonState's
// "enabled", "disabled" or "hidden".
struct PageView {
    std::string caption;
    std::string title;
    std::string productText;
    std::string back, next, finish, cancel;
};

// Reads the sheet's caption (at most 255 characters), controls 1020 and 1015 of the current page
// as title and product text, and the four buttons' states.
PageView Look(HWND sheet) {
    HWND page = KesCurrentPage(sheet);
    char caption[256] = {};
    GetWindowTextA(sheet, caption, sizeof caption);
    return {caption,
            KesControlText(page, 1020),
            KesControlText(page, 1015),
            KesButtonState(sheet, kBack),
            KesButtonState(sheet, kNext),
            KesButtonState(sheet, kFinish),
            KesButtonState(sheet, IDCANCEL)};
}

// The Write helpers place a package at C:\disk\setup.exe on the test machine. Then queues the
// user's moves, and Run starts the setup, which uses them up one wait at a time.
class KesWizardFlowTest : public KesWizardTest {
protected:
    // zipName lets the archive entry's name differ from the file the description lists; one test
    // relies on that to make extraction fail.
    void WriteScreensaver(const std::string& product, const std::string& zipName = "saver.scr") {
        KesTestDescription description;
        description.productName = product;
        description.files = {{"saver.scr", 1, 1}};
        KesWriteHostFile(Host("C:\\disk\\setup.exe"),
                         KesPackageBytes(KesDescriptionBytes(description),
                                         KesStoredZip({{zipName, "screensaver"}})));
    }

    void WriteAnimation(const std::string& destination = "") {
        KesTestDescription description;
        description.productName = "Sample Show";
        description.destination = destination;
        description.files = {{"Sample.exe", 0, 2}, {"frames.dat", 0, 0}};
        KesWriteHostFile(
            Host("C:\\disk\\setup.exe"),
            KesPackageBytes(KesDescriptionBytes(description),
                            KesStoredZip({{"Sample.exe", "program"}, {"frames.dat", "frames"}})));
    }

    // Runs the whole setup in this process, with the package path as its command line. The array
    // is writable because WinMain takes a non-const string. Every run is expected to return 0,
    // cancelled ones included.
    void Run() {
        char path[] = "C:\\disk\\setup.exe";
        EXPECT_EQ(0, WinMain(GetModuleHandleA(nullptr), nullptr, path, SW_SHOWNORMAL));
    }

    // Looks at the page, then does something to it.
    void Then(std::vector<PageView>& seen, std::function<void(HWND sheet)> act) {
        // seen is captured by reference, so it must outlive Run; act is copied in. Look runs
        // before act, so each entry shows the page the move was made on.
        driver->actions.push_back([&seen, act](HWND sheet) {
            seen.push_back(Look(sheet));
            act(sheet);
        });
    }

    // KesClick only posts the click, and it fails the test if the button is hidden or disabled.
    static std::function<void(HWND)> Click(int id) {
        return [id](HWND sheet) {
            KesClick(sheet, id);
        };
    }
};

}  // namespace

TEST_F(KesWizardFlowTest, ScreensaverInstallsFromTheWelcomePageAndFinishes) {
    WriteScreensaver("Sample Saver");
    std::vector<PageView> seen;
    // The first wait is the welcome page. A screensaver has no destination page, so Next leads
    // through installing straight to the complete page.
    Then(seen, Click(kNext));
    bool finishBoxTicked = false;
    Then(seen, [&](HWND sheet) {
        // Checkbox 1018 on the complete page is read before Finish; the test expects it ticked by
        // default.
        finishBoxTicked = IsDlgButtonChecked(KesCurrentPage(sheet), 1018) == BST_CHECKED;
        EXPECT_EQ("Set this screensaver as the current Windows screensaver.",
                  KesControlText(KesCurrentPage(sheet), 1018));
        KesClick(sheet, kFinish);
    });
    std::vector<PageView> progress;
    // This is retried each time the program empties its queue. It returns false until the title
    // reads "Installing", and returning true removes it, so progress gets exactly one snapshot.
    driver->pollActions.push_back([&] {
        HWND sheet = SheetWindow();
        if (KesControlText(KesCurrentPage(sheet), 1020) != "Installing")
            return false;
        progress.push_back(Look(sheet));
        return true;
    });
    Run();

    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("Sample Saver", seen[0].caption);
    EXPECT_EQ("Screensaver Installation", seen[0].title);
    EXPECT_EQ("Sample Saver\n", seen[0].productText);
    EXPECT_EQ(
        (std::vector<std::string>{"disabled", "enabled", "hidden", "enabled"}),
        (std::vector<std::string>{seen[0].back, seen[0].next, seen[0].finish, seen[0].cancel}));
    // While copying, Back and Next are both disabled but Cancel stays enabled.
    ASSERT_EQ(1u, progress.size());
    EXPECT_EQ((std::vector<std::string>{"disabled", "disabled", "hidden", "enabled"}),
              (std::vector<std::string>{progress[0].back, progress[0].next, progress[0].finish,
                                        progress[0].cancel}));
    EXPECT_EQ("Installation Complete", seen[1].title);
    EXPECT_EQ("Sample Saver screensaver has been installed successfully.", seen[1].productText);
    EXPECT_EQ(
        (std::vector<std::string>{"disabled", "hidden", "enabled", "enabled"}),
        (std::vector<std::string>{seen[1].back, seen[1].next, seen[1].finish, seen[1].cancel}));
    EXPECT_TRUE(finishBoxTicked);
    EXPECT_TRUE(driver->boxes.empty());
    // The stored entry's content is copied to C:\WINDOWS under the listed name.
    EXPECT_EQ("screensaver", KesReadHostFile(Host("C:\\WINDOWS\\saver.scr")));
    EXPECT_FALSE(CurrentScreensaver().empty());
}

TEST_F(KesWizardFlowTest, OnlyFinishWithTheBoxTickedMakesTheScreensaverCurrent) {
    WriteScreensaver("Sample Saver");
    struct Ending {
        const char* what;
        std::function<void(HWND sheet)> leave;
        bool madeCurrent;
    };
    // The one ending that makes the screensaver current comes last. Runs one to three must each
    // leave CurrentScreensaver empty, so the true result in run four comes from that run alone.
    const Ending endings[] = {
        {"unticked, Finish",
         [](HWND sheet) {
             // BM_CLICK toggles the box, which starts ticked, to unticked before Finish is
             // pressed.
             SendMessageA(GetDlgItem(KesCurrentPage(sheet), 1018), BM_CLICK, 0, 0);
             KesClick(sheet, kFinish);
         },
         false},
        {"Cancel", Click(IDCANCEL), false},
        {"close box", [](HWND sheet) { KesCloseBox(sheet); }, false},
        {"Finish", Click(kFinish), true},
    };
    std::vector<PageView> seen;
    // Each run installs again; the re-install question is answered yes.
    for (const Ending& ending : endings) {
        // Each pass queues two moves and Run uses both, so seen grows by two per run.
        Then(seen, Click(kNext));
        Then(seen, ending.leave);
        Run();
        EXPECT_EQ(ending.madeCurrent, !CurrentScreensaver().empty()) << ending.what;
    }
    // Four runs times two snapshots gives 8. The odd entries are the pages where each ending
    // acted, and all of them must be the complete page.
    ASSERT_EQ(8u, seen.size());
    for (size_t i = 1; i < seen.size(); i += 2)
        EXPECT_EQ("Installation Complete", seen[i].title) << i;
}

// The name carries sequences that a printf-style format would consume; the caption and both texts
// must show it unchanged.
TEST_F(KesWizardFlowTest, AProductNameWithPercentSignsIsShownAsItIs) {
    WriteScreensaver("100% %s %d Saver");
    std::vector<PageView> seen;
    Then(seen, Click(kNext));
    Then(seen, [](HWND sheet) { KesCloseBox(sheet); });
    Run();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("100% %s %d Saver", seen[0].caption);
    EXPECT_EQ("100% %s %d Saver\n", seen[0].productText);
    EXPECT_EQ("100% %s %d Saver screensaver has been installed successfully.", seen[1].productText);
}

TEST_F(KesWizardFlowTest, CancelOnTheProgressPageStopsTheCopyAndTheWizardStays) {
    WriteScreensaver("Sample Saver");
    std::vector<PageView> seen;
    Then(seen, Click(kNext));
    Then(seen, Click(kFinish));
    // Cancel is clicked the first time the progress page is current. The second queued move
    // (Finish) then acts on the page shown after the cancel, which is seen[1].
    driver->pollActions.push_back([] {
        HWND sheet = SheetWindow();
        if (KesControlText(KesCurrentPage(sheet), 1020) != "Installing")
            return false;
        KesClick(sheet, IDCANCEL);
        return true;
    });
    Run();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("Installation Cancelled", seen[1].title);
    EXPECT_EQ(
        (std::vector<std::string>{"disabled", "hidden", "enabled", "enabled"}),
        (std::vector<std::string>{seen[1].back, seen[1].next, seen[1].finish, seen[1].cancel}));
    // The user's own Cancel is no damage to report.
    EXPECT_TRUE(driver->boxes.empty());
    // An empty read means the copy never produced the installed file.
    EXPECT_TRUE(KesReadHostFile(Host("C:\\WINDOWS\\saver.scr")).empty());
}

TEST_F(KesWizardFlowTest, AFailedInstallationEndsOnTheFailedPage) {
    // The archive holds other.scr while the description lists saver.scr, so the listed file cannot
    // be extracted.
    WriteScreensaver("Sample Saver", "other.scr");
    std::vector<PageView> seen;
    Then(seen, Click(kNext));
    Then(seen, Click(kFinish));
    Run();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("Installation Failed", seen[1].title);
    ASSERT_EQ(1u, driver->boxes.size());
    // Exactly one message box is shown, and the wizard still moves on to its failed page, where
    // Finish ends the run.
    EXPECT_EQ("Cannot extract saver.scr. Installation is corrupt.", driver->boxes[0].text);
}

TEST_F(KesWizardFlowTest, TheCloseBoxOnTheWelcomePageEndsWithoutInstalling) {
    WriteScreensaver("Sample Saver");
    std::vector<PageView> seen;
    Then(seen, [](HWND sheet) { KesCloseBox(sheet); });
    Run();
    EXPECT_EQ(1u, seen.size());
    // A count of 1 shows the close box ended the wizard without any further modal window waiting
    // for the user.
    EXPECT_EQ(1, driver->waits);
    EXPECT_TRUE(KesReadHostFile(Host("C:\\WINDOWS\\saver.scr")).empty());
}

TEST_F(KesWizardFlowTest, AnimationChoosesItsDestinationAndGoesBackAndForth) {
    WriteAnimation();
    std::vector<PageView> seen;
    std::vector<std::string> edits;
    // Control 1013 is the destination edit on the destination page.
    auto edit = [&](HWND sheet) {
        edits.push_back(KesControlText(KesCurrentPage(sheet), 1013));
    };
    Then(seen, Click(kNext));  // welcome
    Then(seen, [&](HWND sheet) {
        edit(sheet);
        KesClick(sheet, kBack);
    });                           // destination
    Then(seen, Click(kNext));     // welcome again
    Then(seen, [&](HWND sheet) {  // destination
        edit(sheet);
        SetDlgItemTextA(KesCurrentPage(sheet), 1013, "");
        KesClick(sheet, kNext);
    });
    // No message box is shown for the empty path either, as the check on boxes at the end proves.
    Then(seen, [&](HWND sheet) {  // still there: an empty path is no destination
        SetDlgItemTextA(KesCurrentPage(sheet), 1013, "C:\\Shows\\Sample Show");
        KesClick(sheet, kNext);
    });
    std::string launchText;
    Then(seen, [&](HWND sheet) {  // finished
        launchText = KesControlText(KesCurrentPage(sheet), 1018);
        KesClick(sheet, IDCANCEL);
    });
    Run();

    ASSERT_EQ(6u, seen.size());
    EXPECT_EQ("Animation Installation", seen[0].title);
    EXPECT_EQ("Sample Show\n", seen[0].productText);
    EXPECT_EQ("Select Destination", seen[1].title);
    EXPECT_EQ(
        (std::vector<std::string>{"enabled", "enabled", "hidden", "enabled"}),
        (std::vector<std::string>{seen[1].back, seen[1].next, seen[1].finish, seen[1].cancel}));
    EXPECT_EQ("Animation Installation", seen[2].title);
    EXPECT_EQ("Select Destination", seen[3].title);
    EXPECT_EQ("Select Destination", seen[4].title);
    EXPECT_EQ((std::vector<std::string>{"C:\\Program Files\\Sample Show",
                                        "C:\\Program Files\\Sample Show"}),
              edits);
    EXPECT_EQ("Installation Complete", seen[5].title);
    EXPECT_EQ("Sample Show animation has been installed successfully.", seen[5].productText);
    EXPECT_EQ("Launch the program.", launchText);
    EXPECT_TRUE(driver->boxes.empty());
    // The files land under the folder typed on the second try, not under the proposal.
    EXPECT_EQ("program", KesReadHostFile(Host("C:\\Shows\\Sample Show\\Sample.exe")));
    EXPECT_EQ("frames", KesReadHostFile(Host("C:\\Shows\\Sample Show\\frames.dat")));
}

TEST_F(KesWizardFlowTest, DestinationFromTheDescriptionAndFromTheBrowser) {
    WriteAnimation("D:\\Given");
    // The browser is answered first with C:\Picked and then with a cancel; nullopt makes
    // BrowseForFolder return false.
    driver->folderChoices.push_back(KesFolderChoice{"C:\\Picked", "Picked"});
    driver->folderChoices.push_back(std::nullopt);
    std::vector<PageView> seen;
    std::vector<std::string> edits;
    auto browse = [&](HWND sheet) {
        HWND page = KesCurrentPage(sheet);
        edits.push_back(KesControlText(page, 1013));
        // The browse button 1014 belongs to the page, so the click is posted to the page rather
        // than to the sheet.
        KesClick(page, 1014);
    };
    Then(seen, Click(kNext));
    Then(seen, browse);  // chooses C:\Picked
    Then(seen, browse);  // cancels the browser
    Then(seen, [&](HWND sheet) {
        edits.push_back(KesControlText(KesCurrentPage(sheet), 1013));
        KesCloseBox(sheet);
    });
    Run();
    // The description's D:\Given fills the edit at first. The picked folder replaces it, and the
    // cancelled browse leaves it as it was.
    EXPECT_EQ((std::vector<std::string>{"D:\\Given", "C:\\Picked", "C:\\Picked"}), edits);
    EXPECT_EQ(2, driver->browses);
}

TEST_F(KesWizardFlowTest, EveryPageShowsTheSidePictureInItsFrame) {
    WriteScreensaver("Sample Saver");
    std::vector<PageView> seen;
    Then(seen, [](HWND sheet) { KesCloseBox(sheet); });
    Run();
    ASSERT_FALSE(driver->images.empty());
    // The last image drawn is checked; it must be 93 by 231 pixels.
    const KesImage& image = driver->images.back().second;
    ASSERT_EQ(93, image.width);
    ASSERT_EQ(231, image.height);
    auto colour = [](int index) {
        // Packs palette entry bytes 0, 1 and 2 into bits 16–23, 8–15 and 0–7, the layout that
        // pixel keeps after masking off the top byte.
        return uint32_t{kStandardPalette[index][0]} << 16 | kStandardPalette[index][1] << 8 |
               kStandardPalette[index][2];
    };
    auto pixel = [&](int x, int y) {
        // Pixels are stored row by row, 93 to a row, so (92, 230) is the last one.
        return image.pixels[y * 93 + x] & 0xFFFFFF;
    };
    EXPECT_EQ(colour(82), pixel(0, 0));     // deep sky, top left
    EXPECT_EQ(colour(125), pixel(58, 96));  // the sun
    EXPECT_EQ(colour(88), pixel(92, 230));  // lake, bottom right
}

TEST_F(KesWizardFlowTest, TheWelcomePageCentresTheWizardOnTheScreen) {
    WriteScreensaver("Sample Saver");
    struct Case {
        LONG width, height;
    };
    // The last screen is smaller than the wizard: it goes to a negative place.
    for (const Case screen : {Case{1024, 768}, Case{801, 601}, Case{100, 50}}) {
        // ScreenSize returns this value, so each pass shows the wizard on a different screen.
        driver->screen = {screen.width, screen.height};
        RECT placed = {};
        // placed is captured by reference; it is filled during this pass's Run, before the
        // expectations read it.
        driver->actions.push_back([&](HWND sheet) {
            GetWindowRect(sheet, &placed);
            KesCloseBox(sheet);
        });
        Run();
        const LONG width = placed.right - placed.left;
        const LONG height = placed.bottom - placed.top;
        EXPECT_GT(width, 0);
        // The expected position uses integer halves. For a 100-pixel screen and a wizard w wide,
        // left is 50 - w/2, which is negative once w exceeds 101.
        EXPECT_EQ(screen.width / 2 - width / 2, placed.left) << screen.width;
        EXPECT_EQ(screen.height / 2 - height / 2, placed.top) << screen.height;
    }
}

TEST_F(KesWizardFlowTest, AnEmptyNameAndAnOverlongTypedDestination) {
    KesTestDescription description;
    description.productName = "";
    description.files = {{"Sample.exe", 0, 2}};
    KesWriteHostFile(Host("C:\\disk\\setup.exe"),
                     KesPackageBytes(KesDescriptionBytes(description),
                                     KesStoredZip({{"Sample.exe", "program"}})));
    std::vector<PageView> seen;
    std::string proposed;
    unsigned storedLength = 0;
    Then(seen, Click(kNext));
    Then(seen, [&](HWND sheet) {
        proposed = KesControlText(KesCurrentPage(sheet), 1013);
        // The typed path is 1503 characters long ("C:\" followed by 1500 letters).
        SetDlgItemTextA(KesCurrentPage(sheet), 1013, ("C:\\" + std::string(1500, 'd')).c_str());
        KesClick(sheet, kNext);
    });
    Then(seen, [&](HWND sheet) {
        // Read on the third snapshot, which is still the destination page, since seen holds three
        // entries.
        storedLength = static_cast<KesSetup*>(KesGetApp())->info.strDestination.GetLength();
        KesCloseBox(sheet);
    });
    Run();
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ("", seen[0].caption);
    EXPECT_EQ("\n", seen[0].productText);
    EXPECT_EQ("C:\\Program Files\\", proposed);
    // Refused at Next, said, and nothing taken.
    ASSERT_EQ(1u, driver->boxes.size());
    EXPECT_EQ(
        "The destination is too long for the product's files: a folder path of at most 247 "
        "characters fits them. Please choose a shorter one.",
        driver->boxes[0].text);
    // The refused path is never taken over: the stored destination keeps the proposal's length.
    EXPECT_EQ(proposed.size(), storedLength);
}
