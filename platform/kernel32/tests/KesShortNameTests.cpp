#include <cstring>

#include "KesKernel32.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;

class ShortNames : public KesTestMachine {
protected:
    void Create(const std::string& windowsPath) {
        const HANDLE file =
            CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << windowsPath;
        CloseHandle(file);
    }
    std::string ShortPath(const char* longPath) {
        char buffer[MAX_PATH];
        std::memset(buffer, '#', sizeof buffer);
        const DWORD length = GetShortPathNameA(longPath, buffer, sizeof buffer);
        if (length == 0 || length >= sizeof buffer) {
            return "<" + std::to_string(GetLastError()) + ">";
        }
        EXPECT_EQ(std::strlen(buffer), length);
        return buffer;
    }
};

TEST_F(ShortNames, DerivedLikeWindowsForLongNames) {
    struct Case {
        const char* longName;
        const char* shortName;
    };
    // Each in a folder of its own, so that no other entry takes a number.
    const Case cases[] = {
        {"readme.txt", "readme.txt"},  // 8.3 already: kept as it is, case too
        {"SETUP.EXE", "SETUP.EXE"},
        {"Long File Name.html", "LONGFI~1.HTM"},
        {"My Saver.scr", "MYSAVE~1.SCR"},
        {"a.b.c.txt", "ABC~1.TXT"},
        {"x+y=z;[1].dat", "X_Y_Z_~1.DAT"},
        {".profile", "PROFIL~1"},
        {"caf\xe9 cr\xe8me.scr",
         "CAF\xC9"
         "CR~1.SCR"},
        {"name.jpeg", "NAME~1.JPE"},
        {"ab cd", "ABCD~1"},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longName);
        const std::string dir = "C:\\case" + std::to_string(++folder);
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
        Create(dir + "\\" + c.longName);
        EXPECT_EQ(ShortPath((dir + "\\" + c.longName).c_str()), dir + "\\" + c.shortName);
    }
}

TEST_F(ShortNames, NumbersAreUniqueWithinTheFolder) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Kes Screen Savers", nullptr));
    // An 8.3 entry that a derived name must avoid; made on the host, as through
    // the machine the name is the alias of Program Files.
    KesWriteHostFile(Host("C:\\") / "PROGRA~1", "");
    Create("C:\\Program Files\\Kes Screen Savers\\Nightfall Long.scr");
    Create("C:\\Program Files\\Kes Screen Savers\\Nightfall Later.scr");
    Create("C:\\Program Files\\Kes Screen Savers\\NIGHTF~3.SCR");
    Create("C:\\Program Files\\Kes Screen Savers\\Nightfall Last.scr");
    // Numbers go out in name order: Last, Later, (~3 taken), Long.
    EXPECT_EQ(ShortPath("C:\\Program Files\\Kes Screen Savers\\Nightfall Last.scr"),
              "C:\\PROGRA~2\\KESSCR~1\\NIGHTF~1.SCR");
    EXPECT_EQ(ShortPath("c:\\program files\\kes screen savers\\NIGHTFALL LATER.SCR"),
              "c:\\PROGRA~2\\KESSCR~1\\NIGHTF~2.SCR");
    EXPECT_EQ(ShortPath("C:\\Program Files\\Kes Screen Savers\\Nightfall Long.scr"),
              "C:\\PROGRA~2\\KESSCR~1\\NIGHTF~4.SCR");
    EXPECT_EQ(ShortPath("C:\\Program Files\\Kes Screen Savers\\NIGHTF~3.SCR"),
              "C:\\PROGRA~2\\KESSCR~1\\NIGHTF~3.SCR");
}

TEST_F(ShortNames, NumbersBeyondNineShortenTheBase) {
    ASSERT_TRUE(CreateDirectoryA("C:\\many", nullptr));
    for (int i = 1; i <= 10; ++i) {
        Create("C:\\many\\Screensaver number " + std::to_string(i) + ".scr");
    }
    // "number 9" comes last in name order and gets the tenth number.
    EXPECT_EQ(ShortPath("C:\\many\\Screensaver number 9.scr"), "C:\\many\\SCREE~10.SCR");
    EXPECT_EQ(ShortPath("C:\\many\\Screensaver number 10.scr"), "C:\\many\\SCREEN~2.SCR");
    // Every alias reaches its entry, whatever the length of its number.
    EXPECT_NE(GetFileAttributesA("C:\\MANY\\scree~10.scr"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\many\\SCREE~1X.SCR"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ShortNames, KeepsThePathsFormAndNeedsAnExistingFile) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Long Folder", nullptr));
    Create("C:\\Long Folder\\file.txt");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Long Folder"));
    EXPECT_EQ(ShortPath("file.txt"), "file.txt");
    EXPECT_EQ(ShortPath("..\\Long Folder/file.txt"), "..\\LONGFO~1/file.txt");
    EXPECT_EQ(ShortPath("C:/Long Folder"), "C:/LONGFO~1");
    EXPECT_EQ(ShortPath("C:\\Long Folder\\missing.txt"), "<2>");
    EXPECT_EQ(ShortPath("C:\\Missing Folder\\file.txt"), "<2>");  // the first missing name
    ASSERT_TRUE(CreateDirectoryA("C:\\Short", nullptr));
    Create("C:\\Short\\a.txt");
    EXPECT_EQ(ShortPath("c:\\SHORT\\A.TXT"), "c:\\SHORT\\A.TXT");  // 8.3 names only: as written
    EXPECT_EQ(ShortPath("C:\\Short\\b.txt"), "<2>");
    EXPECT_EQ(ShortPath("C:\\None\\a.txt"), "<2>");

    char small[8];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(GetShortPathNameA("C:\\Long Folder\\file.txt", small, sizeof small),
              strlen("C:\\LONGFO~1\\file.txt") + 1);
    EXPECT_EQ(small[0], '#');  // a short buffer is left alone
}

// What GetShortPathNameA gives, the other calls take: the uninstall values
// name installed files by their short paths.
TEST_F(ShortNames, ShortPathsReachTheLongEntries) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Sample Show", nullptr));
    Create("C:\\Program Files\\Sample Show\\Sample Show.exe");
    Create("C:\\Program Files\\Sample Show\\Sample Shows.exe");
    const std::string second = ShortPath("C:\\Program Files\\Sample Show\\Sample Shows.exe");
    ASSERT_EQ(second, "C:\\PROGRA~1\\SAMPLE~1\\SAMPLE~2.EXE");

    const DWORD attributes = GetFileAttributesA("c:\\progra~1\\sample~1");
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "letter case aside, as any name";
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(DeleteFileA(second.c_str()));
    EXPECT_EQ(GetFileAttributesA("C:\\Program Files\\Sample Show\\Sample Shows.exe"),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA("C:\\Program Files\\Sample Show\\Sample Show.exe"),
              INVALID_FILE_ATTRIBUTES);
    // A name that only looks like an alias, and an alias nobody has, stay missing.
    EXPECT_EQ(GetFileAttributesA("C:\\PROGRA~1\\SAMPLE~1\\SAMPLE~9.EXE"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA("C:\\PROGRA~1\\SAMPLE~1\\~"), INVALID_FILE_ATTRIBUTES);
}

// A name KesIsShortName accepts keeps its form in a short path, beside long
// names whose derived short names are alike.
TEST_F(ShortNames, ShortNamesAreKeptAsTheyStand) {
    const struct {
        const char* name;
        bool isShort;
    } cases[] = {
        {"f0037.dat", true},     {"README", true},        {"OTHERN~1.TXT", true},
        {"a.b.c", false},        {"Long Name.txt", false}, {"toolongname.txt", false},
        {"file.text", false},    {"name.", false},        {"", false},
        {".", false},            {"..", false},           {"d00\\f.dat", false},
        {"d00/f.dat", false},    {"a+b.txt", false},      {"\xC9t\xE9.scr", true},
    };
    ASSERT_TRUE(CreateDirectoryA("C:\\Long Folder", nullptr));
    Create("C:\\Long Folder\\Long Folder Entry.txt");
    for (const auto& c : cases) {
        EXPECT_EQ(KesIsShortName(c.name) != FALSE, c.isShort) << c.name;
        if (!c.isShort)
            continue;
        const std::string path = std::string("C:\\Long Folder\\") + c.name;
        Create(path);
        EXPECT_EQ(ShortPath(path.c_str()), std::string("C:\\LONGFO~1\\") + c.name);
    }
    EXPECT_FALSE(KesIsShortName(nullptr));
}
