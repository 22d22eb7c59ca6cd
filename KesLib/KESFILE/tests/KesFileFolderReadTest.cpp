/*
 * Tests reading entries of a package built with KesContainerImage, through the fixture's
 * container. The tests cover reading and seeking in an entry's data item, a folder that has no
 * data item, forward-only child lookup, nested levels, key enumeration, and items whose lengths
 * overrun their folder. Each test serializes an image, opens it with OpenPackage and opens entry 1
 * with OpenEntry. Child levels are opened on the container by key and left with CloseEntry, which
 * returns reads to the parent's data. Several tests run once with inMemory false and once with it
 * true, so both read paths see the same bytes.
 */
#include <gtest/gtest.h>

#include "KesContainerFixture.h"
#include "KesFileException.h"

namespace {

// The text goes through std::string into KesToBytes, so no terminator is kept: Key("A") is one
// byte, matching the key length 1 passed to the lookups below.
KesBytes Key(const char* text) {
    return KesToBytes(text);
}

}  // namespace

using KesFileFolderReadTest = KesContainerFixture;

TEST_F(KesFileFolderReadTest, ReadsAndSeeksWithinTheDataItem) {
    KesContainerImage image(KesInstallPackageType);
    image.AddEntry(1).AddData(KesToBytes("0123456789"));
    for (const bool inMemory : {false, true}) {
        ASSERT_TRUE(OpenPackage(image.Serialize()));
        OpenEntry(1, inMemory);
        uint32_t size = 0;
        container->GetEntrySize(size);
        EXPECT_EQ(size, 10u);
        char buffer[4];
        uint32_t got = 0;
        // Ten bytes read four at a time give 4, 4 and 2. At the end a read returns 0 bytes instead
        // of failing.
        for (const uint32_t expected : {4u, 4u, 2u, 0u}) {
            container->Read(buffer, 4, got);
            EXPECT_EQ(got, expected);
        }
        // Minus one from the end lands on offset 9, so the next read returns only "9".
        EXPECT_TRUE(container->SeekEntry(-1, KesSeekEnd));
        container->Read(buffer, 4, got);
        EXPECT_EQ(std::string(buffer, got), "9");
        // The position must stay within 0..10. Plus one from the end (11), minus eleven from the
        // end (-1), 11 from the start and -1 from the start are all refused.
        EXPECT_FALSE(container->SeekEntry(1, KesSeekEnd));
        EXPECT_FALSE(container->SeekEntry(-11, KesSeekEnd));
        EXPECT_FALSE(container->SeekEntry(11, KesSeekStart));
        EXPECT_FALSE(container->SeekEntry(-1, KesSeekStart));
        ASSERT_TRUE(container->SeekEntry(0, KesSeekStart));
        // Reads of 4 and 1 bytes leave the position at 5.
        container->Read(buffer, 4, got);
        container->Read(buffer, 1, got);
        // Seeking to 3 and reading two bytes gives "34" and leaves the position at 5.
        EXPECT_TRUE(container->SeekEntry(3, KesSeekStart));
        container->Read(buffer, 2, got);
        EXPECT_EQ(std::string(buffer, got), "34");
        // From 5, a step of -6 would reach -1 and is refused. A step of -5 reaches 0, so ReadAll
        // returns all ten bytes.
        EXPECT_FALSE(container->SeekEntry(-6, KesSeekCurrent));
        EXPECT_TRUE(container->SeekEntry(-5, KesSeekCurrent));
        EXPECT_EQ(ReadAll(), "0123456789");
        EXPECT_TRUE(container->SeekEntry(0, 7));  // an unknown origin changes nothing
        // Close releases the package, so the next pass can open it again with OpenPackage.
        container->Close();
    }
}

TEST_F(KesFileFolderReadTest, FolderWithoutDataRefusesDataAccess) {
    KesContainerImage image(KesInstallPackageType);
    image.AddEntry(1).AddChild(Key("A")).AddData(KesToBytes("a"));
    ASSERT_TRUE(OpenPackage(image.Serialize()));
    OpenEntry(1);
    // Starting at 5 shows that GetEntrySize writes 0 for a folder without data instead of leaving
    // the value untouched.
    uint32_t size = 5;
    container->GetEntrySize(size);
    EXPECT_EQ(size, 0u);
    char buffer[4];
    uint32_t got = 0;
    // Without a data item, a read throws an incomplete-read exception while a seek throws a
    // corrupt-file exception.
    EXPECT_THROW(container->Read(buffer, 4, got), KesFileIncompleteReadException);
    EXPECT_THROW(container->SeekEntry(0, KesSeekStart), KesFileCorruptFileException);
}

TEST_F(KesFileFolderReadTest, ChildLookupMovesForwardOnly) {
    KesContainerImage image(KesInstallPackageType);
    KesFolderImage& entry = image.AddEntry(1);
    entry.AddData(KesToBytes("top"));
    for (const char* name : {"A", "B", "C"})
        entry.AddChild(Key(name)).AddData(KesToBytes(std::string("data of ") + name));
    // Serialized once, so both passes and the checks after the loop use identical bytes.
    const KesBytes bytes = image.Serialize();

    for (const bool inMemory : {false, true}) {
        ASSERT_TRUE(OpenPackage(bytes));
        OpenEntry(1, inMemory);
        container->OpenEntry("B", 1, false, inMemory, true);
        EXPECT_EQ(ReadAll(), "data of B");
        EXPECT_TRUE(container->CloseEntry());
        // C lies after B, so the lookup that continues from B still finds it.
        container->OpenEntry("C", 1, false, inMemory, true);
        EXPECT_EQ(ReadAll(), "data of C");
        container->CloseEntry();
        EXPECT_EQ(ReadAll(), "top");  // back on the entry's own data
        container->CloseEntry();

        // Opening entry 1 again starts the lookup from the first child. A was passed on the way to
        // B, so it can no longer be found.
        OpenEntry(1, inMemory);
        container->OpenEntry("B", 1, false, inMemory, true);
        container->CloseEntry();
        EXPECT_THROW(container->OpenEntry("A", 1, false, inMemory, true),
                     KesFileFolderNotFoundException);
        container->Close();
    }

    ASSERT_TRUE(OpenPackage(bytes));
    OpenEntry(1);
    // The failed search for Z runs through all the children to the end, so C, which exists, is
    // then not found either.
    EXPECT_THROW(container->OpenEntry("Z", 1, false, false, true), KesFileFolderNotFoundException);
    EXPECT_THROW(container->OpenEntry("C", 1, false, false, true), KesFileFolderNotFoundException);
}

TEST_F(KesFileFolderReadTest, NestedLevelsCloseInnermostFirst) {
    KesContainerImage image(KesInstallPackageType);
    KesFolderImage& entry = image.AddEntry(1);
    entry.AddData(KesToBytes("level0"));
    KesFolderImage& child = entry.AddChild(Key("K1"));
    child.AddData(KesToBytes("level1"));
    child.AddChild(Key("K2")).AddData(KesToBytes("level2"));
    ASSERT_TRUE(OpenPackage(image.Serialize()));
    OpenEntry(1);
    // K1 is opened with inMemory true and K2 with false, so the levels mix both read paths.
    container->OpenEntry("K1", 2, false, true, true);
    container->OpenEntry("K2", 2, false, false, true);
    EXPECT_EQ(ReadAll(), "level2");
    EXPECT_TRUE(container->CloseEntry());
    EXPECT_EQ(ReadAll(), "level1");
    EXPECT_TRUE(container->CloseEntry());
    EXPECT_EQ(ReadAll(), "level0");
    // Closing the outermost level returns false, as does a close with nothing left open.
    EXPECT_FALSE(container->CloseEntry());
    EXPECT_FALSE(container->CloseEntry());  // nothing open any more

    // Close with two levels open releases both; nothing is readable after it.
    OpenEntry(1);
    container->OpenEntry("K1", 2, false, false, true);
    // Close releases every open level and the package itself, so reading gives nothing and entry 1
    // can no longer be opened.
    container->Close();
    EXPECT_EQ(ReadAll(), "");
    EXPECT_THROW(OpenEntry(1), KesFileFolderNotFoundException);
}

TEST_F(KesFileFolderReadTest, KeyEnumerationListsKeyedChildrenOnly) {
    KesContainerImage image(KesInstallPackageType);
    // The entry holds a data item, an unkeyed child, a keyed child with no data and a keyed child
    // with data.
    KesFolderImage& entry = image.AddEntry(1);
    entry.AddData(KesToBytes("data"));
    entry.AddUnkeyed().AddData(KesToBytes("unkeyed"));
    entry.AddChild(KesIndexKey(1));
    entry.AddChild(KesIndexKey(2)).AddData(KesToBytes("two"));
    ASSERT_TRUE(OpenPackage(image.Serialize()));
    OpenEntry(1);
    // Index keys are four bytes, read back as little-endian numbers.
    unsigned char key[4];
    ASSERT_TRUE(container->FirstChildKey(key, 4));
    EXPECT_EQ(KesGetLe32(key), 1u);
    ASSERT_TRUE(container->NextChildKey(key, 4));
    EXPECT_EQ(KesGetLe32(key), 2u);
    // The unkeyed child is never offered, so enumeration ends after key 2.
    EXPECT_FALSE(container->NextChildKey(key, 4));
    // Enumeration leaves the lookup where it was; an empty key takes the
    // first item that is not data, keyed or not.
    container->OpenEntry(nullptr, 0, false, false, true);
    EXPECT_EQ(ReadAll(), "unkeyed");
}

TEST_F(KesFileFolderReadTest, ItemsThatOverrunTheirFolderAreCorrupt) {
    // Entry 1 content: an item claiming 100 bytes, then a data item.
    KesContainerImage image(KesInstallPackageType);
    KesFolderImage& entry = image.AddEntry(1);
    entry.AddChild(Key("AB")).AddData(KesToBytes("x"));
    entry.AddData(KesToBytes("payload"));
    KesBytes bytes = image.Serialize();
    // The header's 28 bytes and two 4-byte slots come first, then the entry's 4-byte length and
    // 4-byte key, so the first item's word is at 44.
    const size_t firstItem = 28 + 2 * 4 + 4 + 4;
    // An item's length counts its key and what it holds: the 2 bytes of "AB", the child's 4-byte
    // data item word and the 1 data byte.
    ASSERT_EQ(KesGetLe32(&bytes[firstItem]), 2u + 4u + 1u);
    KesPutLe32(&bytes[firstItem], 100);
    ASSERT_TRUE(OpenPackage(bytes));
    // The search for entry 1's data item meets the 100-byte claim and throws instead of reading
    // past the folder.
    EXPECT_THROW(OpenEntry(1), KesFileCorruptFileException);
    // Opening the entry this way, with the last argument false, does not throw. A later key lookup
    // just finds nothing instead of reporting corruption.
    container->OpenEntry(KesIndexKey(1).data(), 4, false, false, false);
    EXPECT_THROW(container->OpenEntry("AB", 2, false, false, true),
                 KesFileFolderNotFoundException);  // the lookup just ends
    container->Close();

    // A data item that claims more than its folder holds.
    KesBytes data = image.Serialize();
    // 44 + 4 + 7 = 55: the data item's word follows the first item's word and its 7 bytes.
    const size_t dataItem = firstItem + 4 + 7;
    ASSERT_EQ(KesGetLe32(&data[dataItem]), KesItemData | 7u);
    // The claim of 8 is one byte more than the 7 bytes of "payload" that remain in the folder.
    KesPutLe32(&data[dataItem], KesItemData | 8u);
    ASSERT_TRUE(OpenPackage(data));
    EXPECT_THROW(OpenEntry(1), KesFileCorruptFileException);
}
