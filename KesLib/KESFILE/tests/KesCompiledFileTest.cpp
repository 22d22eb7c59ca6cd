/*
 * Tests the compiled container reader on packages built in memory and written to a test machine's
 * disk. It covers header checks, both signatures, lookup by stored key, block reads,
 * length-prefixed strings, a package appended to an executable, and rewriting in place. Most cases
 * go through the fixture, which owns the container and opens entries by index key.
 */
#include <gtest/gtest.h>

#include "KesContainerFixture.h"
#include "KesFileException.h"
#include "KesString.h"

using KesCompiledFileTest = KesContainerFixture;

TEST_F(KesCompiledFileTest, RefusesForeignHeaders) {
    KesBytes bytes = KesSamplePackage();
    // A valid package opened with a type code other than the install one must be refused.
    EXPECT_FALSE(OpenPackage(bytes, 0x4B434150));  // another type code
    // Flipping one bit of byte 3 breaks the leading signature.
    bytes[3] ^= 1;
    EXPECT_FALSE(OpenPackage(bytes));
    // Only the first 20 bytes, signature and type, cut off before the header value and slot count.
    EXPECT_FALSE(OpenPackage(KesBytes(bytes.begin(), bytes.begin() + 20)));
    // After the refused opens the container reports no entries.
    EXPECT_EQ(container->GetEntryCount(), 0u);
}

TEST_F(KesCompiledFileTest, BothSignaturesReadAlike) {
    for (const bool compressed : {false, true}) {
        ASSERT_TRUE(OpenPackage(KesSamplePackage(compressed)));
        EXPECT_EQ(container->IsCompressed(), compressed);
        // The sample package has header value 7 and six slots, of which only entries 1, 2 and 4
        // are filled.
        EXPECT_EQ(container->GetHeaderValue(), 7u);
        EXPECT_EQ(container->GetEntryCount(), 6u);
        EXPECT_TRUE(container->IsIndexed());
        OpenEntry(2);
        EXPECT_EQ(ReadAll(), "the data of entry two");
        container->CloseEntry();
        OpenEntry(4);
        EXPECT_EQ(ReadAll(), "four");
        container->CloseEntry();

        // With no entry open the keys are those of the entries present.
        unsigned char key[4];
        std::vector<uint32_t> keys;
        for (bool more = container->FirstChildKey(key, 4); more;
             more = container->NextChildKey(key, 4))
            keys.push_back(KesGetLe32(key));
        EXPECT_EQ(keys, (std::vector<uint32_t>{1, 2, 4}));
    }
}

TEST_F(KesCompiledFileTest, MissingEntriesAreNotFound) {
    KesContainerImage empty(KesInstallPackageType);
    ASSERT_TRUE(OpenPackage(empty.Serialize()));
    EXPECT_THROW(OpenEntry(0), KesFileFolderNotFoundException);

    ASSERT_TRUE(OpenPackage(KesSamplePackage()));
    // Empty slots, indices past the six slots and the largest index all fail the same way.
    for (const uint32_t index : {0u, 3u, 5u, 6u, 0xFFFFFFFFu})
        EXPECT_THROW(OpenEntry(index), KesFileFolderNotFoundException) << index;

    // A table pointing at the wrong entry: the stored key decides.
    KesContainerImage swapped(KesInstallPackageType);
    // Slot 2 holds an item keyed 1, so the table position alone does not find it.
    swapped.AddEntry(2, KesIndexKey(1)).AddData(KesToBytes("one"));
    ASSERT_TRUE(OpenPackage(swapped.Serialize()));
    EXPECT_THROW(OpenEntry(2), KesFileFolderNotFoundException);
}

TEST_F(KesCompiledFileTest, ReadsLargeDataInBlocksAndExactReadsFailShort) {
    KesContainerImage image(KesInstallPackageType);
    image.AddEntry(2).AddData(KesBytes(150000, 0x5A));
    ASSERT_TRUE(OpenPackage(image.Serialize()));
    OpenEntry(2);
    uint32_t size = 0;
    container->GetEntrySize(size);
    EXPECT_EQ(size, 150000u);
    std::vector<char> block(65536);
    uint32_t got = 0;
    // 150000 = 2 × 65536 + 18928, and the fourth read, at the end, returns 0.
    for (const uint32_t expected : {65536u, 65536u, 18928u, 0u}) {
        container->Read(block.data(), 65536, got);
        EXPECT_EQ(got, expected);
    }
    // With 10 bytes left, asking for 11 throws; the following read gets 0, so the failed exact
    // read still consumed those 10 bytes.
    container->SeekEntry(-10, KesSeekEnd);
    EXPECT_THROW(container->ReadExact(block.data(), 11), KesFileIncompleteReadException);
    container->Read(block.data(), 1, got);
    EXPECT_EQ(got, 0u);  // the short exact read took what was there
}

TEST_F(KesCompiledFileTest, ReadsStringsAsStoredUpToAZeroByte) {
    KesContainerImage image(KesInstallPackageType);
    // Length-prefixed strings: length 5 whose third byte is zero reads as "ab", length 0 reads as
    // empty, and then comes "xyz".
    image.AddEntry(1).AddData(
        KesToBytes(std::string("\x05\0\0\0"
                               "ab\0cd"
                               "\0\0\0\0"
                               "\x03\0\0\0xyz",
                               20)));
    image.AddEntry(2).AddData(
        KesToBytes(std::string("\xFF\xFF\xFF\xFF"
                               "abc",
                               7)));
    ASSERT_TRUE(OpenPackage(image.Serialize()));
    OpenEntry(1);
    KesString text("previous");
    container->ReadString(text);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(text.GetLength(), 2u);
    container->ReadString(text);
    EXPECT_STREQ(text, "");
    container->ReadString(text);
    EXPECT_STREQ(text, "xyz");
    container->ReadString(text);  // at the very end: empty, no failure
    EXPECT_STREQ(text, "");
    container->CloseEntry();

    // A length near 2^32 fails on the bytes really there, without a huge buffer.
    OpenEntry(2);
    EXPECT_THROW(container->ReadString(text), KesFileIncompleteReadException);
}

TEST_F(KesCompiledFileTest, ReadsAPackageAppendedToAnExecutable) {
    const KesBytes package = KesSamplePackage(true);
    // The package follows 302 bytes of executable image, and the trailer gives the package size so
    // its region can be found from the end of the file.
    std::string file = "MZ" + std::string(300, '\x90') + KesToString(package);
    KesBytes trailer;
    KesAppendTrailer(trailer, static_cast<uint32_t>(package.size()));
    KesWriteHostFile(Host("C:\\setup.exe"), file + KesToString(trailer));
    KesEmbeddedFile embedded("C:\\setup.exe");
    ASSERT_EQ(embedded.Open(KesOpenRead), 1);  // the setup's own open stays
    // The fixture passes true as the third argument when it hands over a new file; here it is
    // false, and the open count checked at the end shows the embedded file was left open.
    KesCompiledFile appended(&embedded, 0, false, KesInstallPackageType);
    ASSERT_EQ(appended.Open(false, false), 1);
    const KesBytes key = KesIndexKey(1);
    appended.OpenEntry(key.data(), 4, false, false, true);
    KesString text;
    appended.ReadString(text);
    EXPECT_STREQ(text, "hello");
    // A second entry is opened in memory (fourth argument true) without closing the first.
    appended.OpenEntry(KesIndexKey(2).data(), 4, false, true, true);
    char buffer[32];
    uint32_t got = 0;
    appended.Read(buffer, sizeof buffer, got);
    EXPECT_EQ(std::string(buffer, got), "second");
    appended.Close();
    EXPECT_EQ(embedded.GetOpenCount(), 1);  // the caller's file stays the caller's
}

TEST_F(KesCompiledFileTest, OpenForWritingRewritesDataInPlaceOnly) {
    ASSERT_TRUE(OpenPackage(KesSamplePackage()));
    container->Close();
    container = std::make_unique<KesCompiledFile>(new KesWin32File("C:\\pkg.bin"), 0, true,
                                                  KesInstallPackageType);
    // The first Open argument asks for creation, which is refused; reopening without it succeeds.
    EXPECT_EQ(container->Open(true, true), 0);  // containers are not created here
    ASSERT_EQ(container->Open(false, true), 1);
    OpenEntry(2);
    container->SeekEntry(4, KesSeekStart);
    // A same-length overwrite at offset 4 of "the data of entry two".
    container->Write("DATA", 4);
    // 21 bytes from offset 8 would run past the 21-byte item, so the write throws instead of
    // growing the item.
    EXPECT_THROW(container->Write("too long for the item", 21), KesFileCorruptFileException);
    container->SeekEntry(0, KesSeekStart);
    EXPECT_EQ(ReadAll(), "the DATA of entry two");
}
