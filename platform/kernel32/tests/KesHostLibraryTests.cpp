// Optional host libraries: found when installed, nothing otherwise.
#include <gtest/gtest.h>

#include <cstring>

#include "KesKernel32.h"

TEST(HostLibraries, AreFoundWithTheirFunctionsOrNotAtAll) {
    // Loads the host C library by file name; the function found in it is then called to show the
    // pointer works.
    void* libc = KesLoadHostLibrary("libc.so.6");
    ASSERT_NE(libc, nullptr);
    using Length = size_t (*)(const char*);
    const auto length = reinterpret_cast<Length>(KesHostLibraryFunction(libc, "strlen"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(KesHostLibraryFunction(libc, "no_such_function_here"), nullptr);

    // A library that is not installed gives null, and so do null arguments, instead of failing.
    EXPECT_EQ(KesLoadHostLibrary("libno-such-library.so.9"), nullptr);
    EXPECT_EQ(KesLoadHostLibrary(nullptr), nullptr);
    EXPECT_EQ(KesHostLibraryFunction(nullptr, "strlen"), nullptr);
    EXPECT_EQ(KesHostLibraryFunction(libc, nullptr), nullptr);
}
