/*
 * Checks wsprintfA against a table of format strings and the text each must give, then checks that
 * output stops at 1023 characters and a terminator. Every case goes through Format, which also
 * checks the returned count against the text actually written.
 */
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "KesKernel32.h"

namespace {

template <class... Args>
std::string Format(const char* format, Args... arguments) {
    // 1100 bytes leaves room past the 1024 the call may write, so the tail of the buffer shows
    // whether anything went further.
    char buffer[1100];
    // The '#' fill means a missing or misplaced terminator shows up as a length that differs from
    // the returned count.
    std::memset(buffer, '#', sizeof buffer);
    const int written = wsprintfA(buffer, format, arguments...);
    // The count leaves out the terminator, so it must equal strlen of the result.
    EXPECT_EQ(static_cast<size_t>(written), std::strlen(buffer));
    return buffer;
}

}  // namespace

TEST(WsprintfA, FollowsTheSystemsRules) {
    const char* none = nullptr;
    // Worked cases: %u of -1 prints the int's bits read unsigned, 4294967295; %hd of 0x12345 keeps
    // the low 16 bits, 0x2345 = 9029; %y prints just its letter and a lone trailing % prints
    // nothing; '-' with '0' pads with blanks on the right; %#x of 0 gets no prefix.
    const struct {
        std::string got;
        const char* expected;
    } cases[] = {
        {Format("plain"), "plain"},
        {Format("%d|%i|%d", 42, -42, INT_MIN), "42|-42|-2147483648"},
        {Format("%u|%lu|%u", 42u, 4294967295u, -1), "42|4294967295|4294967295"},
        {Format("%ld|%lx|%lX", -7L, 0xBEEFu, 0xBEEFu), "-7|beef|BEEF"},
        {Format("%x|%X|%#x|%#X|%#x", 255u, 255u, 255u, 255u, 0u), "ff|FF|0xff|0XFF|0"},
        {Format("[%5d][%-5d][%05d][%-05d]", 42, 42, -42, 42), "[   42][42   ][-0042][42   ]"},
        {Format("[%.3d][%8.3x]", 7, 10u), "[007][     00a]"},
        {Format("[%s][%8s][%-8s][%.3s]", "abc", "abc", "abc", "abcdef"),
         "[abc][     abc][abc     ][abc]"},
        {Format("[%c][%3c][%-3c]", 'x', 'y', 'z'), "[x][  y][z  ]"},
        {Format("%s", none), "(null)"},
        {Format("100%% %y %"), "100% y "},
        {Format("%hd|%hu|%hx", 0x12345, 0x12345u, 0x12345u), "9029|9029|2345"},
        {Format("File%d", 1), "File1"},
        {Format("iPercent=%d\n", 55), "iPercent=55\n"},
        {Format("%s(%d): ", "c:\\src\\KesSetup.cpp", 120), "c:\\src\\KesSetup.cpp(120): "},
        {Format("disk%d.dat", 2), "disk2.dat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(WsprintfA, StopsAt1023Characters) {
    const std::string longText(2000, 'a');
    char buffer[1100];
    std::memset(buffer, '#', sizeof buffer);
    // The 2000 'a's alone pass the limit, so " tail" is never reached, the terminator lands at
    // index 1023 and index 1024 keeps its '#'.
    EXPECT_EQ(wsprintfA(buffer, "%s tail", longText.c_str()), 1023);
    EXPECT_EQ(buffer[1023], '\0');
    EXPECT_EQ(buffer[1024], '#');
    std::memset(buffer, '#', sizeof buffer);
    // A width of 2000 pads with blanks, so the cut text is still padding at index 1022.
    EXPECT_EQ(wsprintfA(buffer, "%2000d", 5), 1023);
    EXPECT_EQ(buffer[1022], ' ');
    EXPECT_EQ(buffer[1024], '#');
}
