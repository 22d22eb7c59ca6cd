/*
 * Tests KesFileStream, which reads a KesWin32File from a position of its own, and
 * KesMemoryFileStream, which reads a bounded region starting at another stream's position through
 * a window of WindowSize bytes. Each test writes a file on the test machine's host and opens it
 * with KesWin32File before making streams on it. Clones of either kind start at their source's
 * position and then move on their own.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KesFileStream.h"
#include "KesFileTestSupport.h"
#include "KesMemoryFileStream.h"
#include "KesWin32File.h"

namespace {

// Adding i / 251 to i * 7 shifts the bytes in each block of 251, so reading from the wrong offset
// gives different bytes and shows up in the comparisons.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A successful read returns 1. The buffer is trimmed to what was read, so it comes back empty at
// the end.
std::string ReadSome(KesFileStream& stream, uint32_t count) {
    std::string buffer(count, '\0');
    uint32_t got = 0;
    EXPECT_EQ(stream.Read(buffer.data(), count, got, false), 1);
    buffer.resize(got);
    return buffer;
}

}  // namespace

using KesFileStreamTest = KesTestMachine;

TEST_F(KesFileStreamTest, StreamsOnOneFileKeepTheirOwnPositions) {
    const std::string bytes = Pattern(200);
    KesWriteHostFile(Host("C:\\shared.bin"), bytes);
    KesWin32File file("C:\\shared.bin");
    ASSERT_EQ(file.Open(KesOpenRead), 1);
    KesFileStream first(&file);
    KesFileStream second(&file);
    // Only the second stream moves, so the first still reads from offset 0.
    ASSERT_EQ(second.Seek(100, KesSeekStart), 1);
    EXPECT_EQ(ReadSome(first, 10), bytes.substr(0, 10));
    EXPECT_EQ(ReadSome(second, 10), bytes.substr(100, 10));
    EXPECT_EQ(ReadSome(first, 10), bytes.substr(10, 10));
    EXPECT_EQ(ReadSome(second, 10), bytes.substr(110, 10));

    // A seek from the end fails here and leaves the position at 20.
    EXPECT_EQ(first.Seek(0, KesSeekEnd), 0);
    EXPECT_EQ(first.GetPosition(), 20u);
    KesFileStream* clone = nullptr;
    // Clone hands out a new stream that the caller owns, so it is held in a unique_ptr.
    ASSERT_EQ(first.Clone(clone), 1);
    const std::unique_ptr<KesFileStream> owned(clone);
    EXPECT_EQ(ReadSome(*clone, 5), bytes.substr(20, 5));
    // The clone's read of bytes 20..24 does not move the first stream.
    EXPECT_EQ(first.GetPosition(), 20u);

    file.Close();
    uint32_t got = 9;
    char buffer[4];
    // After the file is closed, a zero-byte request still succeeds and sets got to 0, while a real
    // read fails.
    EXPECT_EQ(first.Read(buffer, 0, got, false), 1);  // no file access at all
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(first.Read(buffer, 4, got, false), 0);
}

TEST_F(KesFileStreamTest, MemoryStreamRefillsItsWindowOverALongRegion) {
    const uint32_t window = KesMemoryFileStream::WindowSize;
    const std::string bytes = Pattern(window + 40000);
    KesWriteHostFile(Host("C:\\big.bin"), bytes);
    KesWin32File file("C:\\big.bin");
    ASSERT_EQ(file.Open(KesOpenRead), 1);
    KesFileStream start(&file);
    start.Seek(16, KesSeekStart);
    // The region runs from offset 16 to the end of the file: window + 39984 bytes.
    const uint32_t length = static_cast<uint32_t>(bytes.size() - 16);
    KesMemoryFileStream memory(start, length);

    std::string read;
    for (std::string step = ReadSome(memory, 30000); !step.empty();
         step = ReadSome(memory, 30000)) {
        read += step;
        // After the first 30000 bytes, the window still begins at the region's start and is filled
        // to its full size.
        if (read.size() == 30000) {
            EXPECT_EQ(memory.GetWindowStart(), 0u);
            EXPECT_EQ(memory.GetWindowLength(), window);
        }
    }
    EXPECT_EQ(read, bytes.substr(16));
    // The second fill begins at offset window and holds the 39984 bytes that remain.
    EXPECT_EQ(memory.GetWindowStart(), window);
    EXPECT_EQ(memory.GetWindowLength(), length - window);

    // Seeking back to the start refills the window from offset 0.
    ASSERT_EQ(memory.Seek(0, KesSeekStart), 1);
    EXPECT_EQ(ReadSome(memory, 10), bytes.substr(16, 10));
    EXPECT_EQ(memory.GetWindowStart(), 0u);
    EXPECT_EQ(memory.GetWindowLength(), window);

    uint32_t written = 1;
    EXPECT_EQ(memory.Write("x", 1, written), 0);  // the region is read-only
    EXPECT_EQ(written, 0u);
}

TEST_F(KesFileStreamTest, MemoryStreamStopsWhereTheFileEnds) {
    KesWriteHostFile(Host("C:\\short.bin"), "0123456789");
    KesWin32File file("C:\\short.bin");
    ASSERT_EQ(file.Open(KesOpenRead), 1);
    KesFileStream start(&file);
    start.Seek(4, KesSeekStart);
    // The requested length of 1000 is more than the file holds. Starting at offset 4 of a 10-byte
    // file, only 6 bytes come back.
    KesMemoryFileStream memory(start, 1000);
    EXPECT_EQ(ReadSome(memory, 100), "456789");
    EXPECT_EQ(ReadSome(memory, 100), "");
}

TEST_F(KesFileStreamTest, ViewReadsOnFromTheOwnersPositionWithoutMovingIt) {
    const std::string bytes = Pattern(64);
    KesWriteHostFile(Host("C:\\view.bin"), bytes);
    KesWin32File file("C:\\view.bin");
    ASSERT_EQ(file.Open(KesOpenRead), 1);
    KesFileStream start(&file);
    // The region starts at the owner's position 0 and is 40 bytes long.
    KesMemoryFileStream memory(start, 40);
    EXPECT_EQ(ReadSome(memory, 10), bytes.substr(0, 10));
    KesFileStream* view = nullptr;
    ASSERT_EQ(memory.Clone(view), 1);
    const std::unique_ptr<KesFileStream> owned(view);
    EXPECT_EQ(ReadSome(*view, 5), bytes.substr(10, 5));
    // The view started at 10 and has read 5 bytes, so the 40-byte region leaves only 25 for this
    // read.
    EXPECT_EQ(ReadSome(*view, 100), bytes.substr(15, 25));  // bounded by the region
    EXPECT_EQ(memory.GetPosition(), 10u);
    EXPECT_EQ(ReadSome(memory, 3), bytes.substr(10, 3));
}
