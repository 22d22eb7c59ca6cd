#include <fstream>

#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;
using namespace kes::machine;

class MachineModel : public KesTestMachine {};

TEST_F(MachineModel, NewRootHasTheStandardFolders) {
    EXPECT_EQ(Root(), root);
    for (const char* folder : {"C/WINDOWS/SYSTEM", "C/WINDOWS/TEMP", "C/Program Files"}) {
        EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
    }
    EXPECT_TRUE(fs::is_directory(StateDir()));
    EXPECT_EQ(StateDir().parent_path(), root);
}

TEST_F(MachineModel, WindowsPathsMapIntoDriveC) {
    EXPECT_EQ(ToHost("C:\\WINDOWS\\SYSTEM"), root / "C/WINDOWS/SYSTEM");
    EXPECT_EQ(ToHost("c:/windows/system"), root / "C/WINDOWS/SYSTEM");
    EXPECT_EQ(ToHost("C:\\"), root / "C");
    EXPECT_EQ(ToHost("\\Program Files"), root / "C/Program Files");
    EXPECT_EQ(ToHost("windows"), root / "C/WINDOWS");  // the current directory starts at C:\ .
    EXPECT_EQ(ToHost("C:\\..\\..\\WINDOWS\\.\\TEMP"), root / "C/WINDOWS/TEMP");
    EXPECT_EQ(ToHost("C:\\WINDOWS\\New\\Sub"), root / "C/WINDOWS/New/Sub");
    EXPECT_EQ(ToHost("/tmp/elsewhere"), fs::path("/tmp/elsewhere"));
    EXPECT_TRUE(ToHost("Q:\\nothing").empty());
    EXPECT_TRUE(ToHost("C:\\bad|name").empty());
}

TEST_F(MachineModel, ExistingNamesAreFoundRegardlessOfCase) {
    KesWriteHostFile(root / "C/WINDOWS/SYSTEM/Caf\xC3\xA9.SCR", "x");
    EXPECT_EQ(ToHost("c:\\windows\\system\\CAF\xC9.scr"), root / "C/WINDOWS/SYSTEM/Caf\xC3\xA9.SCR");
}

TEST_F(MachineModel, AFileIsFoundUnderAnyCaseOfItsPath) {
    const HANDLE file = CreateFileA("C:\\WINDOWS\\System\\Foo.DLL", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(fs::exists(root / "C/WINDOWS/SYSTEM/Foo.DLL"));  // into the existing folder, named as asked
    EXPECT_EQ(GetFileAttributesA("c:\\windows\\system\\foo.dll"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(CreateFileA("c:/windows/system/FOO.dll", GENERIC_READ, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(MachineModel, NamesAreUtf8OnTheHost) {
    const HANDLE file = CreateFileA("C:\\Caf\xE9.scr", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(fs::exists(root / "C/Caf\xC3\xA9.scr"));
    EXPECT_EQ(ToWindows(root / "C/Caf\xC3\xA9.scr"), "C:\\Caf\xE9.scr");
}

TEST_F(MachineModel, MappedDrivesComeFromTheDrivesFile) {
    const fs::path disk = root / "media/disk2";
    fs::create_directories(disk);
    std::ofstream(root / "drives") << "# removable disks\nd=" << disk.string() << "/\nE=relative\r\n"
                                   << "C=/elsewhere\n\nA=" << disk.string() << "\n";
    EXPECT_EQ(ToHost("D:\\DISK2.DAT"), disk / "DISK2.DAT");
    EXPECT_EQ(ToHost("a:\\DISK2.DAT"), disk / "DISK2.DAT");
    EXPECT_EQ(ToHost("C:\\x"), root / "C/x");  // C: stays in the root
    EXPECT_EQ(ToHost("E:\\x"), root / "relative/x");
    EXPECT_EQ(ToWindows(disk / "sub/file.dat"), "D:\\sub\\file.dat");
    EXPECT_EQ(ToWindows(root / "C"), "C:\\");
    EXPECT_EQ(ToWindows("/definitely/not/a/drive"), "");
}

TEST(AnsiText, ConvertsBothWays) {
    EXPECT_EQ(Utf8FromAnsi("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(AnsiFromUtf8("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
    EXPECT_EQ(AnsiFromUtf8("\xE6\x97\xA5"), "?");         // outside the code page
    EXPECT_EQ(AnsiFromUtf8("a\xC3(b"), "a?(b");             // malformed sequence
    EXPECT_EQ(AnsiFromUtf8("\xC0\xAF"), "??");              // overlong '/'
    std::string every;
    for (int c = 1; c < 256; ++c) {
        every += static_cast<char>(c);
    }
    EXPECT_EQ(AnsiFromUtf8(Utf8FromAnsi(every)), every);
}
