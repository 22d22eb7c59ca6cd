/*
 * Tests KesWin32File on the test machine: failing and creating opens, writes, reads and seeks,
 * nested opens, and whether two objects name the same file. Opens are counted; only the first mode
 * counts, and the file stays open until a Close has been made for each Open. IsSameFile compares
 * names, sizes and times, and fails once the file is gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "KesFileTestSupport.h"
#include "KesWin32File.h"

using KesWin32FileTest = KesTestMachine;

TEST_F(KesWin32FileTest, MissingFileFailsAndCreateDefersSizeAndTime) {
    KesWin32File missing("C:\\missing.bin");
    EXPECT_EQ(missing.Open(KesOpenRead), 0);
    // A failed open leaves the file closed: Tell gives -1 and the open count stays 0.
    EXPECT_EQ(missing.Tell(), -1);
    EXPECT_EQ(missing.GetOpenCount(), 0);

    KesWin32File created("C:\\new.bin");
    ASSERT_EQ(created.Open(KesOpenRead | KesOpenWrite | KesOpenCreate), 1);
    uint32_t written = 7;
    // A zero-byte write succeeds and sets written to 0.
    EXPECT_EQ(created.Write("x", 0, written), 1);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(created.Write("abcdef", 6, written), 1);
    EXPECT_EQ(written, 6u);
    EXPECT_EQ(created.Tell(), 6);
    int32_t size = 0, time = 0;
    // Size and time are available before Close, while the file is still open.
    ASSERT_EQ(created.GetSizeAndTime(size, time), 1);
    EXPECT_EQ(size, 6);
    EXPECT_GT(time, 0);
    created.Close();
    EXPECT_EQ(KesReadHostFile(Host("C:\\new.bin")), "abcdef");
}

TEST_F(KesWin32FileTest, NestedOpensCountAndKeepTheFirstMode) {
    KesWriteHostFile(Host("C:\\data.bin"), "0123456789");
    KesWin32File file("C:\\data.bin");
    ASSERT_EQ(file.Open(KesOpenRead), 1);
    // The second open is counted but keeps the first mode, so the file is not truncated, as the
    // last check confirms.
    EXPECT_EQ(file.Open(KesOpenWrite | KesOpenCreate), 1);  // ignored: no truncation
    EXPECT_EQ(file.GetOpenCount(), 2);
    // With two opens, one Close leaves the file readable.
    file.Close();
    char buffer[16] = {};
    uint32_t got = 0;
    ASSERT_EQ(file.Read(buffer, 4, got), 1);
    EXPECT_EQ(std::string(buffer, got), "0123");
    ASSERT_EQ(file.Seek(-2, KesSeekEnd), 1);
    ASSERT_EQ(file.Read(buffer, 16, got), 1);
    EXPECT_EQ(std::string(buffer, got), "89");
    EXPECT_EQ(file.Read(buffer, 16, got), 1);  // end of file: success, nothing read
    EXPECT_EQ(got, 0u);
    // Origin 3 and a negative position from the start are both refused.
    EXPECT_EQ(file.Seek(0, 3), 0);
    EXPECT_EQ(file.Seek(-1, KesSeekStart), 0);
    file.Close();
    // The second Close really closes the file, so Tell gives -1 and reads fail.
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Read(buffer, 1, got), 0);
    EXPECT_EQ(KesReadHostFile(Host("C:\\data.bin")), "0123456789");
}

TEST_F(KesWin32FileTest, SameFileNeedsTheSameNameSizeAndTime) {
    KesWriteHostFile(Host("C:\\same.bin"), "abc");
    KesWin32File a("C:\\same.bin");
    KesWin32File b("C:\\same.bin");
    KesWin32File upper("C:\\SAME.BIN");
    EXPECT_EQ(a.IsSameFile(b), 1);
    // The name's case counts for IsSameFile even though the host finds the file either way.
    EXPECT_EQ(a.IsSameFile(upper), 0);
    EXPECT_EQ(upper.Exists(), 1);  // found regardless of case, still another name

    const std::unique_ptr<KesFile> clone(a.Clone());
    EXPECT_STREQ(clone->GetName(), "C:\\same.bin");
    // A clone keeps the name but starts closed.
    EXPECT_EQ(clone->GetOpenCount(), 0);

    // Recorded values do not make a vanished file examinable.
    std::filesystem::remove(Host("C:\\same.bin"));
    int32_t size = 0, time = 0;
    // Once the file is removed, its size and time cannot be read and the two objects no longer
    // compare as the same file.
    EXPECT_EQ(a.GetSizeAndTime(size, time), 0);
    EXPECT_EQ(a.IsSameFile(b), 0);
}
