// Damaged and hostile packages: every one gives a clean failure and reads
// nothing outside what it holds.
#include <gtest/gtest.h>

#include <functional>

#include "KesContainerFixture.h"
#include "KesContainerWalk.h"
#include "KesFileException.h"
#include "KesString.h"

using KesHostilePackageTest = KesContainerFixture;

TEST_F(KesHostilePackageTest, TruncatedAtEveryOffset) {
    const KesBytes package = KesSamplePackage();
    // The header is 28 bytes plus six 4-byte slots, 52 in all. Any shorter cut must fail to open.
    const size_t header = 28 + 4 * 6;
    for (size_t cut = 0; cut < package.size(); ++cut) {
        const KesBytes part(package.begin(), package.begin() + static_cast<long>(cut));
        const bool opened = OpenPackage(part);
        EXPECT_EQ(opened, cut >= header) << cut;
        if (opened) {
            // Whatever the walk reads must come from the first cut bytes.
            EXPECT_LE(KesWalkContainer(*container), cut) << cut;
        }

        // The same cut behind an executable, its trailer telling the truth.
        std::string file = "MZ-stub" + KesToString(part);
        KesBytes trailer;
        // The trailer records cut as the package's length, so the appended package can be found
        // behind the stub.
        KesAppendTrailer(trailer, static_cast<uint32_t>(cut));
        KesWriteHostFile(Host("C:\\setup.exe"), file + KesToString(trailer));
        KesCompiledFile appended(new KesEmbeddedFile("C:\\setup.exe"), 0, true,
                                 KesInstallPackageType);
        EXPECT_EQ(appended.Open(false, false) != 0, cut >= header) << cut;
        // The walk runs even when the open failed, and must still read nothing beyond the cut.
        EXPECT_LE(KesWalkContainer(appended), cut) << cut;
    }
}

TEST_F(KesHostilePackageTest, BogusCountsLengthsAndOffsets) {
    // Offsets in the sample: N at 24, slot 1 at 32, entry 1 at 52 (its
    // length, then its key, then its first item at 60: a 9-byte data item
    // starting with a 4-byte string length), entry 1's second item at 73,
    // entry 4's first item at 155.
    using Check = std::function<void(KesHostilePackageTest&)>;
    // Each case writes value at offset in the sample and states whether the package still opens.
    // For example, a slot count of 38 needs a header of 28 + 4 * 38 = 180 bytes, more than the 178
    // the sample has.
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
        bool opens;
        Check check;
    } cases[] = {
        {"slot count near 2^32", 24, 0xFFFFFFFF, false, nullptr},
        {"slot count beyond the file", 24, 0x40000000, false, nullptr},
        {"slot count just beyond the file", 24, 38, false, nullptr},
        {"entry offset wrapping 32 bits", 32, 0xFFFFFFF0, true,
         [](auto& t) {
             EXPECT_THROW(t.OpenEntry(1), KesFileFolderNotFoundException);
         }},
        {"entry offset past the end", 32, 200, true,
         [](auto& t) {
             EXPECT_THROW(t.OpenEntry(1), KesFileFolderNotFoundException);
         }},
        {"entry length near 2^32", 52, 0xFFFFFFFF, true,
         [](auto& t) {
             // A length near 2^32 is reported as corruption. The shorter-than-key length in the
             // next case only makes the entry impossible to find.
             EXPECT_THROW(t.OpenEntry(1), KesFileCorruptFileException);
         }},
        {"entry length shorter than its key", 52, 2, true,
         [](auto& t) {
             EXPECT_THROW(t.OpenEntry(1), KesFileFolderNotFoundException);
         }},
        {"data item claiming 1 GiB", 60, KesItemData | 0x3FFFFFFF, true,
         [](auto& t) {
             EXPECT_THROW(t.OpenEntry(1), KesFileCorruptFileException);
         }},
        {"item before the data overruns", 155, KesItemUnkeyed | 1000, true,
         [](auto& t) {
             // Entry 4's unkeyed item, which comes before its data, claims 1000 bytes.
             EXPECT_THROW(t.OpenEntry(4), KesFileCorruptFileException);
         }},
        {"key longer than its item", 73, 2, true,
         [](auto& t) {
             t.OpenEntry(1);
             // The child item at 73 now claims 2 bytes, fewer than its 4-byte key, so key 1 is not
             // found.
             EXPECT_THROW(t.container->OpenEntry(KesIndexKey(1).data(), 4, false, false, true),
                          KesFileFolderNotFoundException);
         }},
        {"string length near 2^32", 64, 0xFFFFFFFF, true,
         [](auto& t) {
             t.OpenEntry(1);
             KesString text;
             // A string length near 2^32 makes ReadString throw instead of reading past the data.
             EXPECT_THROW(t.container->ReadString(text), KesFileIncompleteReadException);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KesBytes bytes = KesSamplePackage();
        // Keeps the 4-byte write inside the sample.
        ASSERT_LT(c.offset + 4, bytes.size());
        KesPutLe32(&bytes[c.offset], c.value);
        ASSERT_EQ(OpenPackage(bytes), c.opens);
        if (c.check)
            c.check(*this);
        if (c.opens) {
            container->Close();
            // After each case's own check, a fresh open and full walk must still stay within the
            // package's bytes.
            ASSERT_TRUE(OpenPackage(bytes));
            EXPECT_LE(KesWalkContainer(*container), bytes.size());
        }
    }
}

TEST_F(KesHostilePackageTest, SampleOffsetsAreWhereTheCasesExpectThem) {
    const KesBytes bytes = KesSamplePackage();
    // These values pin the sample's layout, so the cases above hit the fields they name.
    EXPECT_EQ(bytes.size(), 178u);
    EXPECT_EQ(KesGetLe32(&bytes[24]), 6u);
    EXPECT_EQ(KesGetLe32(&bytes[32]), 0u);
    // Entry 1's length is at 52 and its key, 1, at 56.
    EXPECT_EQ(KesGetLe32(&bytes[56]), 1u);
    EXPECT_EQ(KesGetLe32(&bytes[60]), KesItemData | 9u);
    EXPECT_EQ(KesGetLe32(&bytes[64]), 5u);
    // 19 = 4-byte key + 4-byte data item word + the 11 bytes of "first child".
    EXPECT_EQ(KesGetLe32(&bytes[73]), 19u);
    // 11 = 4-byte data item word + the 7 bytes of "unkeyed".
    EXPECT_EQ(KesGetLe32(&bytes[155]), KesItemUnkeyed | 11u);
}
