/*
 * Pins down the contract of KesString through its public operations. Every empty form reads as a
 * non-null empty text of length zero, and copies own separate buffers. Assignment, appending and
 * Format accept the string's own text as their source, and null pointer arguments act as empty
 * text. Format keeps the old text when the output would reach 1000 characters, and suffix checks
 * fold only ASCII letters. Each test builds its strings locally, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KesString.h"

namespace {

// Compares through std::string so EXPECT_EQ checks content, not pointer identity.
std::string Text(const KesString& s) {
    return static_cast<const char*>(s);
}

void ExpectEmpty(const KesString& s) {
    // An empty string must still point at a terminator rather than be null, so it can be passed on
    // as a C string.
    EXPECT_NE(static_cast<const char*>(s), nullptr);
    EXPECT_STREQ(s, "");
    EXPECT_EQ(s.GetLength(), 0u);
}

TEST(KesString, EveryEmptyFormReadsAsEmptyText) {
    KesString byDefault;
    // The cast makes this the text constructor given a null pointer, not the id constructor used
    // with unsigned arguments elsewhere.
    KesString fromNull(static_cast<const char*>(nullptr));
    KesString fromEmptyLiteral("");
    KesString emptied("abc");
    emptied.Empty();
    KesString copiedFromEmpty(fromEmptyLiteral);
    KesString assignedFromEmpty("xyz");
    assignedFromEmpty = fromEmptyLiteral;
    for (const KesString* s : {&byDefault, &fromNull, &fromEmptyLiteral, &emptied, &copiedFromEmpty,
                               &assignedFromEmpty}) {
        ExpectEmpty(*s);
    }
}

TEST(KesString, CopiesAreDeepAndIndependent) {
    KesString original("path");
    KesString copy(original);
    KesString assigned;
    assigned = original;
    // Distinct pointers show each copy has its own buffer, so the later append and Empty on
    // original cannot reach them.
    EXPECT_NE(static_cast<const char*>(copy), static_cast<const char*>(original));
    EXPECT_NE(static_cast<const char*>(assigned), static_cast<const char*>(original));
    original += "\\more";
    original.Empty();
    EXPECT_EQ(Text(copy), "path");
    EXPECT_EQ(Text(assigned), "path");
    EXPECT_EQ(copy.GetLength(), 4u);
}

TEST(KesString, AssignmentFromItselfAndFromNull) {
    KesString s("abc");
    const char* buffer = s;
    // Assigning the string's own buffer must keep that very buffer and its text rather than
    // release it before reading.
    s = buffer;
    EXPECT_EQ(static_cast<const char*>(s), buffer);
    EXPECT_EQ(Text(s), "abc");
    const KesString& same = s;
    s = same;
    EXPECT_EQ(Text(s), "abc");
    // The source overlaps the destination one character in: "abc" + 1 is "bc", which must be read
    // before the old text is replaced.
    s = static_cast<const char*>(s) + 1;  // a tail of its own buffer
    EXPECT_EQ(Text(s), "bc");
    s = static_cast<const char*>(nullptr);
    ExpectEmpty(s);
}

TEST(KesString, AssignCopiesAtMostCountCharacters) {
    struct Case {
        const char* text;
        unsigned count;
        const char* expected;
    };
    // count caps the copy but never reads past the terminator: "ab" with 5 gives "ab", and a null
    // text with 0 gives empty.
    for (const Case& c : {Case{"abcdef", 3, "abc"}, Case{"ab", 5, "ab"}, Case{"abc", 0, ""},
                          Case{nullptr, 0, ""}}) {
        KesString s("old");
        s.Assign(c.text, c.count);
        EXPECT_EQ(Text(s), c.expected) << c.count;
        EXPECT_EQ(s.GetLength(), std::strlen(c.expected));
    }
}

TEST(KesString, AdoptTakesTheBuffer) {
    char* buffer = new char[16];
    std::strcpy(buffer, "taken");
    KesString s("old");
    // Adopt uses the caller's pointer as the buffer itself, so the string now owns it and the test
    // does not delete it.
    s.Adopt(buffer);
    EXPECT_EQ(static_cast<const char*>(s), buffer);
    EXPECT_EQ(s.GetLength(), 5u);
}

TEST(KesString, AppendingIncludingToItself) {
    KesString s("ab");
    // Appending itself must read the old "ab" before growing, giving "abab" of length 4.
    s += s;
    EXPECT_EQ(Text(s), "abab");
    EXPECT_EQ(s.GetLength(), 4u);
    KesString empty;
    empty += KesString();
    ExpectEmpty(empty);
    empty += "x";
    EXPECT_EQ(Text(empty), "x");
}

TEST(KesString, FormatStoresOnlyOutputThatFitsInNineHundredNinetyNine) {
    KesString s("before");
    // 999 characters plus the terminator fit exactly; 1000 would not, so the next call leaves
    // "before" untouched.
    s.Format("%s", std::string(999, 'a').c_str());
    EXPECT_EQ(s.GetLength(), 999u);
    s = "before";
    s.Format("%s", std::string(1000, 'a').c_str());
    EXPECT_EQ(Text(s), "before");
    s.Format("%s%d", "n=", 42);
    EXPECT_EQ(Text(s), "n=42");
}

TEST(KesString, FormatMayUseItsOwnTextAsArgument) {
    KesString s("C:\\dir");
    // The argument points into the string's own buffer, so Format must finish reading it before
    // replacing the text.
    s.Format("%s\\%s", static_cast<const char*>(s), "file");
    EXPECT_EQ(Text(s), "C:\\dir\\file");
}

TEST(KesString, LeftAndRight) {
    const KesString abc("abc");
    // Counts beyond the length clamp to the whole text, and zero gives an empty string.
    EXPECT_EQ(Text(abc.Left(0)), "");
    EXPECT_EQ(Text(abc.Left(2)), "ab");
    EXPECT_EQ(Text(abc.Left(5)), "abc");
    EXPECT_EQ(Text(abc.Right(2)), "bc");
    EXPECT_EQ(Text(abc.Right(7)), "abc");
    EXPECT_EQ(abc.Right(0).GetLength(), 0u);
}

TEST(KesString, EnsureSuffixAndAppendPath) {
    struct Case {
        const char* path;
        bool appended;
        const char* withSlash;
    };
    // EnsureSuffix reports whether it appended; an empty path gains just the separator.
    for (const Case& c : {Case{"C:\\dir", true, "C:\\dir\\"}, Case{"C:\\dir\\", false, "C:\\dir\\"},
                          Case{"", true, "\\"}}) {
        KesString s(c.path);
        EXPECT_EQ(s.EnsureSuffix("\\", true), c.appended) << c.path;
        EXPECT_EQ(Text(s), c.withSlash);
    }
    for (const char* dir : {"C:\\dir", "C:\\dir\\"}) {
        KesString s(dir);
        s.AppendPath("file.txt");
        EXPECT_EQ(Text(s), "C:\\dir\\file.txt");
    }
    KesString empty;
    empty.AppendPath("file.txt");
    // AppendPath on an empty string still puts a separator first, giving "\file.txt".
    EXPECT_EQ(Text(empty), "\\file.txt");
    KesString unchanged("abc");
    // An empty suffix is always present, so nothing is appended and the result is false.
    EXPECT_FALSE(unchanged.EnsureSuffix("", true));
    EXPECT_EQ(Text(unchanged), "abc");
}

TEST(KesString, RemoveSuffix) {
    KesString s("A:\\setup\\DISK1");
    // With true the comparison is case sensitive and "Disk1" misses "DISK1"; with false it matches
    // and the five characters are cut.
    EXPECT_FALSE(s.RemoveSuffix("Disk1", true));
    EXPECT_EQ(Text(s), "A:\\setup\\DISK1");
    EXPECT_TRUE(s.RemoveSuffix("Disk1", false));
    EXPECT_EQ(Text(s), "A:\\setup\\");

    KesString whole("abc");
    EXPECT_TRUE(whole.RemoveSuffix("abc", true));
    ExpectEmpty(whole);
    KesString shorter("ab");
    // A suffix longer than the text cannot match.
    EXPECT_FALSE(shorter.RemoveSuffix("abc", false));
    KesString anything("abc");
    // An empty suffix counts as removed yet leaves the text as it was.
    EXPECT_TRUE(anything.RemoveSuffix("", true));
    EXPECT_EQ(Text(anything), "abc");
}

TEST(KesString, CaseFoldingIsAsciiOnly) {
    KesString s("file\xC9");  // E acute
    // Bytes above 0x7F compare as they are, so the lowercase byte misses the uppercase one, while
    // "LE" folds to "le" and "file" minus "le" plus that byte leaves "fi".
    EXPECT_FALSE(s.RemoveSuffix("\xE9", false));
    EXPECT_TRUE(s.RemoveSuffix("LE\xC9", false));
    EXPECT_EQ(Text(s), "fi");
}

TEST(KesString, NullArgumentsReadAsEmptyText) {
    KesString s("abc");
    // Each null argument acts as empty text: nothing is appended, no suffix is added, the empty
    // suffix counts as removed, and AppendPath adds only the separator to give "abc\".
    s += static_cast<const char*>(nullptr);
    EXPECT_FALSE(s.EnsureSuffix(nullptr, true));
    EXPECT_TRUE(s.RemoveSuffix(nullptr, false));
    s.AppendPath(nullptr);
    EXPECT_EQ(Text(s), "abc\\");
    // Adopting null leaves a valid empty string, not a null buffer.
    s.Adopt(nullptr);
    ExpectEmpty(s);
}

}  // namespace
