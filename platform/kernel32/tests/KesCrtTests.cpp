/*
 * Tests for the crt helpers. Path splitting, ASCII-only case folding and the 25-character time
 * text run on their own. The file tests use the KesTestMachine fixture, so that Windows paths
 * reach a modelled drive C. They check stat, making and changing directories, and fopen-style
 * opening against the read-only attribute, with errno as the classic runtime sets it.
 */
#include <cerrno>
#include <cstring>
#include <ctime>

#include "KesCrt.h"
#include "KesKernel32.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;

TEST(CrtSplitPath, SplitsLikeTheClassicCall) {
    const struct {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    } cases[] = {
        {"C:\\WINDOWS\\SYSTEM\\saver.scr", "C:", "\\WINDOWS\\SYSTEM\\", "saver", ".scr"},
        {"e:setup.exe", "e:", "", "setup", ".exe"},
        {"\\dir.with.dots\\name", "", "\\dir.with.dots\\", "name", ""},
        {"dir/sub/archive.tar.gz", "", "dir/sub/", "archive.tar", ".gz"},
        {"C:\\folder\\", "C:", "\\folder\\", "", ""},
        {".profile", "", "", "", ".profile"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char drive[crt::kMaxDrive];
        char dir[crt::kMaxDir];
        char fname[crt::kMaxFname];
        char ext[crt::kMaxExt];
        // Filled with '#' so that an output left unterminated shows up as a mismatch instead of
        // passing by chance.
        std::memset(drive, '#', sizeof drive);
        std::memset(dir, '#', sizeof dir);
        crt::SplitPath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(fname, c.fname);
        EXPECT_STREQ(ext, c.ext);
    }
    char fname[crt::kMaxFname];
    crt::SplitPath("C:\\a\\b.txt", nullptr, nullptr, fname, nullptr);  // outputs may be left out
    EXPECT_STREQ(fname, "b");

    // A 300-character name has to be cut: fname ends up kMaxFname - 1 characters long, plus its
    // terminator.
    const std::string longName = "C:\\" + std::string(300, 'n') + ".txt";
    crt::SplitPath(longName.c_str(), nullptr, nullptr, fname, nullptr);
    EXPECT_EQ(std::strlen(fname), crt::kMaxFname - 1);
}

TEST(CrtCompareNoCase, FoldsAsciiOnly) {
    EXPECT_EQ(crt::CompareNoCase("Setup.EXE", "setup.exe"), 0);
    EXPECT_LT(crt::CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(crt::CompareNoCase("abcd", "ABC"), 0);
    // '_' is 0x5F, between the upper and lower case letters: folded to lower it sorts before 'a'
    // (0x61), while folded to upper it would sort after 'A' (0x41).
    EXPECT_LT(crt::CompareNoCase("_", "a"), 0);  // letters fold to lower case
    // Bytes above 0x7F are compared as they are, so these two stay unequal.
    EXPECT_NE(crt::CompareNoCase("\xE9", "\xC9"), 0);
}

TEST(CrtLocalTimeText, IsTheClassicTwentyFiveCharacters) {
    std::tm local{};
    // tm_year counts years from 1900 and tm_mon months from 0, as the expected text shows.
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 8;
    local.tm_sec = 7;
    // -1 lets mktime work out daylight saving, so the hour set here comes back unchanged.
    local.tm_isdst = -1;
    EXPECT_STREQ(crt::LocalTimeText(std::mktime(&local)), "Sat Dec  5 09:08:07 2026\n");
}

class CrtFiles : public KesTestMachine {};

TEST_F(CrtFiles, StatDescribesFilesAndFolders) {
    KesWriteHostFile(Host("C:\\file.txt"), "hello");
    // Every field starts opposite to what the first call must give, so each expectation checks a
    // value that Stat wrote.
    crt::StatInfo info{-1, -1, true, true};
    // The drive and name are spelled in other cases and still find the file.
    ASSERT_EQ(crt::Stat("c:\\FILE.TXT", &info), 0);
    EXPECT_EQ(info.size, 5);
    EXPECT_FALSE(info.directory);
    EXPECT_FALSE(info.readOnly);
    // The file was just written, so its time must be within a minute of now.
    EXPECT_NEAR(info.mtime, std::time(nullptr), 60);
    ASSERT_TRUE(SetFileAttributesA("C:\\file.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(crt::Stat("C:\\file.txt", &info), 0);
    EXPECT_TRUE(info.readOnly);
    ASSERT_EQ(crt::Stat("C:\\WINDOWS", &info), 0);
    EXPECT_TRUE(info.directory);
    EXPECT_EQ(crt::Stat("C:\\missing", &info), -1);
}

TEST_F(CrtFiles, DirectoriesAndTheCurrentOne) {
    EXPECT_EQ(crt::MakeDirectory("C:\\New"), 0);
    // This differs from "C:\New" only in case, so it names the same folder and fails with EEXIST.
    EXPECT_EQ(crt::MakeDirectory("C:\\new"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(crt::MakeDirectory("C:\\none\\new"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(crt::ChangeDirectory("c:\\new"), 0);
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    // The drive letter is upper-cased, but the name keeps this call's spelling "new", though the
    // folder was made as "New".
    EXPECT_STREQ(current, "C:\\new");
    EXPECT_EQ(crt::ChangeDirectory("C:\\none"), -1);
}

TEST_F(CrtFiles, OpenFileRespectsReadOnly) {
    FILE* file = crt::OpenFile("c:\\debug.txt", "at");
    ASSERT_NE(file, nullptr);
    std::fputs("line\n", file);
    std::fclose(file);
    EXPECT_EQ(KesReadHostFile(Host("C:\\debug.txt")), "line\n");

    ASSERT_TRUE(SetFileAttributesA("C:\\debug.txt", FILE_ATTRIBUTE_READONLY));
    // Each mode that would write, create or truncate is refused with EACCES, and the unchanged
    // contents afterwards show that none of them truncated the file.
    for (const char* mode : {"w", "a", "r+", "wb"}) {
        SCOPED_TRACE(mode);
        errno = 0;
        EXPECT_EQ(crt::OpenFile("C:\\debug.txt", mode), nullptr);
        EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(KesReadHostFile(Host("C:\\debug.txt")), "line\n");
    file = crt::OpenFile("C:\\DEBUG.TXT", "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // A folder cannot be opened as a file, and no file can be made under a missing folder.
    EXPECT_EQ(crt::OpenFile("C:\\WINDOWS", "r"), nullptr);
    EXPECT_EQ(crt::OpenFile("C:\\none\\x.txt", "w"), nullptr);
}
