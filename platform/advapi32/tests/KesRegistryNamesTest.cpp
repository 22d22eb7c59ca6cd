// Names match regardless of case under Windows-1252 rules, accented letters
// included, in keys and in values alike.
#include <cstring>

#include "KesRegistryNames.h"
#include "KesRegistryTestSupport.h"

namespace {

using kes::registry::SameName;
using namespace std::string_literals;

TEST(RegistryNames, FoldCaseUnderWindows1252) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Each case pairs two names with whether they fold together. The last two cases show that a
    // single differing letter, or one name being a prefix of the other, keeps them apart.
    const Case cases[] = {
        {"M\xFCller", "M\xDCLLER", true},                // u/U diaeresis
        {"\xE9t\xE9", "\xC9T\xC9", true},                // e acute
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},  // s caron, oe, z caron, y diaeresis
        {"\xF7", "\xD7", false},  // division and multiplication signs are not letters
        {"stra\xDF"
         "e",
         "STRASSE", false},       // sharp s has no one-letter capital
        {"\xB5", "\xCC", false},  // micro sign
        {"Software", "SOFTWARE", true},
        {"abc", "abd", false},
        {"ab", "abc", false},
    };
    // On failure, both names are streamed so the bad pair can be seen.
    for (const Case& c : cases)
        EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
    // 'B' is 0x42 and 'a' is 0x61, so a raw byte compare would give a positive result. A negative
    // result shows case is ignored.
    EXPECT_LT(kes::registry::CompareNames("a", "B"), 0);
    // 'Z' is 0x5A. A positive result shows that byte 0xE0 is weighed as unsigned; as a signed char
    // it would be -32 and sort first.
    EXPECT_GT(kes::registry::CompareNames("\xE0", "Z"), 0);
    // A shared start, then letters that differ only in case, or do not.
    EXPECT_EQ(kes::registry::CompareNames("File1a", "File1A"), 0);
    EXPECT_LT(kes::registry::CompareNames("File1a", "File1B"), 0);
    // The 6-byte and 7-byte names agree after folding up to the end of the shorter one. The
    // shorter name therefore sorts first.
    EXPECT_LT(kes::registry::CompareNames("File1\xE0", "File1\xC0\x41"), 0);
}

TEST(RegistryNames, SplitKeyPath) {
    std::vector<std::string> parts;
    // An empty path succeeds with no parts.
    EXPECT_TRUE(kes::registry::SplitKeyPath("", parts));
    EXPECT_TRUE(parts.empty());
    // A single trailing separator is dropped, and spaces stay inside a name, so three parts come
    // back.
    EXPECT_TRUE(kes::registry::SplitKeyPath("A\\B c\\D\\", parts));
    EXPECT_EQ(parts, (std::vector<std::string>{"A", "B c", "D"}));
    // Each bad path has an empty name somewhere other than after one final separator.
    for (const char* bad : {"\\A", "A\\\\B", "\\", "A\\\\"})
        EXPECT_FALSE(kes::registry::SplitKeyPath(bad, parts)) << bad;
}

class RegistryCase : public KesTestMachine {};

TEST_F(RegistryCase, KeysAndValuesMatchAccentedLettersOfEitherCase) {
    ASSERT_EQ(WriteMachineText("SOFTWARE\\M\xFCller \x9A",
                               "Gr\xF6\xDF"
                               "e",
                               "first"),
              ERROR_SUCCESS);

    ScopedKey key;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\M\xDCLLER \x8A", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key.key, &disposition),
              ERROR_SUCCESS);
    // The create finds the key written under the other spelling instead of making a second one.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    const char second[] = "second";
    // sizeof second is 7, so the terminating null is stored. This is why the read below expects
    // "second\0".
    ASSERT_EQ(RegSetValueExA(key.key,
                             "GR\xD6\xDF"
                             "E",
                             0, REG_SZ, reinterpret_cast<const BYTE*>(second), sizeof second),
              ERROR_SUCCESS);

    EXPECT_EQ(ReadMachineValue("SOFTWARE\\m\xFCller \x9A",
                               "gr\xF6\xDF"
                               "e"),
              (StoredValue{REG_SZ, "second\0"s}));
    // Sharp s does not fold to "SS", since names match letter for letter.
    EXPECT_FALSE(ReadMachineValue("SOFTWARE\\m\xFCller \x9A", "GROESSE").has_value());

    // One key and one value, spelt as first written.
    char name[64];
    DWORD size = sizeof name;
    ScopedKey software;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software.key),
              ERROR_SUCCESS);
    std::vector<std::string> subkeys;
    // size is reset before every call because the enumeration overwrites it with the name's
    // length. The loop stops at the first result other than success.
    for (DWORD i = 0; size = sizeof name, RegEnumKeyExA(software.key, i, name, &size, nullptr,
                                                        nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i)
        subkeys.emplace_back(name);
    // Only one key comes back for the two spellings, and it keeps the spelling used when it was
    // first created.
    EXPECT_EQ(subkeys, (std::vector<std::string>{"Microsoft", "M\xFCller \x9A"}));
    size = sizeof name;
    ASSERT_EQ(RegEnumValueA(key.key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name,
                 "Gr\xF6\xDF"
                 "e");
    size = sizeof name;
    // Index 1 is past the end, so setting the value under the upper-case spelling replaced its
    // data without adding a second value.
    EXPECT_EQ(RegEnumValueA(key.key, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

}  // namespace
