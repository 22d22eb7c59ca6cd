#include <gtest/gtest.h>

#include "KesFltkTextWrap.h"

namespace {

struct WrapCase {
    const char* text;
    int width;  // in characters: every character is one unit wide here
    std::vector<std::string> lines;
};

TEST(KesWrapWords, BreaksAsAStaticTextControlDoes) {
    const WrapCase cases[] = {
        {"Sample Saver", 20, {"Sample Saver"}},
        {"Sample Saver\n", 20, {"Sample Saver", ""}},
        // Between words; the blanks where the line breaks go.
        {"The Very Long Product Name", 10, {"The Very", "Long", "Product", "Name"}},
        {"one  two", 4, {"one", "two"}},
        {"  indented text", 10, {"  indented", "text"}},
        {"trailing   ", 8, {"trailing"}},
        // Line feeds, "\r\n" being one.
        {"a\nb\r\nc\rd", 5, {"a", "b", "c", "d"}},
        {"", 5, {""}},
        // A word wider than the line breaks at the edge.
        {"Supercalifragilistic saver", 8, {"Supercal", "ifragili", "stic", "saver"}},
        {"x", 0, {"x"}},
        // UTF-8 characters are never split.
        {"Caf\xC3\xA9\xC3\xA9", 4, {"Caf\xC3\xA9", "\xC3\xA9"}},
    };
    // Counts characters, not bytes.
    const auto measure = [](std::string_view text) {
        int count = 0;
        for (char c : text)
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return count;
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(KesWrapWords(c.text, c.width, measure), c.lines) << c.text;
}

}  // namespace
