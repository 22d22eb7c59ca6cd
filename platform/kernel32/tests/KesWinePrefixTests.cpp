// A machine root that is a Wine prefix: its drives, folders and short names
// as Wine has them, and the roots that only look like a prefix refused.
#include <unistd.h>

#include <cstring>
#include <string>

#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesMachineTesting.h"
#include "KesTestMachine.h"

namespace {

// SetUp turns the test machine's root into a minimal prefix. It makes drive_c with a syswow64
// folder, dosdevices links for c:, z: and a serial port, and system.reg and user.reg headers that
// mark it 64-bit and give a TEMP value.
class WinePrefix : public KesTestMachine {
protected:
    void SetUp() override {
        KesTestMachine::SetUp();
        std::filesystem::create_directories(root / "drive_c" / "windows" / "syswow64");
        std::filesystem::create_directories(root / "dosdevices");
        // The c: link is relative to dosdevices and z: points at the host root; the ToHost checks
        // below rely on both.
        std::filesystem::create_directory_symlink("../drive_c", root / "dosdevices" / "c:");
        std::filesystem::create_directory_symlink("/", root / "dosdevices" / "z:");
        std::filesystem::create_symlink("/dev/ttyS0", root / "dosdevices" / "com1");
        KesWriteHostFile(root / "system.reg", "WINE REGISTRY Version 2\n\n#arch=win64\n\n");
        KesWriteHostFile(root / "user.reg",
                         "WINE REGISTRY Version 2\n\n#arch=win64\n\n[Environment] 1\n"
                         "\"TEMP\"=\"C:\\\\users\\\\kes\\\\Temp\"\n\n");
        // The machine state is reset after the prefix files exist, so the calls in each test read
        // this prefix afresh.
        kes::machine::ResetForTests();
    }

    // Calls a function shaped like GetWindowsDirectoryA into a MAX_PATH buffer and returns the
    // text. The length it returns is ignored, and a buffer the call leaves unset stays empty.
    std::string Text(UINT (*call)(LPSTR, UINT)) {
        char text[MAX_PATH] = "";
        call(text, MAX_PATH);
        return text;
    }
};

TEST_F(WinePrefix, FoldersAreThePrefixsOwnAsAThirtyTwoBitProgramSeesThem) {
    ASSERT_NE(kes::machine::Prefix(), nullptr);
    // The #arch=win64 line in system.reg sets win64, and the folders follow from it, so the system
    // directory is syswow64.
    EXPECT_TRUE(kes::machine::Prefix()->win64);
    EXPECT_EQ(Text(GetWindowsDirectoryA), "C:\\windows");
    EXPECT_EQ(Text(GetSystemDirectoryA), "C:\\windows\\syswow64");
    char temp[MAX_PATH] = "";
    EXPECT_EQ(GetTempPathA(MAX_PATH, temp), 18u);
    EXPECT_STREQ(temp, "C:\\users\\kes\\Temp\\");
    // SetUp never made this folder, so it exists only because the temp-path call created it.
    EXPECT_TRUE(std::filesystem::is_directory(root / "drive_c" / "users" / "kes" / "Temp"));
    EXPECT_EQ(kes::machine::ToHost("C:\\WINDOWS\\SYSWOW64"), root / "drive_c" / "windows" / "syswow64");
    EXPECT_EQ(kes::machine::ToHost("Z:\\tmp"), "/tmp");
    // A prefix gets no folders of the modelled machine.
    EXPECT_FALSE(std::filesystem::exists(root / "C"));
    EXPECT_FALSE(std::filesystem::exists(root / "state"));
}

TEST_F(WinePrefix, ShortNamesAreWinesOwnAndOpenTheirFiles) {
    const std::filesystem::path show = root / "drive_c" / "Program Files (x86)" / "Sample Show";
    std::filesystem::create_directories(show);
    KesWriteHostFile(show / "Show.exe", "x");
    KesWriteHostFile(root / "drive_c" / "windows" / "Uninstall.exe", "x");
    std::filesystem::create_directories(root / "drive_c" / "Program Files" / "Common Files");
    const struct {
        const char* path;
        const char* shortPath;
    } cases[] = {
        // What winepath -s gives for the same names.
        {"C:\\Program Files (x86)\\Sample Show\\Show.exe", "C:\\PROG~5P2\\SAMP~SQU\\Show.exe"},
        {"C:\\windows\\Uninstall.exe", "C:\\windows\\UNIN~IQ1.EXE"},
        {"C:\\Program Files\\Common Files", "C:\\PROG~FBU\\COMM~CP1"},
    };
    for (const auto& each : cases) {
        char shortPath[MAX_PATH] = "";
        // The returned length leaves out the terminator, and each short path must then reach its
        // entry through GetFileAttributesA.
        EXPECT_EQ(GetShortPathNameA(each.path, shortPath, MAX_PATH), std::strlen(each.shortPath));
        EXPECT_STREQ(shortPath, each.shortPath);
        EXPECT_NE(GetFileAttributesA(each.shortPath), INVALID_FILE_ATTRIBUTES) << each.shortPath;
    }
}

TEST_F(WinePrefix, RootsThatCannotBeUsedAreRefusedAndLeftAlone) {
    // The lambda resets the machine and expects the root to be refused with a message containing
    // the given text. It then asks for Root and checks that no C folder of the modelled machine
    // appeared in the refused root.
    const auto refused = [this](const char* what) {
        kes::machine::ResetForTests();
        EXPECT_EQ(kes::machine::Prefix(), nullptr) << what;
        const std::string problem = kes::machine::RootProblem();
        EXPECT_NE(problem.find(what), std::string::npos) << problem;
        kes::machine::Root();
        EXPECT_FALSE(std::filesystem::exists(root / "C"));
    };
    // A registry header without an #arch line leaves the architecture unknown.
    KesWriteHostFile(root / "system.reg", "WINE REGISTRY Version 2\n\n[Software] 1\n");
    refused("architecture cannot be read");
    KesWriteHostFile(root / "system.reg", "not a registry\n");
    refused("looks like a Wine prefix but is not one");
    // With system.reg removed, the root still gives the same "looks like" message.
    std::filesystem::remove(root / "system.reg");
    refused("looks like a Wine prefix but is not one");
    // Changing the owner needs root privileges, so this case runs only as root. Ownership goes
    // back to uid 0 afterwards.
    if (geteuid() == 0) {
        KesWriteHostFile(root / "system.reg", "WINE REGISTRY Version 2\n\n#arch=win32\n\n");
        ASSERT_EQ(chown(root.c_str(), 65534, 65534), 0);
        refused("owned by another user");
        ASSERT_EQ(chown(root.c_str(), 0, 0), 0);
    }
}

}  // namespace
