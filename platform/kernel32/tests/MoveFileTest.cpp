/*
 * Checks MoveFileExA on the test machine's drive C, setting up and reading files on the host so
 * the results are seen straight from disk. It covers replacing only with
 * MOVEFILE_REPLACE_EXISTING, refusing read-only and directory targets, replacing a symbolic link
 * itself rather than what it points to, errors for a missing source or an unexpected flag, and
 * finding sources in any letter case.
 */
#include <sys/stat.h>

#include <filesystem>

#include "KesKernel32.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;

class MoveFileTest : public KesTestMachine {};

TEST_F(MoveFileTest, ReplacesOnlyWhenAskedTo) {
    KesWriteHostFile(Host("C:\\new.dat"), "new");
    KesWriteHostFile(Host("C:\\old.dat"), "old");

    // Without the flag, an existing target fails with ERROR_ALREADY_EXISTS and keeps its content.
    EXPECT_FALSE(MoveFileExA("C:\\new.dat", "C:\\old.dat", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(KesReadHostFile(Host("C:\\old.dat")), "old");

    // The target is named in other letters yet still replaces old.dat, instead of making a second
    // file.
    EXPECT_TRUE(MoveFileExA("C:\\new.dat", "c:\\OLD.DAT", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(KesReadHostFile(Host("C:\\old.dat")), "new");
    EXPECT_FALSE(fs::exists(Host("C:\\new.dat")));
}

TEST_F(MoveFileTest, NeverReplacesAReadOnlyFileOrADirectory) {
    KesWriteHostFile(Host("C:\\new.dat"), "new");
    KesWriteHostFile(Host("C:\\kept.dat"), "kept");
    KesMakeHostFileReadOnly(Host("C:\\kept.dat"));
    fs::create_directory(Host("C:\\folder"));

    // A read-only target gives ERROR_ACCESS_DENIED even with the replace flag.
    EXPECT_FALSE(MoveFileExA("C:\\new.dat", "C:\\kept.dat", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(KesReadHostFile(Host("C:\\kept.dat")), "kept");

    // A directory target fails, and the source stays in place with its content.
    EXPECT_FALSE(MoveFileExA("C:\\new.dat", "C:\\folder", MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(fs::is_directory(Host("C:\\folder")));
    EXPECT_EQ(KesReadHostFile(Host("C:\\new.dat")), "new");
}

TEST_F(MoveFileTest, ReplacesAPlantedLinkInsteadOfWritingThroughIt) {
    const fs::path outside = root / "outside.txt";
    KesWriteHostFile(outside, "outside");
    KesWriteHostFile(Host("C:\\new.dat"), "new");
    // The link points at a file in the machine root, outside drive C.
    fs::create_symlink(outside, Host("C:\\") / "link.dat");

    EXPECT_TRUE(MoveFileExA("C:\\new.dat", "C:\\link.dat", MOVEFILE_REPLACE_EXISTING));
    // The target becomes a regular file holding the source's content, and the file the link
    // pointed to is unchanged.
    EXPECT_FALSE(fs::is_symlink(Host("C:\\link.dat")));
    EXPECT_EQ(KesReadHostFile(Host("C:\\link.dat")), "new");
    EXPECT_EQ(KesReadHostFile(outside), "outside");
}

TEST_F(MoveFileTest, ReportsAMissingSource) {
    EXPECT_FALSE(MoveFileExA("C:\\missing.dat", "C:\\there.dat", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Flags of 0x8 give ERROR_INVALID_PARAMETER rather than ERROR_FILE_NOT_FOUND, so the flags are
    // checked before the source is looked for.
    EXPECT_FALSE(MoveFileExA("C:\\missing.dat", "C:\\there.dat", 0x8));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A source named in other letters, or below a folder named so, is found
// whichever way the move looks for it.
TEST_F(MoveFileTest, MovesASourceNamedInAnyCaseToANewName) {
    fs::create_directories(Host("C:\\") / "Data");
    KesWriteHostFile(Host("C:\\") / "Data" / "Report.TXT", "report");
    KesWriteHostFile(Host("C:\\") / "Data" / "plain.txt", "plain");
    // Each move starts from a name in a different case from the one on disk: report.txt finds
    // Report.TXT, then FIRST.TXT finds first.txt.
    const struct {
        const char* from;
        const char* to;
        const char* landed;
    } moves[] = {
        {"c:\\data\\report.txt", "C:\\Data\\first.txt", "first.txt"},
        {"C:\\Data\\FIRST.TXT", "C:\\Data\\second.txt", "second.txt"},
        {"C:\\Data\\plain.txt", "C:\\Data\\third.txt", "third.txt"},
    };
    for (const auto& move : moves) {
        EXPECT_TRUE(MoveFileExA(move.from, move.to, 0)) << move.from;
        EXPECT_TRUE(fs::exists(Host("C:\\") / "Data" / move.landed)) << move.from;
    }
    EXPECT_EQ(KesReadHostFile(Host("C:\\") / "Data" / "second.txt"), "report");
    EXPECT_EQ(KesReadHostFile(Host("C:\\") / "Data" / "third.txt"), "plain");
    // Only two files remain, so each move renamed its source rather than copying it.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(Host("C:\\") / "Data"), fs::directory_iterator()), 2);
}
