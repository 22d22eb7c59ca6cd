// Archives written into and read from a byte vector through minizip.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <string>
#include <vector>

#include "KesZipMemoryStream.h"

namespace {

// Adds one entry, deflated at the highest level, and asserts that each minizip step succeeds.
void Add(zipFile zip, const char* name, const std::string& content) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_BEST_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())),
              ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
}

std::string Read(unzFile zip, const char* name) {
    EXPECT_EQ(unzLocateFile(zip, name, 0), UNZ_OK);
    EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
    std::string content(4096, '\0');
    // One read of up to 4096 bytes is enough for the 3000-byte entry; a negative result leaves an
    // empty string.
    const int got = unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
    EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK);  // the CRC-32 matched
    content.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return content;
}

TEST(KesZipMemoryStream, WhatIsWrittenIntoTheBytesReadsBack) {
    // The vector starts with other bytes; the 'P' check below shows that creation wrote the
    // archive from its first byte.
    std::vector<unsigned char> bytes = {'o', 'l', 'd'};  // creation starts afresh
    zlib_filefunc_def io = KesZipMemoryIo(bytes);
    const zipFile writer = zipOpen2("archive", APPEND_STATUS_CREATE, nullptr, &io);
    ASSERT_NE(writer, nullptr);
    Add(writer, "a.txt", std::string(3000, 'a'));
    Add(writer, "b.txt", "bee");
    ASSERT_EQ(zipClose(writer, nullptr), ZIP_OK);
    ASSERT_EQ(bytes[0], 'P');

    // The reader uses the same io and so reads the vector the writer filled.
    const unzFile reader = unzOpen2("archive", &io);
    ASSERT_NE(reader, nullptr);
    // b.txt is read before a.txt, so entries are found by name, not by their order in the archive.
    EXPECT_EQ(Read(reader, "b.txt"), "bee");
    EXPECT_EQ(Read(reader, "a.txt"), std::string(3000, 'a'));
    unzClose(reader);
}

TEST(KesZipMemoryStream, SeeksBeyondTheBytesFail) {
    std::vector<unsigned char> bytes(10);
    zlib_filefunc_def io = KesZipMemoryIo(bytes);
    const voidpf stream = io.zopen_file(io.opaque, "archive", ZLIB_FILEFUNC_MODE_READ);
    // A seek to exactly the vector's size succeeds; seeks past it return -1, and the failed seeks
    // leave the position at 10.
    EXPECT_EQ(io.zseek_file(io.opaque, stream, 10, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_EQ(io.zseek_file(io.opaque, stream, 1, ZLIB_FILEFUNC_SEEK_END), -1);
    EXPECT_EQ(io.zseek_file(io.opaque, stream, 11, ZLIB_FILEFUNC_SEEK_SET), -1);
    EXPECT_EQ(io.ztell_file(io.opaque, stream), 10);
    char byte = 0;
    // At the end of the bytes a read returns 0.
    EXPECT_EQ(io.zread_file(io.opaque, stream, &byte, 1), 0u);
    io.zclose_file(io.opaque, stream);
}

}  // namespace
