#include <string>

#include "KesKernel32.h"
#include "KesTestMachine.h"
#include "KesZipFileStream.h"

class ZipFileStreamTest : public KesTestMachine {};

// Reads inside the kept region, outside it and across its edges, in jumps
// forwards and backwards, must all give the file's bytes.
TEST_F(ZipFileStreamTest, ReadsAroundAKeptRegionGiveTheFilesBytes) {
    std::string content(700000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 251);
    KesWriteHostFile(Host("C:\\WINDOWS\\TEMP") / "bytes.bin", content);
    KesZipFileStream* stream = KesZipFileStream::Open("C:\\WINDOWS\\TEMP\\bytes.bin");
    ASSERT_NE(stream, nullptr);
    stream->KeepRegion(300000, 650000);

    struct Read {
        uint64_t at;
        uint32_t length;
    };
    const Read reads[] = {{0, 100},         {299990, 20},    {640000, 20000}, {500000, 4},
                          {310000, 300000}, {699990, 10},    {350000, 8},     {649999, 2},
                          {100, 200000},    {600000, 90000}, {320000, 1}};
    for (const Read& read : reads) {
        std::string got(read.length, '\0');
        ASSERT_TRUE(stream->ReadAt(read.at, got.data(), read.length)) << read.at;
        EXPECT_EQ(got, content.substr(read.at, read.length)) << read.at;
    }
    std::string beyond(10, '\0');
    EXPECT_FALSE(stream->ReadAt(699995, beyond.data(), 10));
    delete stream;
}

// A short step back after a long run of reading in order (a local header just
// before the data last read) once asked the host for more than the buffer holds.
TEST_F(ZipFileStreamTest, AStepBackAfterALongReadAheadStaysInTheBuffer) {
    std::string content(2000000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 13 % 253);
    KesWriteHostFile(Host("C:\\WINDOWS\\TEMP") / "long.bin", content);
    for (uint32_t back : {1000u, 50000u, 100000u, 200000u, 260000u, 300000u}) {
        KesZipFileStream* stream = KesZipFileStream::Open("C:\\WINDOWS\\TEMP\\long.bin");
        ASSERT_NE(stream, nullptr);
        std::string piece(4096, '\0');
        ASSERT_TRUE(stream->Seek(100000, FILE_BEGIN));
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(stream->Read(piece.data(), 4096), 4096u);
        const uint64_t at = stream->Tell() - back;
        std::string got(64, '\0');
        ASSERT_TRUE(stream->ReadAt(at, got.data(), 64)) << back;
        EXPECT_EQ(got, content.substr(at, 64)) << back;
        delete stream;
    }
}
