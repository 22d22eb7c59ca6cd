// The uninstall record: the File<n> rule in any letter case, the uninstall
// string both ways, and installed meaning complete.
#include "KesAdvapi32.h"
#include "KesKernel32.h"
#include "KesRegistryText.h"
#include "KesTestMachine.h"
#include "KesUninstallRecord.h"

namespace {

// Names are accepted as "File" in any case with one to nine digits. Names with no digits, a letter
// after the digits, an extra letter, a sign, ten digits, or any other name are refused.
TEST(UninstallRecord, FileValueNamesInAnyLetterCase) {
    struct Case {
        const char* name;
        bool isFile;
        unsigned number;
    };
    const Case cases[] = {
        {"File1", true, 1},
        {"FILE12", true, 12},
        {"file7", true, 7},
        {"fIlE003", true, 3},
        {"File999999999", true, 999999999},
        {"File", false, 0},
        {"File1a", false, 0},
        {"Files1", false, 0},
        {"File-1", false, 0},
        {"File1234567890", false, 0},
        {"UninstallString", false, 0},
        {"Fil1", false, 0},
    };
    for (const Case& c : cases) {
        unsigned number = 0;
        // number is checked only on acceptance, since a refused name leaves it unset.
        EXPECT_EQ(KesParseFileValueName(c.name, number), c.isFile) << c.name;
        if (c.isFile) {
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
    // A name made by KesFileValueName parses back to its number.
    unsigned number = 0;
    EXPECT_EQ(KesFileValueName(42), "File42");
    EXPECT_TRUE(KesParseFileValueName(KesFileValueName(42), number));
    EXPECT_EQ(number, 42u);
}

TEST(UninstallRecord, UninstallStringBothWays) {
    const std::string text = KesComposeUninstallString("C:\\WINDOWS\\UNINST~1.EXE", "Sample Saver");
    EXPECT_EQ(text, "C:\\WINDOWS\\UNINST~1.EXE \"Sample Saver\"");
    EXPECT_EQ(KesUninstallerPathOf(text), "C:\\WINDOWS\\UNINST~1.EXE");
    // A name holding the separator, and an empty path (no short form).
    EXPECT_EQ(KesUninstallerPathOf(KesComposeUninstallString("C:\\U.EXE", "A \"B\" C")),
              "C:\\U.EXE");
    // The composed text starts with the blank and quote, so the path found is empty.
    EXPECT_EQ(KesUninstallerPathOf(KesComposeUninstallString("", "Saver")), "");
    // With no separator, the whole text is the path.
    EXPECT_EQ(KesUninstallerPathOf("C:\\U.EXE"), "C:\\U.EXE");
}

TEST(UninstallRecord, ProductKeyPath) {
    EXPECT_EQ(KesProductKeyPath("Saver"),
              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\Saver");
}

class ProductState : public KesTestMachine {
protected:
    // The product's key with one file value, as a run that stopped among
    // its files leaves it.
    HKEY KeyWithOneFile(const char* product, const char* fileValueName) {
        // The key is returned open, with full access, so the test can add markers to it; the
        // caller closes it.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, KesProductKeyPath(product).c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_TRUE(KesWriteTextValue(key, fileValueName, "C:\\WINDOWS\\SAVER.SCR"));
        return key;
    }
};

TEST_F(ProductState, InstalledMeansTheUninstallStringIsThere) {
    EXPECT_EQ(KesReadProductState("Saver"), KesProductState::Absent);
    // With only FILE1 and no marker, the key reads as a run that did not finish.
    HKEY key = KeyWithOneFile("Saver", "FILE1");
    EXPECT_EQ(KesReadProductState("Saver"), KesProductState::Interrupted);
    // The registry's own letter case rule holds for the value that decides.
    KesWriteTextValue(key, "uninstallstring", "C:\\WINDOWS\\UNINST.EXE \"Saver\"");
    // The marker written in lower case makes the product Installed, and a lower-case product name
    // finds the same key.
    RegCloseKey(key);
    EXPECT_EQ(KesReadProductState("Saver"), KesProductState::Installed);
    EXPECT_EQ(KesReadProductState("saver"), KesProductState::Installed);
    // A name holding a backslash reads as Absent.
    EXPECT_EQ(KesReadProductState("Sav\\er"), KesProductState::Absent);
}

TEST_F(ProductState, AProductWithoutUninstallerIsInstalledByItsMark) {
    HKEY key = KeyWithOneFile("Show", "File1");
    // The UnInstall key is opened here because KesProductNamesUninstaller takes an open key.
    HKEY uninstall = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKesUninstallKey, 0, KEY_READ, &uninstall),
              ERROR_SUCCESS);
    EXPECT_EQ(KesReadProductState("Show"), KesProductState::Interrupted);
    // "InstallComplete" alone makes the product Installed.
    KesWriteTextValue(key, "installcomplete", "1");
    EXPECT_EQ(KesReadProductState("Show"), KesProductState::Installed);
    // Installed, but with no uninstaller it was never counted.
    EXPECT_FALSE(KesProductNamesUninstaller(uninstall, "Show"));
    KesWriteTextValue(key, kKesUninstallStringValue, "C:\\WINDOWS\\UNINST.EXE \"Show\"");
    // Once "UninstallString" is written, the product names its uninstaller, in any letter case of
    // the name. A product with no key gives false.
    EXPECT_TRUE(KesProductNamesUninstaller(uninstall, "show"));
    EXPECT_FALSE(KesProductNamesUninstaller(uninstall, "Absent"));
    RegCloseKey(key);
    RegCloseKey(uninstall);
}

}  // namespace

namespace {

std::string DesktopValue(const char* name) {
    HKEY desktop = nullptr;
    // "(none)" marks a missing value apart from an empty text, because KesReadTextValue leaves
    // text unchanged when it fails.
    std::string text = "(none)";
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &desktop) ==
        ERROR_SUCCESS) {
        KesReadTextValue(desktop, name, text);
        RegCloseKey(desktop);
    }
    return text;
}

void SetDesktopValue(const char* name, const char* text) {
    HKEY desktop = nullptr;
    // ASSERT_EQ in a void helper returns only from the helper, not from the test.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &desktop, nullptr),
              ERROR_SUCCESS);
    KesWriteTextValue(desktop, name, text);
    RegCloseKey(desktop);
}

HKEY MakeProductKey(const char* name) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, KesProductKeyPath(name).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

}  // namespace

// The panel's switch goes back to what it was before the first time the
// product's screensaver was made current: removed when there was none.
TEST_F(ProductState, ScreenSaverSettingPutBackAsItWas) {
    struct Case {
        const char* before;  // nullptr: no ScreenSaveActive
        const char* after;
    };
    // Case "0", traced: Keep stores "0", the setup then writes "1", and the restore writes "0"
    // back. In the nullptr case an empty text is kept, so the value ends up deleted.
    for (const Case& c : {Case{nullptr, "(none)"}, Case{"0", "0"}, Case{"1", "1"}}) {
        // Each case starts with no Desktop key.
        RegDeleteKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop");
        if (c.before)
            SetDesktopValue("ScreenSaveActive", c.before);
        const HKEY product = MakeProductKey("Saver");
        KesKeepScreenSaveActive("Saver");
        SetDesktopValue("SCRNSAVE.EXE", "C:\\WINDOWS\\SAVER.SCR");
        SetDesktopValue("ScreenSaveActive", "1");
        // A re-install keeps what the first install kept.
        KesKeepScreenSaveActive("Saver");
        EXPECT_EQ(KesCurrentScreenSaver(), "C:\\WINDOWS\\SAVER.SCR");
        KesRestoreScreenSaverSetting(product);
        EXPECT_EQ(DesktopValue("ScreenSaveActive"), c.after) << (c.before ? c.before : "none");
        EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), "(none)");
        EXPECT_EQ(KesCurrentScreenSaver(), "");
        RegCloseKey(product);
        // Deleting the product key matters: without it, the next case's keep would find this
        // case's text and not store its own.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, KesProductKeyPath("Saver").c_str());
    }
}
