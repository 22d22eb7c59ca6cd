// The entry point and the run: which package is opened, what is said when it
// cannot be, and when the wizard is shown.
#include <gtest/gtest.h>

#include <string>

#include "KesSetup.h"
#include "KesTestPackage.h"
#include "KesWizardTestDriver.h"

namespace {

// Fixture that calls WinMain directly with a chosen command line and checks the message boxes and
// wizard waits the driver recorded.
class KesSetupRunTest : public KesWizardTest {
protected:
    void ExpectInvalidPackageBox(const std::string& path) {
        // Message one puts the path, as given, inside a fixed text, with caption "Setup", an
        // exclamation icon and no owner window.
        ASSERT_EQ(1u, driver->boxes.size());
        const auto& box = driver->boxes[0];
        EXPECT_EQ("File " + path + " is not a valid install file.", box.text);
        EXPECT_EQ("Setup", box.caption);
        EXPECT_EQ(MB_ICONEXCLAMATION, box.type);
        EXPECT_EQ(nullptr, box.owner);
    }

    int RunWinMain(std::string commandLine) {
        // The command line is a copy, so its buffer can be passed as writable.
        return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
    }
};

}  // namespace

TEST_F(KesSetupRunTest, AFileWithoutTrailerShowsMessageOneAndNoWizard) {
    KesWriteHostFile(Host("C:\\notes.txt"), "just some text, no package here");
    EXPECT_EQ(0, RunWinMain("C:\\notes.txt"));
    ExpectInvalidPackageBox("C:\\notes.txt");
    // No wait was recorded, so the wizard was never shown.
    EXPECT_EQ(0, driver->waits);
}

TEST_F(KesSetupRunTest, AMissingFileShowsMessageOne) {
    EXPECT_EQ(0, RunWinMain("C:\\nowhere\\setup.exe"));
    ExpectInvalidPackageBox("C:\\nowhere\\setup.exe");
}

TEST_F(KesSetupRunTest, TheCommandLineIsThePathVerbatim) {
    KesWriteHostFile(Host("C:\\setup.exe"),
                     KesPackageBytes(KesDescriptionBytes({}), KesStoredZip({})));
    // Quotes are not removed, so the quoted name is not the package.
    EXPECT_EQ(0, RunWinMain("\"C:\\setup.exe\""));
    ExpectInvalidPackageBox("\"C:\\setup.exe\"");
}

TEST_F(KesSetupRunTest, ALongCommandLineIsCutTo1023Characters) {
    // 3 + 1497 = 1500 characters, longer than the 1023 that are kept.
    const std::string longLine = "C:\\" + std::string(1497, 'x');
    EXPECT_EQ(0, RunWinMain(longLine));
    // "File " takes 5 of the 1023 characters, leaving 1018 for the path; the rest of the message
    // is dropped.
    ASSERT_EQ(1u, driver->boxes.size());
    // The formatted message itself is cut to 1023 characters.
    EXPECT_EQ("File " + longLine.substr(0, 1018), driver->boxes[0].text);
}

TEST_F(KesSetupRunTest, AnEmptyCommandLineOpensTheProgramItself) {
    char self[1024] = {};
    // The expected path is the running test program's own file name.
    GetModuleFileNameA(nullptr, self, sizeof self);
    EXPECT_EQ(0, RunWinMain(""));
    // The test program carries no package.
    ExpectInvalidPackageBox(self);
}

TEST_F(KesSetupRunTest, AContainerOfAnotherTypeShowsMessageOne) {
    // A container with an empty entry 2; only its type byte is changed below.
    KesWriteHostFile(Host("C:\\setup.exe"), KesPackageBytes(KesDescriptionBytes({}), {}));
    std::string bytes = KesReadHostFile(Host("C:\\setup.exe"));
    bytes[16] = 'X';  // the type code follows the 16-byte signature
    KesWriteHostFile(Host("C:\\setup.exe"), bytes);
    EXPECT_EQ(0, RunWinMain("C:\\setup.exe"));
    ExpectInvalidPackageBox("C:\\setup.exe");
}

TEST_F(KesSetupRunTest, ADescriptionThatEndsEarlyEndsSilently) {
    KesBytes description = KesDescriptionBytes({});
    // Two bytes short of a complete description.
    description.resize(description.size() - 2);
    KesWriteHostFile(Host("C:\\setup.exe"), KesPackageBytes(description, KesStoredZip({})));
    EXPECT_EQ(0, RunWinMain("C:\\setup.exe"));
    // Unlike the other invalid packages, neither a message nor the wizard appears, and WinMain
    // still returns 0.
    EXPECT_TRUE(driver->boxes.empty());
    EXPECT_EQ(0, driver->waits);
}

TEST_F(KesSetupRunTest, ADescriptionBreakingARuleShowsMessageOne) {
    // No main file: the finish action would have nothing to start.
    KesTestDescription description;
    description.files = {{"Sample.scr", 1, 0}};
    KesWriteHostFile(Host("C:\\setup.exe"),
                     KesPackageBytes(KesDescriptionBytes(description), KesStoredZip({})));
    EXPECT_EQ(0, RunWinMain("C:\\setup.exe"));
    ExpectInvalidPackageBox("C:\\setup.exe");
}

TEST_F(KesSetupRunTest, AValidPackageShowsTheWizardAndTheSetupIsGoneAfterwards) {
    KesTestDescription description;
    // Role 1 makes Sample.scr the main file. The archive is empty, yet the wizard is shown: its
    // entries are not checked before the wizard opens.
    description.files = {{"Sample.scr", 1, 1}};
    KesWriteHostFile(Host("C:\\setup.exe"),
                     KesPackageBytes(KesDescriptionBytes(description), KesStoredZip({})));
    EXPECT_EQ(0, RunWinMain("C:\\setup.exe"));
    EXPECT_TRUE(driver->boxes.empty());
    EXPECT_EQ(1, driver->waits);  // the user went away: the wizard closed
    // After the run, no application object remains.
    EXPECT_EQ(nullptr, KesGetApp());
}

TEST_F(KesSetupRunTest, ReportErrorFormatsATextOfTheStringTable) {
    KesSetup setup(GetModuleHandleA(nullptr));
    // Text 7 of the string table holds a %s, which is filled with the name.
    setup.ReportError(7, "data.bin");
    // Without a matching text, the box still appears, empty, with the usual caption.
    setup.ReportError(99);
    ASSERT_EQ(2u, driver->boxes.size());
    EXPECT_EQ("Cannot extract data.bin. Installation is corrupt.", driver->boxes[0].text);
    EXPECT_EQ("Setup", driver->boxes[0].caption);
    EXPECT_EQ(MB_ICONEXCLAMATION, driver->boxes[0].type);
    EXPECT_EQ(nullptr, driver->boxes[0].owner);
    EXPECT_EQ("", driver->boxes[1].text);
    EXPECT_EQ("Setup", driver->boxes[1].caption);
}

TEST_F(KesSetupRunTest, ReportTextShowsItsTextAsItIs) {
    KesSetup setup(GetModuleHandleA(nullptr));
    // The text is not used as a format, so its percent sequences show literally.
    setup.ReportText("100% done %s %n");
    ASSERT_EQ(1u, driver->boxes.size());
    EXPECT_EQ("100% done %s %n", driver->boxes[0].text);
    EXPECT_EQ("Setup", driver->boxes[0].caption);
}

TEST_F(KesSetupRunTest, DefaultDirectoryComesFromTheRegistry) {
    KesSetup setup(GetModuleHandleA(nullptr));
    // Before the test writes ProgramFilesDir, the value reads as C:\Program Files.
    EXPECT_STREQ("C:\\Program Files", setup.GetDefaultDirectory());

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                            KEY_ALL_ACCESS, &key));
    const std::string exact(259, 'p');  // fits 260 bytes with its terminator
    RegSetValueExA(key, "ProgramFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(exact.c_str()),
                   static_cast<DWORD>(exact.size() + 1));
    EXPECT_EQ(exact, std::string(setup.GetDefaultDirectory()));

    const std::string tooLong(260, 'p');
    RegSetValueExA(key, "ProgramFilesDir", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(tooLong.c_str()),
                   static_cast<DWORD>(tooLong.size() + 1));
    EXPECT_STREQ("C:\\", setup.GetDefaultDirectory());

    // A value stored without its terminator still reads as a text.
    RegSetValueExA(key, "ProgramFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>("D:\\Apps"), 7);
    EXPECT_STREQ("D:\\Apps", setup.GetDefaultDirectory());
    RegCloseKey(key);
}
