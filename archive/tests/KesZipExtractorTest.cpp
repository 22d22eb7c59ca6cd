#include <sys/stat.h>
#include <zlib.h>

#include <ctime>
#include <filesystem>

#include "KesKernel32.h"
#include "KesTestMachine.h"
#include "KesUnnamedFilesTesting.h"
#include "KesZipExtractor.h"
#include "KesZipInflater.h"
#include "KesZipInflaterTesting.h"
#include "KesZipTestArchive.h"

namespace fs = std::filesystem;

uint32_t CrcOf(const std::string& data) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Sets one of the test switches below for one scope, and back on after it.
template <void (*Allow)(bool)>
class ScopedChoice {
public:
    explicit ScopedChoice(bool allowed) { Allow(allowed); }
    ~ScopedChoice() { Allow(true); }
    ScopedChoice(const ScopedChoice&) = delete;
    ScopedChoice& operator=(const ScopedChoice&) = delete;
};
// Keeps direct reads to zlib, or lets them use ISA-L.
using IsalChoice = ScopedChoice<KesZipAllowIsal>;
// Writes entries as unnamed files, or under temporary names as where the
// host cannot make unnamed files.
using UnnamedChoice = ScopedChoice<KesAllowUnnamedFiles>;

class ZipExtractorTest : public KesTestMachine {
protected:
    // Writes the archive as C:\WINDOWS\TEMP\KST1.tmp and points the extractor at it.
    void UseArchive(const std::vector<KesZipTestEntry>& entries) {
        KesWriteHostFile(Host("C:\\WINDOWS\\TEMP") / "KST1.tmp", KesBuildZip(entries));
        extractor.strArchivePath = "C:\\WINDOWS\\TEMP\\KST1.tmp";
    }
    std::string Read(const char* windowsPath) { return KesReadHostFile(Host(windowsPath)); }
    std::string CurrentDirectory() {
        char buffer[MAX_PATH];
        return GetCurrentDirectoryA(MAX_PATH, buffer) ? buffer : "";
    }
    // Names in a host folder, to see that nothing else was left behind.
    std::vector<std::string> Names(const char* windowsFolder) {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(Host(windowsFolder)))
            names.push_back(item.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    KesZipExtractor extractor;
};

TEST_F(ZipExtractorTest, FindsTheEntryWithoutLetterCaseAndWritesItUnderItsStoredName) {
    UseArchive({{.name = "Other.txt", .data = "other"},
                {.name = "README.TXT", .data = "read me", .externalAttributes = 0x21},
                {.name = "readme.txt", .data = "second of the same name"}});
    ASSERT_TRUE(extractor.ExtractEntry("readme.txt", "C:\\Program Files\\Sample", false));

    EXPECT_EQ(Names("C:\\Program Files\\Sample"), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(KesReadHostFile(Host("C:\\Program Files\\Sample") / "README.TXT"), "read me");
    EXPECT_EQ(extractor.iLastResult, 0);
    EXPECT_EQ(CurrentDirectory(), "C:\\Program Files\\Sample");
    EXPECT_NE(GetFileAttributesA("README.TXT") & FILE_ATTRIBUTE_READONLY, 0u);

    struct stat status {};
    ASSERT_EQ(stat(Host("C:\\Program Files\\Sample\\README.TXT").c_str(), &status), 0);
    std::tm local{};
    localtime_r(&status.st_mtime, &local);
    EXPECT_EQ(local.tm_year + 1900, 2021);
    EXPECT_EQ(local.tm_mon + 1, 5);
    EXPECT_EQ(local.tm_mday, 14);
    EXPECT_EQ(local.tm_hour, 10);
    EXPECT_EQ(local.tm_min, 11);
    EXPECT_EQ(local.tm_sec, 14);
}

// Each call takes its own entry alone, whatever was asked for before.
TEST_F(ZipExtractorTest, EachCallTakesOnlyItsOwnEntry) {
    UseArchive({{.name = "a.txt", .data = "one"},
                {.name = "b.txt", .data = "two"},
                {.name = "c.txt", .data = "three"}});
    ASSERT_TRUE(extractor.ExtractEntry("b.txt", "C:\\Target", false));
    fs::remove(Host("C:\\Target\\b.txt"));
    ASSERT_TRUE(extractor.ExtractEntry("a.txt", "C:\\Target", false));
    EXPECT_FALSE(extractor.ExtractEntry("missing.txt", "C:\\Target", false));
    ASSERT_TRUE(extractor.ExtractEntry("c.txt", "C:\\Target", false));
    EXPECT_EQ(Names("C:\\Target"), (std::vector<std::string>{"a.txt", "c.txt"}));
}

TEST_F(ZipExtractorTest, EntriesInFoldersLandInThemOrDirectlyWhenPathsAreStripped) {
    UseArchive({{.name = "sub/deeper/file.dat", .data = "deep", .deflate = false},
                {.name = "sub\\back.dat", .data = "back"}});
    ASSERT_TRUE(extractor.ExtractEntry("SUB/DEEPER/FILE.DAT", "C:\\Target", false));
    EXPECT_EQ(Read("C:\\Target\\sub\\deeper\\file.dat"), "deep");
    ASSERT_TRUE(extractor.ExtractEntry("sub\\back.dat", "C:\\Target", false));
    EXPECT_EQ(Read("C:\\Target\\sub\\back.dat"), "back");

    ASSERT_TRUE(extractor.ExtractEntry("sub/deeper/file.dat", "C:\\Flat", true));
    EXPECT_EQ(Names("C:\\Flat"), std::vector<std::string>{"file.dat"});
}

TEST_F(ZipExtractorTest, ReplacesAnExistingFileButNeverAReadOnlyOne) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "written unnamed" : "written under a temporary name");
        const UnnamedChoice choice(unnamed);
        fs::remove_all(Host("C:\\WINDOWS"));
        UseArchive({{.name = "data.bin", .data = "new content"}});
        KesWriteHostFile(Host("C:\\WINDOWS") / "DATA.BIN", "old content that is longer");
        ASSERT_TRUE(extractor.ExtractEntry("data.bin", "C:\\WINDOWS", false));
        EXPECT_EQ(Read("C:\\WINDOWS\\data.bin"), "new content");

        ASSERT_TRUE(SetFileAttributesA("C:\\WINDOWS\\data.bin", FILE_ATTRIBUTE_READONLY));
        UseArchive({{.name = "data.bin", .data = "newer content"}});
        EXPECT_FALSE(extractor.ExtractEntry("data.bin", "C:\\WINDOWS", false));
        EXPECT_EQ(extractor.iLastResult, KesZipErrorCreate);
        EXPECT_EQ(Read("C:\\WINDOWS\\data.bin"), "new content");
        EXPECT_EQ(Names("C:\\WINDOWS"), (std::vector<std::string>{"DATA.BIN", "TEMP"}));
        ASSERT_TRUE(SetFileAttributesA("C:\\WINDOWS\\data.bin", FILE_ATTRIBUTE_NORMAL));
    }
}

// An entry left without its name does not stand under it until it lands (an
// unnamed file is not seen at all), in the folder it was written for whatever
// the current directory is then; one dropped leaves nothing, and one that
// cannot take its name leaves what was there.
TEST_F(ZipExtractorTest, AnEntryLeftUnlandedShowsOnlyWhenItLands) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "written unnamed" : "written under a temporary name");
        const UnnamedChoice choice(unnamed);
        fs::remove_all(Host("C:\\Target"));
        UseArchive({{.name = "sub/one.dat", .data = "one", .externalAttributes = 0x21},
                    {.name = "two.dat", .data = "two"},
                    {.name = "three.dat", .data = "three"}});
        KesWriteHostFile(Host("C:\\Target") / "TWO.DAT", "old two");
        fs::create_directories(Host("C:\\Target\\three.dat"));

        KesZipWrittenEntry one;
        KesZipWrittenEntry two;
        KesZipWrittenEntry three;
        ASSERT_TRUE(extractor.ExtractEntry("sub/one.dat", "C:\\Target", false, &one));
        ASSERT_TRUE(extractor.ExtractEntry("two.dat", "C:\\Target", false, &two));
        ASSERT_TRUE(extractor.ExtractEntry("three.dat", "C:\\Target", false, &three));
        EXPECT_FALSE(fs::exists(Host("C:\\Target\\sub\\one.dat")));
        EXPECT_EQ(Read("C:\\Target\\two.dat"), "old two");
        if (unnamed) {
            EXPECT_EQ(Names("C:\\Target\\sub"), std::vector<std::string>{});
        }

        ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
        EXPECT_EQ(one.Land(), KesZipOk);
        EXPECT_EQ(Read("C:\\Target\\sub\\one.dat"), "one");
        EXPECT_NE(GetFileAttributesA("C:\\Target\\sub\\one.dat") & FILE_ATTRIBUTE_READONLY, 0u);
        EXPECT_EQ(one.Land(), KesZipOk);  // nothing left to land
        EXPECT_EQ(three.Land(), KesZipErrorCreate);
        two = KesZipWrittenEntry();  // dropped
        EXPECT_EQ(Read("C:\\Target\\two.dat"), "old two");
        EXPECT_EQ(Names("C:\\Target"), (std::vector<std::string>{"TWO.DAT", "sub", "three.dat"}));
        EXPECT_EQ(Names("C:\\Target\\sub"), std::vector<std::string>{"one.dat"});
        ASSERT_TRUE(SetFileAttributesA("C:\\Target\\sub\\one.dat", FILE_ATTRIBUTE_NORMAL));
    }
}

// A killed run's entry file, half written under its temporary name, goes
// when a run writes to that folder again; a live run's (claimed) stays, and
// so does a folder of that name, which can only be the user's.
TEST_F(ZipExtractorTest, TakesAwayAbandonedTemporaryFilesOfTheFolderItWritesTo) {
    UseArchive({{.name = "Sample.scr", .data = "body"}});
    const fs::path dest = Host("C:\\Dest");
    KesWriteHostFile(dest / "~KSZ0001.TMP", "left by a killed run");
    KesWriteHostFile(dest / "~ksz0004.tmp", "left by a killed run");
    KesWriteHostFile(dest / "~KSZ0002.TMP", "being written by a live run");
    fs::create_directories(dest / "~KSZ0003.TMP");
    KesWriteHostFile(dest / "Other.TMP", "not of our kind");
    const HANDLE live = KesClaimPath("C:\\Dest\\~KSZ0002.TMP");
    ASSERT_NE(live, INVALID_HANDLE_VALUE);

    ASSERT_TRUE(extractor.ExtractEntry("Sample.scr", "C:\\Dest", false));
    EXPECT_EQ(Names("C:\\Dest"), (std::vector<std::string>{"Other.TMP", "Sample.scr",
                                                           "~KSZ0002.TMP", "~KSZ0003.TMP"}));
    CloseHandle(live);
}

TEST_F(ZipExtractorTest, MissingArchiveMissingEntryEmptyArchive) {
    extractor.strArchivePath = "C:\\WINDOWS\\TEMP\\none.tmp";
    EXPECT_FALSE(extractor.ExtractEntry("a.txt", "C:\\NotMade", false));
    EXPECT_FALSE(fs::exists(Host("C:\\NotMade")));

    // A failed entry leaves none of the folders made for it.
    UseArchive({});
    EXPECT_FALSE(extractor.ExtractEntry("a.txt", "C:\\Made\\Deeper", false));
    EXPECT_FALSE(fs::exists(Host("C:\\Made")));

    UseArchive({{.name = "b.txt", .data = "b"}});
    EXPECT_FALSE(extractor.ExtractEntry("a.txt", "C:\\Made", false));
    EXPECT_EQ(extractor.iLastResult, 0);
    EXPECT_FALSE(fs::exists(Host("C:\\Made")));
    EXPECT_EQ(CurrentDirectory(), "C:\\");
}

// The target folder is entered once; taken away between two entries, it is
// made again for the next one, and goes again when that one is not there.
TEST_F(ZipExtractorTest, MakesTheFolderAgainWhenItWasTakenAwayBetweenEntries) {
    UseArchive({{.name = "a.txt", .data = "a"},
                {.name = "sub/b.txt", .data = "b"},
                {.name = "c.txt", .data = "c"}});
    ASSERT_TRUE(extractor.ExtractEntry("a.txt", "C:\\Target\\Inner", false));
    for (const char* name : {"sub/b.txt", "c.txt"}) {
        SCOPED_TRACE(name);
        fs::remove_all(Host("C:\\Target"));
        ASSERT_TRUE(extractor.ExtractEntry(name, "C:\\Target\\Inner", false));
        EXPECT_EQ(extractor.iLastResult, 0);
    }
    EXPECT_EQ(Read("C:\\Target\\Inner\\c.txt"), "c");
    fs::remove_all(Host("C:\\Target"));
    EXPECT_FALSE(extractor.ExtractEntry("missing.txt", "C:\\Target\\Inner", false));
    EXPECT_FALSE(fs::exists(Host("C:\\Target")));
    EXPECT_EQ(CurrentDirectory(), "C:\\");
}

// Archivers that write names in UTF-8 flag them (bit 11); the setup asks for
// them by their Windows-1252 names.
TEST_F(ZipExtractorTest, FindsAUtf8NameByItsWindows1252Name) {
    UseArchive({{.name = "\xC3\x89t\xC3\xA9.scr", .data = "summer", .flags = 0x0800},
                {.name = "\xE5\x90\x8D.scr", .data = "no Windows-1252 name", .flags = 0x0800}});
    ASSERT_TRUE(extractor.ExtractEntry("\xC9t\xE9.scr", "C:\\Target", false));
    EXPECT_EQ(KesReadHostFile(Host("C:\\Target") / "\xC3\x89t\xC3\xA9.scr"), "summer");
    // Unflagged, the same bytes are Windows-1252 text and name another file.
    EXPECT_FALSE(extractor.ExtractEntry("\xC3\x89t\xC3\xA9.scr", "C:\\Target", false));
    // Without a Windows-1252 form, no name finds it.
    EXPECT_FALSE(extractor.ExtractEntry("\xE5\x90\x8D.scr", "C:\\Target", false));
    EXPECT_FALSE(extractor.ExtractEntry("?.scr", "C:\\Target", false));
    EXPECT_EQ(Names("C:\\Target"), std::vector<std::string>{"\xC3\x89t\xC3\xA9.scr"});
}

// Directory records that share one local entry (or overlap another's) would
// write far more than the archive holds: the archive is refused before any
// entry is written.
TEST_F(ZipExtractorTest, RefusesAnArchiveWhoseEntriesOverlap) {
    std::vector<KesZipTestEntry> copies = {{.name = "one.dat", .data = std::string(4096, 'o')}};
    for (int i = 1; i < 300; ++i)
        copies.push_back({.name = "copy" + std::to_string(i) + ".dat",
                          .data = std::string(4096, 'o'),
                          .localOf = 0});
    UseArchive(copies);
    EXPECT_FALSE(extractor.ExtractEntry("one.dat", "C:\\Target", false));
    EXPECT_FALSE(fs::exists(Host("C:\\Target")));

    // One record whose data is declared longer than it is runs into the next entry.
    UseArchive({{.name = "a.dat", .data = "aaaa", .deflate = false, .rawData = "aaaa"},
                {.name = "b.dat", .data = "bbbb", .deflate = false}});
    const std::string archive = KesReadHostFile(Host("C:\\WINDOWS\\TEMP") / "KST1.tmp");
    std::string stretched = archive;
    // a.dat's compressed and uncompressed sizes in its directory record: 40 bytes.
    const size_t directory = archive.find("PK\x01\x02");
    ASSERT_NE(directory, std::string::npos);
    stretched[directory + 20] = 40;
    stretched[directory + 24] = 40;
    KesWriteHostFile(Host("C:\\WINDOWS\\TEMP") / "KST1.tmp", stretched);
    EXPECT_FALSE(extractor.ExtractEntry("b.dat", "C:\\Target", false));
    EXPECT_FALSE(fs::exists(Host("C:\\Target")));
}

TEST_F(ZipExtractorTest, PassesOverAnEncryptedEntry) {
    UseArchive({{.name = "secret.dat", .data = "scrambled", .deflate = false, .flags = 1}});
    EXPECT_TRUE(extractor.ExtractEntry("secret.dat", "C:\\Target", false));
    EXPECT_EQ(extractor.iLastResult, 0);
    EXPECT_TRUE(Names("C:\\Target").empty());
}

// Every damaged or hostile entry fails with its status, leaves the good file
// of that name as it was, and leaves nothing else behind: read directly, and
// when it was expected after another one and so decoded ahead.
TEST_F(ZipExtractorTest, HostileEntriesFailAndKeepWhatWasThere) {
    const std::string big(300 * 1024, 'x');
    struct Case {
        const char* what;
        KesZipTestEntry entry;
        int32_t status;
    };
    const std::vector<Case> cases = {
        {"wrong checksum", {.name = "keep.dat", .data = big, .crc = 0x12345678}, KesZipErrorCrc},
        {"stored, wrong checksum",
         {.name = "keep.dat", .data = "abc", .deflate = false, .crc = 1},
         KesZipErrorCrc},
        {"data shorter than declared",
         {.name = "keep.dat", .data = "abc", .declaredSize = 10},
         KesZipErrorSize},
        {"damaged deflate data",
         {.name = "keep.dat", .data = "abc", .rawData = std::string("\xff\xff\xff\xff", 4)},
         KesZipErrorData},
        {"unsupported method", {.name = "keep.dat", .data = "abc", .method = 12}, KesZipErrorData},
        // The first part alone, with its checksum, must not pass for the entry.
        {"data going on past the declared size",
         {.name = "keep.dat", .data = big, .crc = CrcOf(big.substr(0, 1000)), .declaredSize = 1000},
         KesZipErrorData},
        {"stored bytes left after the end of the stream",
         {.name = "keep.dat", .data = "abc", .rawData = KesZipDeflate("abc") + "tail"},
         KesZipErrorData},
        {"stored, sizes that differ",
         {.name = "keep.dat", .data = "abc", .deflate = false, .rawData = "abcd"},
         KesZipErrorData},
        {"a local header that disagrees with the directory",
         {.name = "keep.dat", .data = "abc", .localCrc = 1},
         KesZipErrorData},
    };
    // Read directly, an entry is decoded by ISA-L where it is installed, else by zlib.
    for (const bool isal : {false, true}) {
        const IsalChoice choice(isal);
        // A failed entry leaves nothing, whether it was written unnamed or not.
        for (const bool unnamed : {true, false}) {
            const UnnamedChoice writing(unnamed);
            for (const bool ahead : {false, true}) {
                for (const auto& c : cases) {
                    SCOPED_TRACE(std::string(c.what) + (ahead ? ", decoded ahead" : "") +
                                 (KesZipInflater::UsesIsal() ? ", by ISA-L" : ", by zlib") +
                                 (unnamed ? ", unnamed" : ", temporary name"));
                    KesWriteHostFile(Host("C:\\Target") / "keep.dat", "good");
                    UseArchive({{.name = "before.dat", .data = "before"}, c.entry});
                    if (ahead) {
                        extractor.ExpectEntries({"before.dat", "keep.dat"});
                        ASSERT_TRUE(extractor.ExtractEntry("before.dat", "C:\\Before", false));
                    }
                    EXPECT_FALSE(extractor.ExtractEntry("keep.dat", "C:\\Target", false));
                    EXPECT_EQ(extractor.iLastResult, c.status);
                    EXPECT_EQ(Read("C:\\Target\\keep.dat"), "good");
                    EXPECT_EQ(Names("C:\\Target"), std::vector<std::string>{"keep.dat"});
                }
            }
        }
    }
}

// Entries of every kind and size come out whole when taken in the order
// announced, and when the order announced is left halfway.
TEST_F(ZipExtractorTest, EntriesComeOutWholeInTheOrderExpectedOrNot) {
    std::vector<KesZipTestEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({.name = "e" + std::to_string(i) + ".dat",
                           .data = std::string(i * 100, char('a' + i % 26)),
                           .deflate = i % 3 != 0});
    entries.push_back(
        {.name = "large.dat", .data = std::string(1024 * 1024 + 1, 'L')});  // past the limit ahead
    entries.push_back({.name = "exact.dat", .data = std::string(1024 * 1024, 'E')});  // at it
    entries.push_back({.name = "again.dat", .data = std::string(1024 * 1024, 'A')});
    entries.push_back({.name = "secret.dat", .data = "scrambled", .deflate = false, .flags = 1});
    // A local extra field longer than the directory lets one guess.
    entries.push_back({.name = "extra.dat",
                       .data = std::string(5000, 'X'),
                       .localExtra = "\xfe\xca\xf8\x07" + std::string(2040, '\0')});
    entries.push_back({.name = "folder/", .data = ""});
    UseArchive(entries);
    std::vector<std::string> order;
    for (size_t k = 0; k < entries.size(); ++k)
        order.push_back(entries[(k * 7) % entries.size()].name);
    for (const bool leftHalfway : {false, true}) {
        // Left halfway, the rest is read directly: by zlib here.
        const IsalChoice choice(!leftHalfway);
        std::vector<std::string> announced = order;
        if (leftHalfway)
            std::swap(announced[20], announced[30]);
        extractor.ExpectEntries(announced);
        const std::string folder = leftHalfway ? "C:\\Second" : "C:\\First";
        for (const std::string& name : order) {
            SCOPED_TRACE(name + (leftHalfway ? ", order left" : ""));
            // Asked for as a file, a folder entry is refused.
            if (name == "folder/") {
                EXPECT_FALSE(extractor.ExtractEntry(name.c_str(), folder.c_str(), false));
                EXPECT_EQ(extractor.iLastResult, KesZipErrorUnsafeName);
                continue;
            }
            ASSERT_TRUE(extractor.ExtractEntry(name.c_str(), folder.c_str(), false));
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const auto& e) { return e.name == name; });
            if (name == "secret.dat")
                continue;
            EXPECT_EQ(Read((folder + "\\" + name).c_str()), entry->data);
        }
    }
}

// An entry decoded ahead is dropped when the archive is put back with other
// content of the same size and time before that entry is asked for.
TEST_F(ZipExtractorTest, AnEntryDecodedAheadIsDroppedWhenTheArchiveIsReplaced) {
    UseArchive({{.name = "a.txt", .data = "one"}, {.name = "b.txt", .data = "bee"}});
    extractor.ExpectEntries({"a.txt", "b.txt"});
    ASSERT_TRUE(extractor.ExtractEntry("a.txt", "C:\\Target", false));
    const fs::path archive = Host("C:\\WINDOWS\\TEMP") / "KST1.tmp";
    const fs::path replacement = Host("C:\\WINDOWS\\TEMP") / "new.tmp";
    KesWriteHostFile(replacement, KesBuildZip({{.name = "a.txt", .data = "one"},
                                               {.name = "b.txt", .data = "BEE"}}));
    ASSERT_EQ(fs::file_size(replacement), fs::file_size(archive));
    fs::last_write_time(replacement, fs::last_write_time(archive));
    fs::rename(replacement, archive);

    ASSERT_TRUE(extractor.ExtractEntry("b.txt", "C:\\Target", false));
    EXPECT_EQ(Read("C:\\Target\\b.txt"), "BEE");
}

TEST_F(ZipExtractorTest, RefusesNamesThatLeaveTheTargetOrThatWindowsCannotHold) {
    for (const char* name :
         {"../evil.txt", "..\\evil.txt", "/evil.txt", "\\evil.txt", "C:evil.txt", "C:\\evil.txt",
          "sub/../../evil.txt", "sub/ .. /evil.txt", "a:b.txt", "what?.txt",
          // devices, with or without an extension, in any folder of the path
          "CON", "con.txt", "Prn.log", "aux .txt", "sub/NUL/file.dat", "COM1", "lpt9.dat.txt",
          // names Windows would cut short
          "file.dat.", "file.dat ", "sub./file.dat", "sub /file.dat"}) {
        SCOPED_TRACE(name);
        UseArchive({{.name = name, .data = "evil"}});
        EXPECT_FALSE(extractor.ExtractEntry(name, "C:\\Target\\Inner", false));
        EXPECT_EQ(extractor.iLastResult, KesZipErrorUnsafeName);
    }
    // Nothing of them stays, not even the folder made for them.
    EXPECT_FALSE(fs::exists(Host("C:\\Target")));
    // Names that only look like them are ordinary names.
    for (const char* name :
         {"COM10.dat", "LPT0.dat", "console.txt", "nul_file.txt", ".profile", "sub.d/a.b.c"}) {
        SCOPED_TRACE(name);
        UseArchive({{.name = name, .data = "fine"}});
        EXPECT_TRUE(extractor.ExtractEntry(name, "C:\\Fine", false));
    }
    EXPECT_FALSE(fs::exists(Host("C:\\Target")));
    EXPECT_FALSE(fs::exists(Host("C:\\evil.txt")));
}

TEST_F(ZipExtractorTest, APlantedLinkIsReplacedNotWrittenThrough) {
    const fs::path outside = root / "outside.txt";
    KesWriteHostFile(outside, "outside");
    fs::create_directories(Host("C:\\Target"));
    fs::create_symlink(outside, Host("C:\\Target") / "link.txt");
    UseArchive({{.name = "link.txt", .data = "inside"}});
    ASSERT_TRUE(extractor.ExtractEntry("link.txt", "C:\\Target", false));
    EXPECT_FALSE(fs::is_symlink(Host("C:\\Target\\link.txt")));
    EXPECT_EQ(Read("C:\\Target\\link.txt"), "inside");
    EXPECT_EQ(KesReadHostFile(outside), "outside");
}

TEST_F(ZipExtractorTest, NeverWritesThroughAPlantedFolderLink) {
    const fs::path elsewhere = root / "elsewhere";
    KesWriteHostFile(elsewhere / "keep.txt", "outside");
    fs::create_directories(Host("C:\\Target\\real"));
    fs::create_directory_symlink(elsewhere, Host("C:\\Target\\sub"));
    fs::create_directory_symlink(elsewhere, Host("C:\\Target\\real\\inner"));
    for (const char* name : {"sub/keep.txt", "SUB/new.txt", "sub/deeper/new.txt", "sub/deeper/",
                             "real/inner/new.txt"}) {
        SCOPED_TRACE(name);
        UseArchive({{.name = name, .data = "inside"}});
        EXPECT_FALSE(extractor.ExtractEntry(name, "C:\\Target", false));
        EXPECT_EQ(extractor.iLastResult, KesZipErrorUnsafeName);
    }
    std::vector<std::string> outside;
    for (const auto& item : fs::recursive_directory_iterator(elsewhere))
        outside.push_back(item.path().filename());
    EXPECT_EQ(outside, std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(KesReadHostFile(elsewhere / "keep.txt"), "outside");
    EXPECT_EQ(Names("C:\\Target"), (std::vector<std::string>{"real", "sub"}));
    EXPECT_EQ(Names("C:\\Target\\real"), std::vector<std::string>{"inner"});
    EXPECT_TRUE(fs::is_symlink(Host("C:\\Target\\sub")));
}

TEST_F(ZipExtractorTest, SeesAnArchiveRewrittenAtTheSamePath) {
    UseArchive({{.name = "a.txt", .data = "first"}, {.name = "b.txt", .data = "b"}});
    ASSERT_TRUE(extractor.ExtractEntry("a.txt", "C:\\Target", false));
    UseArchive({{.name = "b.txt", .data = "b"}, {.name = "a.txt", .data = "second"}});
    ASSERT_TRUE(extractor.ExtractEntry("a.txt", "C:\\Target", false));
    EXPECT_EQ(Read("C:\\Target\\a.txt"), "second");
}

// A caller that holds the archive as it is spares the look before each entry:
// what was listed is what is extracted, from the archive opened then.
TEST_F(ZipExtractorTest, AHeldArchiveIsLookedAtWhenListedOnly) {
    extractor.bArchiveHeld = true;
    UseArchive({{.name = "a.txt", .data = "first"}, {.name = "b.txt", .data = "b"}});
    ASSERT_TRUE(extractor.ExtractEntry("b.txt", "C:\\Target", false));
    const fs::path archive = Host("C:\\WINDOWS\\TEMP") / "KST1.tmp";
    fs::rename(archive, Host("C:\\WINDOWS\\TEMP") / "KST2.tmp");
    KesWriteHostFile(archive, KesBuildZip({{.name = "a.txt", .data = "second"}}));
    ASSERT_TRUE(extractor.ExtractEntry("a.txt", "C:\\Target", false));
    EXPECT_EQ(Read("C:\\Target\\a.txt"), "first");

    // Another archive is listed anew.
    KesWriteHostFile(Host("C:\\WINDOWS\\TEMP") / "KST3.tmp",
                     KesBuildZip({{.name = "a.txt", .data = "third"}}));
    extractor.strArchivePath = "C:\\WINDOWS\\TEMP\\KST3.tmp";
    ASSERT_TRUE(extractor.ExtractEntry("a.txt", "C:\\Target", false));
    EXPECT_EQ(Read("C:\\Target\\a.txt"), "third");
}

// The archive is kept open between entries; a file put in its place under the
// same size and last-write time must still be seen.
TEST_F(ZipExtractorTest, SeesAnArchiveReplacedWithTheSameSizeAndTime) {
    UseArchive({{.name = "a.txt", .data = "one"}});
    ASSERT_TRUE(extractor.ExtractEntry("a.txt", "C:\\Target", false));
    const fs::path archive = Host("C:\\WINDOWS\\TEMP") / "KST1.tmp";
    const fs::path replacement = Host("C:\\WINDOWS\\TEMP") / "new.tmp";
    KesWriteHostFile(replacement, KesBuildZip({{.name = "a.txt", .data = "two"}}));
    ASSERT_EQ(fs::file_size(replacement), fs::file_size(archive));
    fs::last_write_time(replacement, fs::last_write_time(archive));
    fs::rename(replacement, archive);

    ASSERT_TRUE(extractor.ExtractEntry("a.txt", "C:\\Target", false));
    EXPECT_EQ(Read("C:\\Target\\a.txt"), "two");
}
