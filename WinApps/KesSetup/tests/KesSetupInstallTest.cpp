// The installation as a user drives it: the uninstall key and its questions,
// the data of several disks, what is reported when something goes wrong, and
// what stays on the machine afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KesSetup.h"
#include "KesTestPackage.h"
#include "KesWizardTestDriver.h"

namespace {

// Root of the per-product uninstall keys; tests append a backslash and the product name to reach
// one product's key.
constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall";
// Wizard button identifiers that the queued driver actions click.
constexpr int kNext = KES_IDC_WIZARD_NEXT;
constexpr int kFinish = KES_IDC_WIZARD_FINISH;

// A registry text value, or "<none>".
std::string RegText(const std::string& key, const char* value) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return "<none>";
    char data[1024] = {};
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    const LONG result =
        RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::string(data) : "<none>";
}

// "UninstRefCount", or -1 when there is none.
long long RefCount() {
    // Reads the DWORD UninstRefCount under the key opened here; a missing key, a missing value or
    // a value of another type gives -1.
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quillmoor", 0, KEY_READ, &handle) !=
        ERROR_SUCCESS)
        return -1;
    DWORD count = 0;
    DWORD size = sizeof count;
    DWORD type = 0;
    const LONG result = RegQueryValueExA(handle, "UninstRefCount", nullptr, &type,
                                         reinterpret_cast<BYTE*>(&count), &size);
    RegCloseKey(handle);
    // The DWORD is widened to long long, so every stored count stays distinct from the -1 that
    // means none.
    return result == ERROR_SUCCESS && type == REG_DWORD ? count : -1;
}

// Fixture for whole installs: each test writes a package through Host, queues the driver's actions
// for the wizard, runs WinMain on the package path, then inspects files, registry values and the
// message boxes the driver recorded.
class KesSetupInstallTest : public KesWizardTest {
protected:
    // A screensaver: Stars.dat to the system folder, Sample.scr (main file) and
    // the shared uninstaller to the Windows folder, stored in that order.
    static KesTestDescription Screensaver(const std::string& product = "Sample Saver") {
        KesTestDescription description;
        description.productName = product;
        // Each record is name, destination, role; by the assertions below, destination 1 lands in
        // C:\WINDOWS and 2 in C:\WINDOWS\SYSTEM, role 1 marks the main file and 3 the uninstaller.
        description.files = {{"Stars.dat", 2, 0}, {"Sample.scr", 1, 1}, {"Uninstall.exe", 1, 3}};
        return description;
    }

    static KesBytes ScreensaverData() {
        // The archive lists its entries in another order than the description, so a passing
        // install shows that files are matched to entries by name, not by position.
        return KesStoredZip({{"Sample.scr", "screensaver"},
                             {"Stars.dat", "stars"},
                             {"Uninstall.exe", "uninstaller"}});
    }

    void WritePackage(const std::string& path, const KesTestDescription& description,
                      const KesBytes& data) {
        // The description goes into container entry 1 and the data into entry 2, as
        // KesPackageBytes lays them out.
        KesWriteHostFile(Host(path), KesPackageBytes(KesDescriptionBytes(description), data));
    }

    // A further disk: a container whose entry 2 holds the next part of the data.
    void WriteDisk(const std::string& path, const KesBytes& part) {
        // Entry 1 holds an empty description; only entry 2, the next slice of data, is of use.
        KesWriteHostFile(Host(path), KesPackageBytes(KesDescriptionBytes({}), part));
    }

    // Next on the welcome page, then leaves the wizard from whatever page the
    // installation ended on, noting that page's title.
    void InstallThenLeave() {
        // Actions run in queue order: the first on the welcome page, the second once the
        // installation has stopped on its last page.
        driver->actions.push_back([](HWND sheet) { KesClick(sheet, kNext); });
        driver->actions.push_back([this](HWND sheet) {
            // Control 1020 holds the page title, such as "Installation Complete"; it is read
            // before leaving, while the page still exists.
            endPage = KesControlText(KesCurrentPage(sheet), 1020);
            if (KesButtonState(sheet, kFinish) == "enabled")
                KesClick(sheet, kFinish);
            else
                KesCloseBox(sheet);
        });
    }

    void Run(std::string path) {
        // WinMain takes a writable command line, so the path is taken by value and its own buffer
        // is passed; every run is expected to return 0, whether it succeeds or not.
        EXPECT_EQ(0, WinMain(GetModuleHandleA(nullptr), nullptr, path.data(), SW_SHOWNORMAL));
    }

    std::vector<std::string> BoxTexts() const {
        // Texts of the recorded message boxes in order, so a test can compare all of them in one
        // assertion.
        std::vector<std::string> texts;
        for (const auto& box : driver->boxes)
            texts.push_back(box.text);
        return texts;
    }

    // Nothing left in the machine's temp folder: no archive, no staging folder.
    void ExpectTempClean() {
        // Every entry left in the temp folder fails the test on its own, naming the file.
        for (const auto& entry : std::filesystem::directory_iterator(Host("C:\\WINDOWS\\TEMP")))
            ADD_FAILURE() << "left in the temp folder: " << entry.path().filename();
    }

    // Filled by the last queued action; stays empty when the wizard never reaches it.
    std::string endPage;
};

TEST_F(KesSetupInstallTest, FilesAndUninstallValuesFollowTheInstallationOrder) {
    WritePackage("C:\\disk\\setup.exe", Screensaver(), ScreensaverData());
    InstallThenLeave();
    Run("C:\\disk\\setup.exe");

    EXPECT_EQ("Installation Complete", endPage);
    EXPECT_TRUE(driver->boxes.empty());
    EXPECT_EQ("screensaver", KesReadHostFile(Host("C:\\WINDOWS\\Sample.scr")));
    EXPECT_EQ("stars", KesReadHostFile(Host("C:\\WINDOWS\\SYSTEM\\Stars.dat")));
    EXPECT_EQ("uninstaller", KesReadHostFile(Host("C:\\WINDOWS\\Uninstall.exe")));

    // The product key is named after the product name itself.
    const std::string key = std::string(kUninstall) + "\\Sample Saver";
    EXPECT_EQ("Sample Saver", RegText(key, "DisplayName"));
    // Installed last stored first: the uninstaller, then Sample.scr, then Stars.dat.
    EXPECT_EQ("C:\\WINDOWS\\UNINST~1.EXE \"Sample Saver\"", RegText(key, "UninstallString"));
    // Names that are 8.3 already are their own short names.
    EXPECT_EQ("C:\\WINDOWS\\Sample.scr", RegText(key, "File1"));
    EXPECT_EQ("C:\\WINDOWS\\SYSTEM\\Stars.dat", RegText(key, "File2"));
    // The uninstaller itself gets no FileN value, so the numbering stops after the two other
    // files.
    EXPECT_EQ("<none>", RegText(key, "File3"));
    // The first product relying on the shared uninstaller sets the count to 1.
    EXPECT_EQ(1, RefCount());
    ExpectTempClean();
}

TEST_F(KesSetupInstallTest, TheReferenceCountRisesPerProductAndNotOnReinstall) {
    WritePackage("C:\\a\\setup.exe", Screensaver("Saver A"), ScreensaverData());
    WritePackage("C:\\b\\setup.exe", Screensaver("Saver B"), ScreensaverData());
    InstallThenLeave();
    Run("C:\\a\\setup.exe");
    InstallThenLeave();
    Run("C:\\b\\setup.exe");
    // Two different products give one reference each.
    EXPECT_EQ(2, RefCount());

    // Re-install of A: question 13, Yes.
    driver->boxAnswers = {IDYES};
    InstallThenLeave();
    Run("C:\\a\\setup.exe");
    ASSERT_EQ(1u, driver->boxes.size());
    EXPECT_EQ("Saver A is already installed.  Do you want to re-install?", driver->boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION | MB_YESNO), driver->boxes[0].type);
    // Unlike the invalid-package message, the question has an owner window.
    EXPECT_NE(nullptr, driver->boxes[0].owner);
    EXPECT_EQ("Installation Complete", endPage);
    // Re-installing a product that is already counted leaves the count at 2.
    EXPECT_EQ(2, RefCount());

    // Re-install of B refused: nothing is copied, the failed page follows.
    std::filesystem::remove(Host("C:\\WINDOWS\\Sample.scr"));
    driver->boxes.clear();
    driver->boxAnswers = {IDNO};
    InstallThenLeave();
    Run("C:\\b\\setup.exe");
    // Only the question appears; the refusal itself brings no message.
    EXPECT_EQ(1u, driver->boxes.size());
    EXPECT_EQ("Nothing Installed", endPage);
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\WINDOWS\\Sample.scr")));
    EXPECT_EQ(2, RefCount());
    ExpectTempClean();
}

TEST_F(KesSetupInstallTest, WithoutAnUninstallKeyQuestionTwelveDecides) {
    // A name that is not one key below UnInstall cannot be its product key.
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        // Each round starts without Sample.scr, so its presence after the run reflects this
        // round's answer alone.
        std::filesystem::remove(Host("C:\\WINDOWS\\Sample.scr"));
        driver->boxes.clear();
        driver->boxAnswers = {answer};
        // The backslash would put the product key two levels below UnInstall.
        WritePackage("C:\\disk\\setup.exe", Screensaver("Sample\\Saver"), ScreensaverData());
        InstallThenLeave();
        Run("C:\\disk\\setup.exe");

        ASSERT_EQ(1u, driver->boxes.size());
        EXPECT_EQ(
            "Could not create uninstall information - you will not be able to automatically "
            "uninstall this product.\nDo you want to install the product anyway?",
            driver->boxes[0].text);
        // Yes goes on with the install without uninstall information; No ends on the failed page
        // with nothing copied.
        EXPECT_EQ(answer == IDYES, std::filesystem::exists(Host("C:\\WINDOWS\\Sample.scr")));
        EXPECT_EQ(answer == IDYES ? "Installation Complete" : "Nothing Installed", endPage);
        // Neither the partial key nor UnInstall itself receives the display name.
        EXPECT_EQ("<none>", RegText(std::string(kUninstall) + "\\Sample", "DisplayName"));
        EXPECT_EQ("<none>", RegText(kUninstall, "DisplayName"));
        // Without uninstall information nothing relies on the shared uninstaller.
        EXPECT_EQ(-1, RefCount());
    }
    ExpectTempClean();
}

// Fixture for packages spread over several disks; asked records what each insert-disk dialog
// showed.
class KesSetupDisksTest : public KesSetupInstallTest {
protected:
    // Three disks: the data archive cut into three parts, the first inside
    // C:\Disk1\setup.exe, the others in disk2.dat and disk3.dat at the given
    // folders.
    void WriteThreeDisks(const std::string& disk2Folder, const std::string& disk3Folder) {
        KesTestDescription description = Screensaver();
        // With three disks announced, setup looks for disk2.dat and disk3.dat after the first
        // part.
        description.diskCount = 3;
        const KesBytes data = ScreensaverData();
        // Integer division puts any remainder into the last part: a 301-byte archive splits into
        // 100, 100 and 101 bytes. The casts give signed iterator offsets.
        const size_t third = data.size() / 3;
        WritePackage("C:\\Disk1\\setup.exe", description,
                     KesBytes(data.begin(), data.begin() + static_cast<long>(third)));
        WriteDisk(disk2Folder + "\\disk2.dat",
                  KesBytes(data.begin() + static_cast<long>(third),
                           data.begin() + static_cast<long>(2 * third)));
        WriteDisk(disk3Folder + "\\disk3.dat",
                  KesBytes(data.begin() + static_cast<long>(2 * third), data.end()));
    }

    // What the user does in the insert-disk dialog: type a location and OK, or
    // Cancel (an empty location).
    void AnswerDialog(const std::string& location) {
        driver->actions.push_back([this, location](HWND dialog) {
            // Control 1012 shows the prompt and 1010 the location field; both are noted as "prompt
            // / location" before answering.
            asked.push_back(KesControlText(dialog, 1012) + " / " + KesControlText(dialog, 1010));
            if (location.empty()) {
                KesClick(dialog, IDCANCEL);
            } else {
                // The typed location replaces whatever the field was filled with.
                SetDlgItemTextA(dialog, 1010, location.c_str());
                KesClick(dialog, IDOK);
            }
        });
    }

    // Next, the given dialog answers, then leaving the wizard.
    void InstallAnswering(const std::vector<std::string>& locations) {
        // Unlike InstallThenLeave, this always closes the wizard box and never clicks Finish. One
        // action is queued per expected dialog, between Next and leaving, so the number of
        // locations must match the dialogs setup opens.
        driver->actions.push_back([](HWND sheet) { KesClick(sheet, kNext); });
        for (const auto& location : locations)
            AnswerDialog(location);
        driver->actions.push_back([this](HWND sheet) {
            endPage = KesControlText(KesCurrentPage(sheet), 1020);
            KesCloseBox(sheet);
        });
    }

    void ExpectInstalled() {
        EXPECT_EQ("Installation Complete", endPage);
        EXPECT_EQ("screensaver", KesReadHostFile(Host("C:\\WINDOWS\\Sample.scr")));
        EXPECT_EQ("stars", KesReadHostFile(Host("C:\\WINDOWS\\SYSTEM\\Stars.dat")));
        ExpectTempClean();
    }

    std::vector<std::string> asked;
};

TEST_F(KesSetupDisksTest, FurtherDisksBesideThePackageAreFoundWithoutAsking) {
    // Both further disks lie beside setup.exe.
    WriteThreeDisks("C:\\Disk1", "C:\\Disk1");
    InstallAnswering({});
    Run("C:\\Disk1\\setup.exe");
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(driver->boxes.empty());
    ExpectInstalled();
}

TEST_F(KesSetupDisksTest, FurtherDisksInSiblingFoldersAreFoundWithoutAsking) {
    // Folders named disk2 and DISK3 next to Disk1, one of them cased differently, are still found.
    WriteThreeDisks("C:\\disk2", "C:\\DISK3");
    InstallAnswering({});
    Run("C:\\Disk1\\setup.exe");
    EXPECT_TRUE(asked.empty());
    ExpectInstalled();
}

TEST_F(KesSetupDisksTest, TheDialogAsksAgainUntilTheDiskIsThere) {
    // The percent sign in the folder name must reach the file system unchanged. Disk 3 lies beside
    // the package, so only disk 2 is asked for.
    WriteThreeDisks("C:\\media\\50% off", "C:\\Disk1");
    // The first answer names a folder without disk2.dat, so the dialog comes again.
    InstallAnswering({"C:\\nowhere", "C:\\media\\50% off"});
    Run("C:\\Disk1\\setup.exe");
    // The second dialog starts again from the package's folder.
    EXPECT_EQ((std::vector<std::string>{"Please insert disk 2 / C:\\Disk1\\",
                                        "Please insert disk 2 / C:\\Disk1\\"}),
              asked);
    ExpectInstalled();
}

TEST_F(KesSetupDisksTest, CancelInTheDialogEndsOnTheFailedPageWithoutAMessage) {
    // Neither further disk is where setup looks, so the dialog appears once and is cancelled.
    WriteThreeDisks("C:\\elsewhere", "C:\\elsewhere");
    InstallAnswering({""});
    Run("C:\\Disk1\\setup.exe");
    EXPECT_EQ(1u, asked.size());
    // Cancelling shows no message box, only the cancelled page.
    EXPECT_TRUE(driver->boxes.empty());
    EXPECT_EQ("Installation Cancelled", endPage);
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\WINDOWS\\Sample.scr")));
    ExpectTempClean();
}

TEST_F(KesSetupDisksTest, ADamagedDiskNamesThePackage) {
    WriteThreeDisks("C:\\Disk1", "C:\\Disk1");
    // A file that is not a package replaces disk 2.
    KesWriteHostFile(Host("C:\\Disk1\\disk2.dat"), "not a package at all");
    InstallAnswering({});
    Run("C:\\Disk1\\setup.exe");
    // The message names the package that was started, not the damaged disk file.
    EXPECT_EQ(std::vector<std::string>{"File C:\\Disk1\\setup.exe is not a valid install file."},
              BoxTexts());
    EXPECT_EQ("Installation Failed", endPage);
    ExpectTempClean();
}

TEST_F(KesSetupInstallTest, BadDataIsReportedAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        KesTestDescription description;
        KesBytes data;
        const char* message;
    };
    // The climbing name, placed in the Windows folder, would resolve to C:\evil.txt; both possible
    // landing places are checked.
    KesTestDescription climbing = Screensaver();
    climbing.files = {{"..\\evil.txt", 1, 1}};
    KesTestDescription noDirectory = Screensaver();
    // Destination 7 is not one that setup knows.
    noDirectory.files = {{"Sample.scr", 7, 1}};
    const KesBytes notZip(200, 'x');
    // The first two cases both name Uninstall.exe, so the uninstaller is extracted before the
    // other files; in the second case it is the first entry found missing.
    const std::vector<Case> cases = {
        {"not a ZIP archive", Screensaver(), notZip,
         "Cannot extract Uninstall.exe. Installation is corrupt."},
        {"a missing entry", Screensaver(), KesStoredZip({{"Sample.scr", "screensaver"}}),
         "Cannot extract Uninstall.exe. Installation is corrupt."},
        {"a name that climbs", climbing, KesStoredZip({{"..\\evil.txt", "evil"}}),
         "Cannot extract ..\\evil.txt. Installation is corrupt."},
        {"an unknown destination", noDirectory, ScreensaverData(),
         "Cannot extract Sample.scr. Installation is corrupt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->boxes.clear();
        KesTestDescription description = c.description;
        description.productName = c.what;  // a new product each time: no question 13
        WritePackage("C:\\disk\\setup.exe", description, c.data);
        InstallThenLeave();
        Run("C:\\disk\\setup.exe");
        // Each case yields exactly one message, its own.
        EXPECT_EQ(std::vector<std::string>{c.message}, BoxTexts());
        EXPECT_EQ("Installation Failed", endPage);
        EXPECT_FALSE(std::filesystem::exists(Host("C:\\evil.txt")));
        EXPECT_FALSE(std::filesystem::exists(Host("C:\\WINDOWS\\evil.txt")));
        ExpectTempClean();
    }
}

TEST_F(KesSetupInstallTest, AnUninstallerStagedInASubfolderLeavesNoTempFolderBehind) {
    KesTestDescription description = Screensaver();
    // The uninstaller's name carries a forward-slash subfolder, which its staging in the temp
    // folder must also create and remove.
    description.files = {{"Sample.scr", 1, 1}, {"tools/Uninstall.exe", 1, 3}};
    WritePackage("C:\\disk\\setup.exe", description,
                 KesStoredZip({{"Sample.scr", "screensaver"}, {"tools/Uninstall.exe", "uninst"}}));
    // The destination subfolder exists before the run.
    std::filesystem::create_directories(Host("C:\\WINDOWS") / "tools");
    InstallThenLeave();
    Run("C:\\disk\\setup.exe");
    EXPECT_EQ("Installation Complete", endPage);
    EXPECT_EQ("uninst", KesReadHostFile(Host("C:\\WINDOWS\\tools\\Uninstall.exe")));
    ExpectTempClean();
}

TEST_F(KesSetupInstallTest, AnImpossibleDiskCountIsCorruptAndChangesNothing) {
    KesTestDescription description = Screensaver();
    // A negative disk count is rejected before anything is installed.
    description.diskCount = -1;
    WritePackage("C:\\disk\\setup.exe", description, ScreensaverData());
    InstallThenLeave();
    Run("C:\\disk\\setup.exe");
    // This message carries no file name.
    EXPECT_EQ(std::vector<std::string>{"Installation is corrupt."}, BoxTexts());
    EXPECT_EQ("<none>", RegText(std::string(kUninstall) + "\\Sample Saver", "DisplayName"));
    ExpectTempClean();
}

}  // namespace
