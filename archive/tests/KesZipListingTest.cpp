/*
 * Tests the archive listing that ListArchive builds: the fields of each directory record, the
 * record that ends the list, marks, refusal of damaged directories, name lookup that ignores ASCII
 * case, extraction of marked entries, and verification that writes nothing. Each test builds an
 * archive with KesBuildZip, writes it into the test machine's host folder and lists it by its
 * guest path. Results come from the listing's entries and marks arrays, which share one index.
 * Each test ends with FreeListing once it has finished using the listing.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <zlib.h>

#include "KesKernel32.h"
#include "KesTestMachine.h"
#include "KesZipExtractor.h"
#include "KesZipListing.h"
#include "KesZipTestArchive.h"

// Write always stores its archive as TEMP\list.zip, so each call replaces the last archive, and it
// returns the guest path that ListArchive and the extraction calls take.
class ZipListingTest : public KesTestMachine {
protected:
    const char* Write(const std::vector<KesZipTestEntry>& entries,
                      const std::string& comment = "") {
        KesWriteHostFile(Host("C:\\WINDOWS\\TEMP") / "list.zip", KesBuildZip(entries, comment));
        return "C:\\WINDOWS\\TEMP\\list.zip";
    }
};

TEST_F(ZipListingTest, RecordsCarryTheDirectoryFieldsAndATerminator) {
    const char* path = Write({{.name = "Dir/",
                               .data = "",
                               .deflate = false,
                               .externalAttributes = 0x10,
                               .dosDateTime = 0x20A1685F},  // 1996-05-01 13:02, seconds field 31
                              {.name = "file.txt",
                               .data = "hello hello hello",
                               .flags = 2,
                               .externalAttributes = 0x27,
                               .comment = "a comment"},
                              {.name = "locked.bin", .data = "x", .deflate = false, .flags = 1}},
                             "archive comment");
    // Both outputs start at -1, so the checks below show that ListArchive wrote them.
    int32_t count = -1;
    int32_t status = -1;
    KesZipListing* listing = ListArchive(path, &count, &status);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(status, 0);

    const KesZipEntry& dir = listing->entries[0];
    EXPECT_STREQ(dir.name, "Dir/");
    // Flags read -1 when set and 0 when clear; attribute 0x10 is the DOS folder bit.
    EXPECT_EQ(dir.directory, -1);
    EXPECT_EQ(dir.level, 0);
    EXPECT_EQ(dir.year, 1996);
    EXPECT_EQ(dir.month, 5);
    EXPECT_EQ(dir.day, 1);
    EXPECT_EQ(dir.hour, 13);
    EXPECT_EQ(dir.minute, 2);
    EXPECT_EQ(dir.second, 62);  // as stored; an impossible time is not set on the file

    const KesZipEntry& file = listing->entries[1];
    EXPECT_STREQ(file.comment, "a comment");
    EXPECT_EQ(file.size, 17);
    EXPECT_EQ(file.level, 2);  // maximum
    // The listing holds the bitwise complement of the standard CRC-32, so the expectation inverts
    // zlib's value.
    EXPECT_EQ(file.checksum, ~static_cast<uint32_t>(crc32(
                                 0, reinterpret_cast<const Bytef*>("hello hello hello"), 17)));
    EXPECT_EQ(file.position, 4 + 26 + 4);  // after the first local header and its name
    // External attributes 0x27 set the DOS read-only, hidden, system and archive bits, so all four
    // flags read -1.
    EXPECT_EQ(file.readOnly, -1);
    EXPECT_EQ(file.hidden, -1);
    EXPECT_EQ(file.system, -1);
    EXPECT_EQ(file.archive, -1);
    EXPECT_EQ(file.directory, 0);
    // A plain file starts marked; entries[2] sets general-purpose bit 0 (flags = 1), reads as
    // encrypted and starts unmarked.
    EXPECT_EQ(listing->marks[1], 1);

    EXPECT_EQ(listing->entries[2].encrypted, -1);
    EXPECT_EQ(listing->marks[2], 0);

    // The record at index count (3 here) ends the list: size -1, the archive's path as its name
    // and the archive comment as its comment.
    const KesZipEntry& end = listing->entries[3];
    EXPECT_EQ(end.size, -1);
    EXPECT_STREQ(end.name, path);
    EXPECT_STREQ(end.comment, "archive comment");

    KesZipExtractor::SetAllMarks(listing, true);
    EXPECT_EQ(listing->marks[2], 1);
    KesZipExtractor::SetAllMarks(listing, false);
    // Clearing all marks leaves none of the three set, the encrypted one included.
    EXPECT_EQ(listing->marks[0] | listing->marks[1] | listing->marks[2], 0);
    FreeListing(listing);
}

TEST_F(ZipListingTest, DamagedDirectoriesAreNotListed) {
    std::string good =
        KesBuildZip({{.name = "a.txt", .data = "a"}, {.name = "b.txt", .data = "b"}});
    // These find the first central directory record and the end record; the cases patch bytes at
    // fixed offsets from them.
    const size_t directory = good.find("PK\x01\x02");
    const size_t end = good.find("PK\x05\x06");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // replace with a count of with.size() overwrites bytes in place, so every patched archive
    // keeps the good one's length.
    auto patched = [&](size_t at, const std::string& with) {
        return std::string(good).replace(at, with.size(), with);
    };
    // In the end record, offsets 8, 12 and 16 hold the entry counts, the directory's size and its
    // offset; the cut case keeps only the first 20 bytes of the directory, so the end record's
    // size and offset no longer match.
    const std::vector<Case> cases = {
        {"not an archive", "just text"},
        {"second record's signature broken", patched(good.find("PK\x01\x02", directory + 4), "XX")},
        {"more entries than recorded", patched(end + 8, std::string("\x09\x00\x09\x00", 4))},
        {"directory offset beyond the file", patched(end + 16, std::string("\xff\xff\xff\x0f", 4))},
        {"directory size beyond the file", patched(end + 12, std::string("\xff\xff\xff\x0f", 4))},
        {"cut in the directory", good.substr(0, directory + 20) + good.substr(end)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KesWriteHostFile(Host("C:\\bad.zip"), c.bytes);
        int32_t status = 0;
        // A null count pointer is passed, so the count output can be left out.
        KesZipListing* listing = ListArchive("C:\\bad.zip", nullptr, &status);
        EXPECT_EQ(listing, nullptr);
        EXPECT_LT(status, 0);
        FreeListing(listing);
    }
}

// Among many entries, the name index gives what a scan in directory order gives.
TEST_F(ZipListingTest, FindsTheFirstOfNamesThatDifferOnlyInCase) {
    std::vector<KesZipTestEntry> entries;
    // Names run from File0 to File499, and every seventh (0, 7, ..., 497) is followed by an
    // upper-case twin, 573 entries with the last one, so the lookup must return the earlier,
    // mixed-case entry.
    for (int i = 0; i < 500; ++i) {
        const std::string name = "dir/File" + std::to_string(i) + ".dat";
        entries.push_back({.name = name, .data = name, .deflate = false});
        if (i % 7 == 0)
            entries.push_back(
                {.name = "DIR/FILE" + std::to_string(i) + ".DAT", .data = "", .deflate = false});
    }
    // A name with bytes above 0x7F: "\xc9T\xe9.TXT" matches it because only the ASCII letters
    // differ, while "\xe9t\xe9.txt" does not, because \xc9 and \xe9 are not folded.
    entries.push_back({.name = "\xc9t\xe9.txt", .data = "", .deflate = false});
    KesZipListing* listing = ListArchive(Write(entries), nullptr, nullptr);
    ASSERT_NE(listing, nullptr);
    const int32_t count = KesZipListingCount(listing);
    for (const char* name : {"dir/file0.dat", "DIR/FILE7.DAT", "Dir/File499.Dat", "dir/file500.dat",
                             "\xc9T\xe9.TXT", "\xe9t\xe9.txt", ""}) {
        int32_t expected = -1;
        // The reference scan upper-cases ASCII letters only and stops at the first match in
        // directory order; a name with no match, such as file500 or the empty name, keeps -1.
        for (int32_t i = 0; i < count && expected < 0; ++i) {
            std::string a = listing->entries[i].name;
            std::string b = name;
            for (std::string* text : {&a, &b})
                for (char& c : *text)
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
            if (a == b)
                expected = i;
        }
        EXPECT_EQ(KesZipFindEntry(listing, name), expected) << name;
    }
    FreeListing(listing);
}

// Marks set anywhere among many entries, at the edges of the blocks they are
// tested in too, take exactly those entries out.
TEST_F(ZipListingTest, ExtractsExactlyTheMarkedEntriesAmongMany) {
    std::vector<KesZipTestEntry> entries;
    for (int i = 0; i < 200; ++i)
        entries.push_back({.name = "e" + std::to_string(i) + ".dat",
                           .data = std::to_string(i),
                           .deflate = false});
    KesZipListing* listing = ListArchive(Write(entries), nullptr, nullptr);
    ASSERT_NE(listing, nullptr);
    KesZipExtractor::SetAllMarks(listing, false);
    // Every entry is cleared first, so only these five indices are set for ExtractMarked.
    const std::vector<int> marked = {0, 64, 128, 130, 199};  // 64 and 128 end a block of 64
    for (int i : marked)
        listing->marks[i] = 1;
    // Extraction writes into the current directory, so a fresh folder is made current and holds
    // nothing but its output.
    ASSERT_TRUE(CreateDirectoryA("C:\\marked", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\marked"));
    EXPECT_EQ(ExtractMarked(listing, false), KesZipOk);
    FreeListing(listing);
    // Each marked entry's file must exist and hold its index as text, and no other entry's file
    // may exist.
    for (int i = 0; i < 200; ++i) {
        const bool wanted = std::find(marked.begin(), marked.end(), i) != marked.end();
        const std::filesystem::path file = Host("C:\\marked") / ("e" + std::to_string(i) + ".dat");
        EXPECT_EQ(std::filesystem::exists(file), wanted) << i;
        if (wanted) {
            EXPECT_EQ(KesReadHostFile(file), std::to_string(i));
        }
    }
}

// Verifying an entry reads it as its extraction would and writes nothing: each
// kind of fault gives the status the extraction gives it. A sink is handed the
// data as the extraction would write it, and one that fails stops the read.
TEST_F(ZipListingTest, VerifyingAnEntryGivesTheExtractionsStatusAndWritesNothing) {
    const std::string body = "screensaver body, screensaver body, screensaver body";
    // The body is 52 bytes: Short.scr declares 80 and Long.scr declares 10, and Crc.scr stores a
    // CRC that does not match it.
    const char* path =
        Write({{.name = "Sound.scr", .data = body},
               {.name = "Stored.dat", .data = body, .deflate = false},
               {.name = "Crc.scr", .data = body, .crc = 0x12345678},
               {.name = "Short.scr", .data = body, .declaredSize = 80},
               {.name = "Long.scr", .data = body, .declaredSize = 10},
               {.name = "../Climb.scr", .data = body},
               {.name = "Dir/", .data = "", .deflate = false, .externalAttributes = 0x10},
               {.name = "Secret.scr", .data = body, .deflate = false, .flags = 1}});
    const struct {
        const char* name;
        int32_t status;
        std::string handed;  // to a sink, when the status is KesZipOk
    } expected[] = {
        {"Sound.scr", KesZipOk, body},
        {"Stored.dat", KesZipOk, body},
        {"Crc.scr", KesZipErrorCrc, ""},
        {"Short.scr", KesZipErrorSize, ""},
        {"Long.scr", KesZipErrorData, ""},
        {"../Climb.scr", KesZipErrorUnsafeName, ""},
        {"Dir/", KesZipOk, ""},
        {"Secret.scr", KesZipOk, ""},  // passed over, as the extraction passes it
    };
    KesZipListing* listing = ListArchive(path, nullptr, nullptr);
    ASSERT_NE(listing, nullptr);
    ASSERT_EQ(KesZipListingCount(listing), 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_STREQ(listing->entries[i].name, expected[i].name);
        // Each entry is verified twice, without a sink and with one that collects the bytes, and
        // both runs must give the same status.
        EXPECT_EQ(KesZipVerifyEntry(listing, i), expected[i].status) << expected[i].name;
        std::string handed;
        const int32_t status = KesZipVerifyEntry(listing, i, [&](const uint8_t* data, size_t size) {
            handed.append(reinterpret_cast<const char*>(data), size);
            return true;
        });
        EXPECT_EQ(status, expected[i].status) << expected[i].name;
        if (status == KesZipOk) {
            EXPECT_EQ(handed, expected[i].handed) << expected[i].name;
        }
    }
    // Method 8 is deflate and 0 is stored, as the ZIP format numbers them.
    EXPECT_EQ(KesZipFactsOf(listing, 0).method, 8);
    EXPECT_EQ(KesZipFactsOf(listing, 1).method, 0);
    // A sink that returns false stops the read and turns the status into KesZipErrorWrite.
    EXPECT_EQ(KesZipVerifyEntry(listing, 0, [](const uint8_t*, size_t) { return false; }),
              KesZipErrorWrite);
    // Index 8 is the record that ends the list, not an entry, so verifying it gives
    // KesZipErrorArchive.
    EXPECT_EQ(KesZipVerifyEntry(listing, 8), KesZipErrorArchive);
    FreeListing(listing);
    // Once the listing is freed, TEMP must hold only the archive, so verification left no file
    // behind.
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(Host("C:\\WINDOWS\\TEMP")))
        left.push_back(item.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"list.zip"});
}
