/*
 * Tests how the test machine maps Windows paths to host paths and back: drive C under the test
 * root, other letters from a drives file that is read again when it changes, names matched without
 * letter case against what the folder holds now, and ANSI names stored as UTF-8 on the host. The
 * Kernel32 calls used here go through the same mapping, so what they make is checked with
 * std::filesystem on the host.
 */
#include <fstream>
#include <functional>
#include <vector>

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
    // The state folder sits directly in the root, beside the drive folders.
    EXPECT_EQ(StateDir().parent_path(), root);
}

TEST_F(MachineModel, WindowsPathsMapIntoDriveC) {
    EXPECT_EQ(ToHost("C:\\WINDOWS\\SYSTEM"), root / "C/WINDOWS/SYSTEM");
    EXPECT_EQ(ToHost("c:/windows/system"), root / "C/WINDOWS/SYSTEM");
    EXPECT_EQ(ToHost("C:\\"), root / "C");
    EXPECT_EQ(ToHost("\\Program Files"), root / "C/Program Files");
    EXPECT_EQ(ToHost("windows"), root / "C/WINDOWS");  // the current directory starts at C:\ .
    EXPECT_EQ(ToHost("C:\\..\\..\\WINDOWS\\.\\TEMP"), root / "C/WINDOWS/TEMP");
    // Missing names keep the spelling asked, while existing folders take their host spelling,
    // WINDOWS.
    EXPECT_EQ(ToHost("C:\\WINDOWS\\New\\Sub"), root / "C/WINDOWS/New/Sub");
    EXPECT_EQ(ToHost("c:\\windows\\New\\Sub"), root / "C/WINDOWS/New/Sub");
    EXPECT_EQ(ToHost("c:\\windows\\system\\New.txt"), root / "C/WINDOWS/SYSTEM/New.txt");
    // An absolute host path passes through unchanged.
    EXPECT_EQ(ToHost("/tmp/elsewhere"), fs::path("/tmp/elsewhere"));
    // An empty result means no host form: an unmapped letter, or a character Windows names cannot
    // hold.
    EXPECT_TRUE(ToHost("Q:\\nothing").empty());
    EXPECT_TRUE(ToHost("C:\\bad|name").empty());
}

TEST_F(MachineModel, ExistingNamesAreFoundRegardlessOfCase) {
    KesWriteHostFile(root / "C/WINDOWS/SYSTEM/Caf\xC3\xA9.SCR", "x");
    // The asked name differs in case in a non-ASCII letter too, so case folding must work on the
    // ANSI code page, not only on A to Z.
    EXPECT_EQ(ToHost("c:\\windows\\system\\CAF\xC9.scr"),
              root / "C/WINDOWS/SYSTEM/Caf\xC3\xA9.SCR");
}

TEST_F(MachineModel, AFileIsFoundUnderAnyCaseOfItsPath) {
    const HANDLE file = CreateFileA("C:\\WINDOWS\\System\\Foo.DLL", GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(
        fs::exists(root / "C/WINDOWS/SYSTEM/Foo.DLL"));  // into the existing folder, named as asked
    EXPECT_EQ(GetFileAttributesA("c:\\windows\\system\\foo.dll"), FILE_ATTRIBUTE_ARCHIVE);
    // CREATE_NEW under another case fails, which shows the lookup found the existing file.
    EXPECT_EQ(
        CreateFileA("c:/windows/system/FOO.dll", GENERIC_READ, 0, nullptr, CREATE_NEW, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

// Each step changes the folder, by the calls or from outside, after which a
// name asked for in another letter case must find what is there now.
TEST_F(MachineModel, LookupsWithoutLetterCaseFollowEveryChangeOfTheFolder) {
    const fs::path folder = root / "C/WINDOWS/TEMP";
    const auto create = [](const char* name) {
        const HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        CloseHandle(file);
        return file != INVALID_HANDLE_VALUE;
    };
    struct Step {
        const char* what;
        std::function<bool()> change;
        const char* asked;
        fs::path expected;
    };
    // For a missing name the expected path keeps the spelling asked; for an existing one it takes
    // the spelling on disk.
    const std::vector<Step> steps = {
        {"nothing yet", [] { return true; }, "C:\\WINDOWS\\TEMP\\A.TXT", folder / "A.TXT"},
        {"created", [&] { return create("C:\\WINDOWS\\TEMP\\a.txt"); }, "C:\\WINDOWS\\TEMP\\A.TXT",
         folder / "a.txt"},
        {"renamed",
         [] { return MoveFileExA("C:\\WINDOWS\\TEMP\\a.txt", "C:\\WINDOWS\\TEMP\\b.Txt", 0) != 0; },
         "C:\\WINDOWS\\TEMP\\B.TXT", folder / "b.Txt"},
        {"gone with the rename", [] { return true; }, "C:\\WINDOWS\\TEMP\\A.TXT", folder / "A.TXT"},
        {"copied",
         [] {
             return CopyFileA("C:\\WINDOWS\\TEMP\\b.txt", "C:\\WINDOWS\\TEMP\\c.tXT", TRUE) != 0;
         },
         "C:\\WINDOWS\\TEMP\\C.TXT", folder / "c.tXT"},
        {"deleted", [] { return DeleteFileA("C:\\WINDOWS\\TEMP\\c.txt") != 0; },
         "C:\\WINDOWS\\TEMP\\C.TXT", folder / "C.TXT"},
        {"folder made", [] { return CreateDirectoryA("C:\\WINDOWS\\TEMP\\Sub", nullptr) != 0; },
         "C:\\WINDOWS\\TEMP\\SUB", folder / "Sub"},
        {"folder removed", [] { return RemoveDirectoryA("C:\\WINDOWS\\TEMP\\sub") != 0; },
         "C:\\WINDOWS\\TEMP\\SUB", folder / "SUB"},
        {"made from outside", [&] { return std::ofstream(folder / "Outside.dat").good(); },
         "C:\\WINDOWS\\TEMP\\OUTSIDE.DAT", folder / "Outside.dat"},
        {"a second spelling from outside",
         [&] { return std::ofstream(folder / "OUTSIDE.dat").good(); },
         "C:\\WINDOWS\\TEMP\\outside.DAT", folder / "OUTSIDE.dat"},  // the first in byte order
        {"removed from outside", [&] { return fs::remove(folder / "OUTSIDE.dat"); },
         "C:\\WINDOWS\\TEMP\\outside.DAT", folder / "Outside.dat"},
    };
    for (const Step& step : steps) {
        // ASSERT stops at a failed change, since every later step builds on the folder it left.
        ASSERT_TRUE(step.change()) << step.what;
        EXPECT_EQ(ToHost(step.asked), step.expected) << step.what;
    }
}

// A call making a new name checks it against the folder as it is now, also
// when the folder's names are already known from an earlier call.
TEST_F(MachineModel, ANewNameIsRefusedWhileAnotherSpellingOfItIsThere) {
    const fs::path folder = root / "C/WINDOWS/TEMP";
    const HANDLE first = CreateFileA("C:\\WINDOWS\\TEMP\\first.txt", GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    CloseHandle(first);
    // Made from outside after the folder was already looked at by the first CreateFileA.
    ASSERT_TRUE(std::ofstream(folder / "Second.TXT").good());

    EXPECT_EQ(CreateFileA("C:\\WINDOWS\\TEMP\\SECOND.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_FALSE(MoveFileExA("C:\\WINDOWS\\TEMP\\first.txt", "C:\\WINDOWS\\TEMP\\second.TXT", 0));
    // The rename onto another spelling fails with ERROR_ALREADY_EXISTS, while CreateFileA gave
    // ERROR_FILE_EXISTS.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    ASSERT_TRUE(fs::remove(folder / "Second.TXT"));
    EXPECT_TRUE(MoveFileExA("C:\\WINDOWS\\TEMP\\first.txt", "C:\\WINDOWS\\TEMP\\second.TXT", 0));
    // After the rename first.txt is gone, so FIRST.txt is new and keeps the spelling asked.
    const HANDLE again = CreateFileA("C:\\WINDOWS\\TEMP\\FIRST.txt", GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, 0, nullptr);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
    EXPECT_TRUE(fs::exists(folder / "second.TXT"));
    EXPECT_TRUE(fs::exists(folder / "FIRST.txt"));
    EXPECT_FALSE(fs::exists(folder / "first.txt"));
}

TEST_F(MachineModel, ARewrittenDrivesFileIsReadAgain) {
    for (const char* folder : {"first", "second", "third"}) {
        // A relative folder resolves against the root, and each rewrite must show in the very next
        // lookup.
        std::ofstream(root / "drives") << "D=" << folder << "\n";
        EXPECT_EQ(ToHost("D:\\x"), root / folder / "x");
    }
    fs::remove(root / "drives");
    // With no drives file, D: maps nowhere.
    EXPECT_TRUE(ToHost("D:\\x").empty());
}

TEST_F(MachineModel, NamesAreUtf8OnTheHost) {
    const HANDLE file =
        CreateFileA("C:\\Caf\xE9.scr", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(fs::exists(root / "C/Caf\xC3\xA9.scr"));
    // ToWindows turns the UTF-8 host name back into its ANSI spelling.
    EXPECT_EQ(ToWindows(root / "C/Caf\xC3\xA9.scr"), "C:\\Caf\xE9.scr");
}

TEST_F(MachineModel, MappedDrivesComeFromTheDrivesFile) {
    const fs::path disk = root / "media/disk2";
    fs::create_directories(disk);
    // The file mixes a '#' comment, a lower-case letter, a trailing slash, a CRLF line ending and
    // a blank line; a mapping for C: is ignored and a relative folder lies under the root.
    std::ofstream(root / "drives")
        << "# removable disks\nd=" << disk.string() << "/\nE=relative\r\n"
        << "C=/elsewhere\n\nA=" << disk.string() << "\n";
    EXPECT_EQ(ToHost("D:\\DISK2.DAT"), disk / "DISK2.DAT");
    EXPECT_EQ(ToHost("a:\\DISK2.DAT"), disk / "DISK2.DAT");
    EXPECT_EQ(ToHost("C:\\x"), root / "C/x");  // C: stays in the root
    EXPECT_EQ(ToHost("E:\\x"), root / "relative/x");
    // D and A both map disk, and ToWindows answers D.
    EXPECT_EQ(ToWindows(disk / "sub/file.dat"), "D:\\sub\\file.dat");
    EXPECT_EQ(ToWindows(root / "C"), "C:\\");
}

TEST(AnsiText, ConvertsBothWays) {
    EXPECT_EQ(Utf8FromAnsi("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(AnsiFromUtf8("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
    EXPECT_EQ(AnsiFromUtf8("\xE6\x97\xA5"), "?");  // outside the code page
    EXPECT_EQ(AnsiFromUtf8("a\xC3(b"), "a?(b");    // malformed sequence
    EXPECT_EQ(AnsiFromUtf8("\xC0\xAF"), "??");     // overlong '/'
    // Every byte from 1 to 255 must survive ANSI to UTF-8 and back.
    std::string every;
    for (int c = 1; c < 256; ++c) {
        every += static_cast<char>(c);
    }
    EXPECT_EQ(AnsiFromUtf8(Utf8FromAnsi(every)), every);
}
