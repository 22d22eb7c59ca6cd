// The names archivers mean: Info-ZIP's Unicode Path field when it belongs to
// the stored name, UTF-8 stored without the flag, and names found by either
// separator; the rule a refused name breaks.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "KesZipEntryPath.h"

namespace {

constexpr uint16_t kUtf8 = 0x0800;

std::string Le(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

// An extra field block holding one Unicode Path field for storedName.
std::string UnicodePathField(const std::string& storedName, const std::string& utf8,
                             uint8_t version = 1) {
    const auto crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(storedName.data()),
                                    static_cast<uInt>(storedName.size())));
    return Le(0x7075, 2) + Le(static_cast<uint32_t>(5 + utf8.size()), 2) +
           static_cast<char>(version) + Le(crc, 4) + utf8;
}

struct Meant {
    std::string name;
    uint16_t flags;
};

Meant MeantOf(const std::string& stored, uint16_t flags, const std::string& extra = "") {
    Meant meant;
    KesZipMeantName(stored, flags, reinterpret_cast<const uint8_t*>(extra.data()), extra.size(),
                    meant.name, meant.flags);
    return meant;
}

TEST(ZipMeantName, UnicodePathFieldWhenItBelongsToTheStoredName) {
    const std::string dos = "Caf\x82 Nuit.scr";  // the DOS code page's é
    const std::string utf8 = "Caf\xc3\xa9 Nuit.scr";
    // Another field before it is passed over.
    const std::string extra =
        Le(0x5455, 2) + Le(5, 2) + std::string(5, '\1') + UnicodePathField(dos, utf8);
    Meant meant = MeantOf(dos, 0, extra);
    EXPECT_EQ(meant.name, utf8);
    EXPECT_EQ(meant.flags, kUtf8);
    std::string ansi;
    ASSERT_TRUE(KesZipAnsiName(meant.name.c_str(), meant.flags, ansi));
    EXPECT_EQ(ansi, "Caf\xe9 Nuit.scr");

    // A field of another name (the entry was renamed since), of another
    // version, or cut short, is not the entry's.
    for (const std::string& stale :
         {UnicodePathField("Old.scr", utf8), UnicodePathField(dos, utf8, 2),
          UnicodePathField(dos, utf8).substr(0, 12)}) {
        meant = MeantOf(dos, 0, stale);
        EXPECT_EQ(meant.name, dos);
        EXPECT_EQ(meant.flags, 0);
    }
}

TEST(ZipMeantName, Utf8WithoutTheFlagIsTakenAsUtf8) {
    struct Case {
        const char* stored;
        uint16_t meantFlags;
    };
    for (const Case& c : {
             Case{"Caf\xc3\xa9.scr", kUtf8},   // Info-ZIP on a UTF-8 system
             Case{"Caf\xe9.scr", 0},           // Windows-1252: not UTF-8
             Case{"plain.scr", 0},             // ASCII either way
             Case{"\xe2\x82\xac.txt", kUtf8},  // the euro sign, in the code page
             Case{"\xe4\xb8\xad.txt", 0},      // UTF-8 the code page cannot hold
         }) {
        EXPECT_EQ(MeantOf(c.stored, 0).flags, c.meantFlags) << c.stored;
        EXPECT_EQ(MeantOf(c.stored, 0).name, c.stored);
    }
}

TEST(ZipMeantName, EitherSeparatorAndAnyLetterCaseNameOneEntry) {
    EXPECT_TRUE(KesZipSameName("scenes\\s1.dat", "Scenes/S1.DAT"));
    EXPECT_TRUE(KesZipSameName("a/b/c", "A\\B\\C"));
    EXPECT_FALSE(KesZipSameName("scenes\\s1.dat", "scenes_s1.dat"));
    EXPECT_FALSE(KesZipSameName("\xe9.txt", "\xc9.txt"));  // ASCII letters only
}

TEST(ZipMeantName, ARefusedNameSaysWhichRuleItBreaks) {
    struct Case {
        const char* name;
        const char* fault;  // a part of the message; nullptr: written
    };
    for (const Case& c : {
             Case{"Saver.scr", nullptr},
             Case{"scenes\\s1.dat", nullptr},
             Case{"CON.scr", "device"},
             Case{"Nuit.", "ends in a dot or a blank"},
             Case{"a?.txt", "cannot hold"},
             Case{"../evil.txt", "climbs out"},
             Case{"/tmp/evil.txt", "absolute"},
             Case{"C:/evil.txt", "drive letter"},
             Case{"folder/", "a folder's"},
             Case{"", "is empty"},
         }) {
        const std::string fault = KesZipEntryNameFault(c.name, 0);
        if (c.fault == nullptr)
            EXPECT_EQ(fault, "") << c.name;
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
    EXPECT_NE(KesZipEntryNameFault("\xe4\xb8\xad.txt", kUtf8).find("Windows-1252"),
              std::string::npos);
}

}  // namespace
