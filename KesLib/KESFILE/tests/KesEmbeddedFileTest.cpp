/*
 * Tests the file that shows only the package region in front of a 20-byte trailer at the end of an
 * executable. Reads and seeks stay inside that region, malformed trailers are refused at open, and
 * write mode appends a package and its trailer. Mixed reads through the read-ahead block must
 * match the region byte for byte.
 */
#include <gtest/gtest.h>

#include "KesEmbeddedFile.h"
#include "KesFileTestSupport.h"
#include "KesPackageFormat.h"

namespace {

const std::string kExecutable = "MZ-executable-image-bytes";

// A trailer from the shared helper: a 4-byte length followed by the 16-byte signature, as the
// substr calls below rely on.
std::string Trailer(uint32_t length) {
    KesBytes bytes;
    KesAppendTrailer(bytes, length);
    return KesToString(bytes);
}

}  // namespace

using KesEmbeddedFileTest = KesTestMachine;

TEST_F(KesEmbeddedFileTest, ShowsOnlyTheRegionBeforeTheTrailer) {
    const std::string region = "PACKAGE-REGION";
    KesWriteHostFile(Host("C:\\setup.exe"), kExecutable + region + Trailer(region.size()));
    KesEmbeddedFile file("C:\\setup.exe");
    ASSERT_EQ(file.Open(KesOpenRead), 1);
    EXPECT_EQ(file.Tell(), 0);
    std::string read;
    char buffer[5];
    uint32_t got = 0;
    // Reading goes on while Read returns 1: 14 bytes in chunks of 5 come as 5, 5 and 4, then a
    // failing read.
    while (file.Read(buffer, sizeof buffer, got))
        read.append(buffer, got);
    EXPECT_EQ(read, region);
    EXPECT_EQ(got, 0u);  // the read past the region failed and read nothing

    ASSERT_EQ(file.Seek(0, KesSeekEnd), 1);
    EXPECT_EQ(file.Tell(), static_cast<int32_t>(region.size()));
    ASSERT_EQ(file.Seek(-3, KesSeekEnd), 1);
    ASSERT_EQ(file.Read(buffer, sizeof buffer, got), 1);
    EXPECT_EQ(std::string(buffer, got), "ION");
    EXPECT_EQ(file.Seek(-1, KesSeekStart), 0);  // the executable stays out of reach

    int32_t size = 0, time = 0;
    ASSERT_EQ(file.GetSizeAndTime(size, time), 1);
    // Size is that of the whole disk file, trailer included, not of the region.
    EXPECT_EQ(size, static_cast<int32_t>(kExecutable.size() + region.size() + 20));

    EXPECT_EQ(file.Open(KesOpenRead), 1);  // nested: the trailer is not read again
    file.Close();
    // One Close after two Opens leaves the file open.
    EXPECT_NE(file.Tell(), -1);
    file.Close();
    EXPECT_EQ(file.Tell(), -1);
}

TEST_F(KesEmbeddedFileTest, RefusesFilesWithoutAValidTrailer) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no trailer", kExecutable},
        {"empty file", ""},
        {"signature only", Trailer(0).substr(4)},
        {"wrong signature", kExecutable + Trailer(3).substr(0, 19) + "X"},
        {"length beyond the file", kExecutable + Trailer(kExecutable.size() + 1)},
        {"length near 2^32", kExecutable + Trailer(0xFFFFFFF0u)},
    };
    for (const auto& c : cases) {
        KesWriteHostFile(Host("C:\\bad.exe"), c.bytes);
        KesEmbeddedFile file("C:\\bad.exe");
        EXPECT_EQ(file.Open(KesOpenRead), 0) << c.what;
        EXPECT_EQ(file.Tell(), -1) << c.what;
    }
    KesWriteHostFile(Host("C:\\whole.exe"), kExecutable + Trailer(kExecutable.size()));
    KesEmbeddedFile whole("C:\\whole.exe");
    EXPECT_EQ(whole.Open(KesOpenRead), 1);  // a region may take the whole file
}

TEST_F(KesEmbeddedFileTest, WriteModeAppendsAPackageAndItsTrailer) {
    KesWriteHostFile(Host("C:\\setup.exe"), kExecutable);
    {
        KesEmbeddedFile writer("C:\\setup.exe");
        ASSERT_EQ(writer.Open(KesOpenWrite), 1);
        uint32_t written = 0;
        ASSERT_EQ(writer.Write("NEW", 3, written), 1);
        ASSERT_EQ(writer.Write("DATA", 4, written), 1);
        writer.Close();
    }
    // Nothing of the executable is lost when it has no trailer yet.
    EXPECT_EQ(KesReadHostFile(Host("C:\\setup.exe")), kExecutable + "NEWDATA" + Trailer(7));

    // A second package replaces the signature it finds: S - 16 + N + 20 bytes.
    {
        KesEmbeddedFile writer("C:\\setup.exe");
        ASSERT_EQ(writer.Open(KesOpenWrite), 1);
        uint32_t written = 0;
        ASSERT_EQ(writer.Write("SECOND", 6, written), 1);
        writer.Close();
    }
    // The second write found a trailer, so its last 16 bytes, the signature, were overwritten
    // while its 4 length bytes stay in front of the new package.
    const std::string expected =
        kExecutable + "NEWDATA" + Trailer(7).substr(0, 4) + "SECOND" + Trailer(6);
    EXPECT_EQ(KesReadHostFile(Host("C:\\setup.exe")), expected);
    KesEmbeddedFile reader("C:\\setup.exe");
    ASSERT_EQ(reader.Open(KesOpenRead), 1);
    char buffer[16];
    uint32_t got = 0;
    ASSERT_EQ(reader.Read(buffer, sizeof buffer, got), 1);
    // Reading uses the newest trailer, so only the second package is visible.
    EXPECT_EQ(std::string(buffer, got), "SECOND");
}

TEST_F(KesEmbeddedFileTest, WriteModeNeedsAnExistingFileAndADestroyedWriterLeavesNoTrailer) {
    KesEmbeddedFile missing("C:\\missing.exe");
    // Write mode does not create the executable, even with KesOpenCreate.
    EXPECT_EQ(missing.Open(KesOpenWrite | KesOpenCreate), 0);

    KesWriteHostFile(Host("C:\\setup.exe"), kExecutable);
    {
        KesEmbeddedFile writer("C:\\setup.exe");
        ASSERT_EQ(writer.Open(KesOpenWrite), 1);
        uint32_t written = 0;
        ASSERT_EQ(writer.Write("PART", 4, written), 1);
    }
    // The writer was destroyed without Close: the data written stays, but no trailer follows it.
    EXPECT_EQ(KesReadHostFile(Host("C:\\setup.exe")), kExecutable + "PART");
}

// Small reads come from a block read ahead: whatever mix of small and large
// reads and seeks, the bytes are those of the region, and a write in between
// is read back.
TEST_F(KesEmbeddedFileTest, ReadsInAnyOrderAndSizeGiveTheRegionsBytes) {
    // 200 KiB whose byte pattern shifts every 251 bytes, so a read from a wrong offset gives
    // different bytes.
    std::string region(200 * 1024, '\0');
    for (size_t i = 0; i < region.size(); ++i)
        region[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    KesWriteHostFile(Host("C:\\setup.exe"), kExecutable + region + Trailer(region.size()));
    KesEmbeddedFile file("C:\\setup.exe");
    ASSERT_EQ(file.Open(KesOpenRead | KesOpenWrite), 1);

    const struct {
        int32_t at;  // -1: where the last read ended
        uint32_t size;
    } reads[] = {{0, 4},          {-1, 13},       {-1, 1},       {65530, 20},  {-1, 40000},
                 {10, 3},         {131072, 8},    {204790, 100}, {100, 70000}, {-1, 5},
                 {65536 + 10, 1}, {65536 + 9, 2}, {204799, 1}};
    std::string buffer(70000, '\0');
    for (const auto& read : reads) {
        if (read.at >= 0) {
            ASSERT_EQ(file.Seek(read.at, KesSeekStart), 1);
        }
        const int32_t from = file.Tell();
        uint32_t got = 0;
        ASSERT_EQ(file.Read(buffer.data(), read.size, got), 1) << read.at;
        // substr stops at the region's end, matching the shorter read there.
        const std::string expected = region.substr(static_cast<size_t>(from), read.size);
        EXPECT_EQ(std::string(buffer.data(), got), expected) << read.at << " " << read.size;
        EXPECT_EQ(file.Tell(), from + static_cast<int32_t>(got));
    }

    uint32_t count = 0;
    ASSERT_EQ(file.Seek(50, KesSeekStart), 1);
    ASSERT_EQ(file.Read(buffer.data(), 4, count), 1);  // the block around 50 is read ahead
    ASSERT_EQ(file.Seek(52, KesSeekStart), 1);
    // Writes bytes 52 to 54 inside the block just read ahead; the next read must see them.
    ASSERT_EQ(file.Write("NEW", 3, count), 1);
    ASSERT_EQ(file.Seek(50, KesSeekStart), 1);
    ASSERT_EQ(file.Read(buffer.data(), 6, count), 1);
    EXPECT_EQ(std::string(buffer.data(), count),
              region.substr(50, 2) + "NEW" + region.substr(55, 1));
    file.Close();
}
