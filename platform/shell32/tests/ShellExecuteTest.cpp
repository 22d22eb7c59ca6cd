/*
 * Tests ShellExecuteA on a test machine along both of its routes. The first is the Display control
 * panel's screensaver entry reached through rundll32: it searches the current, Windows and System
 * directories in order and records the short path under HKEY_CURRENT_USER\Control Panel\Desktop.
 * The second hands any other file to the program named in KES_OPEN_WITH. Helpers build the
 * rundll32 call and read the registry values back. The fixture unsets KES_OPEN_WITH after each
 * test so that one test's launcher cannot reach the next.
 */
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "KesAdvapi32.h"
#include "KesKernel32.h"
#include "KesShell32.h"
#include "KesTestMachine.h"
#include "KesUser32.h"

namespace fs = std::filesystem;

namespace {

INT_PTR Code(HINSTANCE result) {
    return reinterpret_cast<INT_PTR>(result);
}

// Returns a marker in angle brackets instead of text so a failing expectation shows which step
// went wrong. The buffer holds MAX_PATH bytes.
std::string DesktopValue(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return "<no key>";
    char data[MAX_PATH] = "";
    DWORD size = sizeof data;
    DWORD type = 0;
    const LONG read =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS)
        return "<no value>";
    return type == REG_SZ ? data : "<not text>";
}

// The expected value comes from the same call that the screensaver entry uses.
std::string ShortPath(const char* path) {
    char buffer[MAX_PATH] = "";
    GetShortPathNameA(path, buffer, MAX_PATH);
    return buffer;
}

// Joins the entry and the name with one space and adds no quotes.
INT_PTR InstallScreenSaver(const char* name) {
    const std::string parameters = std::string("desk.cpl,InstallScreenSaver ") + name;
    return Code(ShellExecuteA(nullptr, "open", "rundll32.exe", parameters.c_str(), nullptr,
                              SW_SHOWDEFAULT));
}

}  // namespace

class ShellExecuteTest : public KesTestMachine {
protected:
    void TearDown() override {
        unsetenv("KES_OPEN_WITH");
        KesTestMachine::TearDown();
    }
};

TEST_F(ShellExecuteTest, InstallsAScreenSaverFoundInTheSystemDirectory) {
    KesWriteHostFile(Host("C:\\WINDOWS\\SYSTEM") / "Sample Saver.scr", "saver");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_GT(InstallScreenSaver("Sample Saver.scr"), 32);
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), ShortPath("C:\\WINDOWS\\SYSTEM\\Sample Saver.scr"));
    // "Sample Saver.scr" has a space and an eight-letter stem, so its short form must contain '~'.
    EXPECT_NE(DesktopValue("SCRNSAVE.EXE").find("~"), std::string::npos);
    EXPECT_EQ(DesktopValue("ScreenSaveActive"), "1");
}

TEST_F(ShellExecuteTest, TheCurrentDirectoryComesBeforeWindowsAndSystem) {
    KesWriteHostFile(Host("C:\\WINDOWS\\SYSTEM") / "Sample.scr", "system");
    KesWriteHostFile(Host("C:\\WINDOWS") / "Sample.scr", "windows");
    KesWriteHostFile(Host("C:\\Program Files\\Sample") / "Sample.scr", "current");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS"));
    // A null verb and an uppercase RUNDLL32.EXE both reach the entry. The current directory is the
    // Windows directory here, so its copy is found before the System one.
    EXPECT_GT(
        Code(ShellExecuteA(nullptr, nullptr, "RUNDLL32.EXE",
                           "desk.cpl,InstallScreenSaver Sample.scr", nullptr, SW_SHOWDEFAULT)),
        32);
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), ShortPath("C:\\WINDOWS\\Sample.scr"));

    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Program Files\\Sample"));
    EXPECT_GT(InstallScreenSaver("Sample.scr"), 32);
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), ShortPath("C:\\Program Files\\Sample\\Sample.scr"));
}

TEST_F(ShellExecuteTest, AMissingScreenSaverChangesNothing) {
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_EQ(InstallScreenSaver("Missing.scr"), SE_ERR_FNF);
    EXPECT_EQ(InstallScreenSaver(""), SE_ERR_FNF);
    // Both calls fail before the Desktop key is created, so it still does not exist.
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), "<no key>");
}

TEST_F(ShellExecuteTest, OpensFilesWithTheHostLauncherGivenTheHostPath) {
    const fs::path record = root / "record.txt";
    const fs::path launcher = root / "launcher.sh";
    // The script writes its argument count and first argument to a .part file and then renames it,
    // so the test never reads a half-written record.
    KesWriteHostFile(launcher, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" + record.string() +
                                   ".part'\nmv '" + record.string() + ".part' '" + record.string() +
                                   "'\n");
    fs::permissions(launcher, fs::perms::owner_all);
    // The name holds a space, a quote, $( ), ; and backticks. It reaches the launcher as one
    // unchanged argument only because no shell parses it.
    const char* odd = "C:\\Program Files\\Sample Show\\It's $(here); `x`.exe";
    KesWriteHostFile(Host("C:\\Program Files\\Sample Show") / "It's $(here); `x`.exe", "program");

    // With KES_OPEN_WITH unset, this machine has nothing to open the file with.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", odd, "", nullptr, SW_SHOWDEFAULT)),
              SE_ERR_NOASSOC);

    setenv("KES_OPEN_WITH", launcher.c_str(), 1);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "C:\\missing.exe", "", nullptr, SW_SHOWDEFAULT)),
              SE_ERR_FNF);
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", odd, "", nullptr, SW_SHOWDEFAULT)), 32);
    // The launcher runs on its own, so the test polls up to 500 times at 10 ms, about five
    // seconds.
    for (int i = 0; i < 500 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // "1|" shows that exactly one argument, the file's host path, was passed.
    EXPECT_EQ(KesReadHostFile(record), "1|" + Host(odd).string() + "\n");
}
