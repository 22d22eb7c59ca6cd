/*
 * Checks FindFirstFileA, FindNextFileA and FindClose against a folder C:\Saver that SetUp fills
 * with mixed-case names, a long name, a UTF-8 host name and a subfolder. Find runs a whole search
 * and returns either the names in the order they came or "!" with the error code, so each case
 * compares a pattern with one vector. The tests cover wildcard matching, relative patterns, the
 * details of each entry and symbolic links.
 */
#include <cstring>
#include <vector>

#include "KesKernel32.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;

class FindFiles : public KesTestMachine {
protected:
    void SetUp() override {
        KesTestMachine::SetUp();
        KesWriteHostFile(Host("C:\\Saver\\Aurora.scr"), "12345");
        KesWriteHostFile(Host("C:\\Saver\\beta.SCR"), "1");
        KesWriteHostFile(Host("C:\\Saver\\readme"), "");
        KesWriteHostFile(Host("C:\\Saver\\Long Name.html"), "");
        // Searches report this UTF-8 host name in single-byte form as caf\xE9.
        KesWriteHostFile(root / "C/Saver/caf\xC3\xA9.txt", "");  // UTF-8 on the host
        fs::create_directories(Host("C:\\Saver\\Sub"));
    }

    // The names found, "!" and the error when the search fails.
    std::vector<std::string> Find(const char* pattern) {
        WIN32_FIND_DATAA data;
        // Refilling with 0xCC before every call keeps a name left over from an earlier entry from
        // passing for a new one.
        std::memset(&data, 0xCC, sizeof data);
        std::vector<std::string> names;
        const HANDLE search = FindFirstFileA(pattern, &data);
        if (search == INVALID_HANDLE_VALUE) {
            return {"!" + std::to_string(GetLastError())};
        }
        do {
            names.emplace_back(data.cFileName);
            std::memset(&data, 0xCC, sizeof data);
        } while (FindNextFileA(search, &data));
        // A search that ran out must end with ERROR_NO_MORE_FILES and not some other failure.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(search));
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(FindFiles, PatternsMatchWithoutRegardToCase) {
    // Vectors compare in order, so each list is the expected search order, case-insensitive by
    // name. !2, !3 and !123 are ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND and ERROR_INVALID_NAME:
    // a wildcard in a folder part is invalid, and a pattern ending in a backslash matches nothing.
    // *.* also matches readme, which has no dot, and the pattern's \xC9 finds \xE9 without regard
    // to case.
    const struct {
        const char* pattern;
        Names names;
    } cases[] = {
        {"C:\\Saver\\*",
         {".", "..", "Aurora.scr", "beta.SCR", "caf\xE9.txt", "Long Name.html", "readme", "Sub"}},
        {"c:\\saver\\*.*",
         {".", "..", "Aurora.scr", "beta.SCR", "caf\xE9.txt", "Long Name.html", "readme", "Sub"}},
        {"C:\\Saver\\*.scr", {"Aurora.scr", "beta.SCR"}},
        {"C:\\SAVER\\?eta.*", {"beta.SCR"}},
        {"C:\\Saver\\CAF\xC9.*", {"caf\xE9.txt"}},
        {"C:\\Saver\\aurora.scr", {"Aurora.scr"}},
        {"C:\\Saver\\sub", {"Sub"}},
        {"C:\\Saver\\read*.*", {"readme"}},
        {"C:\\Saver\\?u?", {"Sub"}},
        {"C:\\Saver\\*.exe", {"!2"}},
        {"C:\\Missing\\*", {"!3"}},
        {"C:\\Saver\\", {"!2"}},
        {"C:\\Sa*er\\*", {"!123"}},
        {"C:\\*", {"Program Files", "Saver", "WINDOWS"}},  // a drive's root has no dot entries
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Find(c.pattern), c.names);
    }
}

TEST_F(FindFiles, ManyStarsDoNotExplode) {
    // For the pattern ending in b, every placement of sixteen stars over the 200 a's must be
    // rejected, so it finishes quickly only if matching does not retry placements exponentially.
    // The pattern ending in a matches the one long name.
    KesWriteHostFile(Host("C:\\Saver\\" + std::string(200, 'a')), "");
    EXPECT_EQ(Find("C:\\Saver\\*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"), Names{"!2"});
    EXPECT_EQ(Find("C:\\Saver\\*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a").size(), 1u);
}

TEST_F(FindFiles, RelativePatternsUseTheCurrentDirectory) {
    // C:a* is drive-relative, and Sub\* lists the empty subfolder, which holds only its dot
    // entries.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Saver"));
    EXPECT_EQ(Find("b*"), Names{"beta.SCR"});
    EXPECT_EQ(Find("C:a*"), Names{"Aurora.scr"});
    EXPECT_EQ(Find("Sub\\*"), (Names{".", ".."}));
}

TEST_F(FindFiles, EntriesCarryTheirDetails) {
    // Removing the host owner-write bit must make the entry report FILE_ATTRIBUTE_READONLY.
    fs::permissions(Host("C:\\Saver\\Aurora.scr"), fs::perms::owner_write,
                    fs::perm_options::remove);
    WIN32_FIND_DATAA data;
    std::memset(&data, 0xCC, sizeof data);
    HANDLE search = FindFirstFileA("C:\\Saver\\Aurora.scr", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_STREQ(data.cAlternateFileName, "");                    // 8.3 already
    EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0x01D00000u);  // after 2014
    EXPECT_EQ(data.cFileName[sizeof data.cFileName - 1], '\0');
    EXPECT_FALSE(FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    // A second FindClose on the same handle fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    search = FindFirstFileA("C:\\Saver\\Long*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // Long Name.html is not an 8.3 name, so the expected alternate name is six letters, ~1 and a
    // three-letter extension.
    EXPECT_STREQ(data.cAlternateFileName, "LONGNA~1.HTM");
    EXPECT_FALSE(CloseHandle(search));  // a search is closed by FindClose only
    EXPECT_TRUE(FindClose(search));

    search = FindFirstFileA("C:\\Saver\\S*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FindClose(search));
}

TEST_F(FindFiles, SymbolicLinksAreReparsePoints) {
    // Each link must report its target's kind plus FILE_ATTRIBUTE_REPARSE_POINT, both from
    // GetFileAttributesA and from a search entry.
    fs::create_directory_symlink(Host("C:\\Saver\\Sub"), Host("C:\\Saver\\LinkDir"));
    fs::create_symlink(Host("C:\\Saver\\readme"), Host("C:\\Saver\\LinkFile"));
    const struct {
        const char* path;
        DWORD attributes;
    } cases[] = {
        {"C:\\Saver\\Sub", FILE_ATTRIBUTE_DIRECTORY},
        {"C:\\Saver\\LinkDir", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"C:\\Saver\\readme", FILE_ATTRIBUTE_ARCHIVE},
        {"C:\\Saver\\LinkFile", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(GetFileAttributesA(entry.path), entry.attributes) << entry.path;
        WIN32_FIND_DATAA data;
        const HANDLE search = FindFirstFileA(entry.path, &data);
        ASSERT_NE(search, INVALID_HANDLE_VALUE) << entry.path;
        EXPECT_EQ(data.dwFileAttributes, entry.attributes) << entry.path;
        FindClose(search);
    }
}
