/*
 * Checks that KesTextKeyStroke turns a terminal key, given as a plain character or a curses
 * function key, into a keystroke that KesDescribeKeyStroke names as a keyboard would, and that
 * characters beyond ASCII become Windows-1252 bytes or are refused.
 */
#include <gtest/gtest.h>

#include "KesTextKeys.h"

// Set before curses.h so that the header declares its wide-character interface along with the KEY_
// codes.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

TEST(TextKeys, TerminalKeysBecomeTheStrokesOfAKeyboard) {
    const struct {
        unsigned key;
        bool functionKey;
        const char* stroke;
    } cases[] = {
        {'\t', false, "Tab"},       {KEY_BTAB, true, "shift+Tab"},
        {'\r', false, "Return"},    {KEY_ENTER, true, "Return"},
        {0x1B, false, "Escape"},    {' ', false, "space"},
        {0x7F, false, "BackSpace"}, {KEY_BACKSPACE, true, "BackSpace"},
        {KEY_DC, true, "Delete"},   {KEY_LEFT, true, "Left"},
        {KEY_HOME, true, "Home"},   {'y', false, "y"},
        {'N', false, "N"},          {'\\', false, "\\"},
    };
    for (const auto& c : cases) {
        KesKeyStroke stroke;
        ASSERT_TRUE(KesTextKeyStroke(c.key, c.functionKey, stroke)) << c.stroke;
        EXPECT_EQ(KesDescribeKeyStroke(stroke), c.stroke);
    }
}

TEST(TextKeys, CharactersBeyondAsciiAreTypedInWindows1252) {
    KesKeyStroke stroke;
    ASSERT_TRUE(KesTextKeyStroke(0xE9, false, stroke));
    EXPECT_EQ(stroke.character, '\xE9');
    ASSERT_TRUE(KesTextKeyStroke(0x20AC, false, stroke));
    EXPECT_EQ(stroke.character, '\x80');
    // Nothing the code page has, and no key the program uses.
    EXPECT_FALSE(KesTextKeyStroke(0x4E2D, false, stroke));
    EXPECT_FALSE(KesTextKeyStroke(KEY_F(1), true, stroke));
    // A control character with no named key is refused, like the F1 function key just above.
    EXPECT_FALSE(KesTextKeyStroke(0x01, false, stroke));
}

}  // namespace
