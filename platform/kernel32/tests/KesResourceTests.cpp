/*
 * Checks the resource and module calls of the kernel32 layer against tables registered from inside
 * the test process. SetUpTestSuite hands over two resource tables once, before any Resources test
 * runs. The Resources tests then find entries by type and id, and copy string entries through
 * LoadStringA. The Modules test needs a KesTestMachine so that GetModuleFileNameA and
 * GetModuleHandleA can report the running executable in its Windows drive form.
 */
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesTestMachine.h"

namespace {

// Its 16 characters are what LoadStringA reports for id 9001, so the terminator the caller's
// buffer ends up with has to come from LoadStringA itself.
const char kWelcome[] = "Welcome to Setup";  // stored without its terminator
const char kSetup[] = "Setup";
// The test only compares the count (7) and the content of these bytes after a round trip through
// FindResourceA, LoadResource and LockResource.
const unsigned char kBitmap[] = {40, 0, 0, 0, 1, 2, 3};

// Both entries use id 9001 but differ in type, so a lookup must match type and id together:
// RT_BITMAP finds the second entry and LoadStringA reads the first.
const KesResource kFirstTable[] = {
    {6, 9001, kWelcome, sizeof kWelcome - 1},
    {2, 9001, kBitmap, sizeof kBitmap},
};
const KesResource kSecondTable[] = {
    {6, 9002, kSetup, sizeof kSetup - 1},
};

class Resources : public testing::Test {
protected:
    // This runs once before the suite's first test, so every Resources test sees both tables.
    static void SetUpTestSuite() {
        KesRegisterModuleResources(kFirstTable, 2);
        KesRegisterModuleResources(kSecondTable, 1);  // a second table adds to the first
    }
};

}  // namespace

TEST_F(Resources, FoundByTypeAndId) {
    const HMODULE module = GetModuleHandleA(nullptr);
    ASSERT_NE(module, nullptr);
    const HRSRC bitmap = FindResourceA(module, MAKEINTRESOURCEA(9001), RT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(SizeofResource(module, bitmap), sizeof kBitmap);
    const HGLOBAL loaded = LoadResource(module, bitmap);
    EXPECT_EQ(std::memcmp(LockResource(loaded), kBitmap, sizeof kBitmap), 0);
    // A null module and the string form "#9001" must lead to the same entry handle as the module
    // handle with MAKEINTRESOURCEA(9001).
    EXPECT_EQ(FindResourceA(nullptr, "#9001", RT_BITMAP), bitmap);

    SetLastError(0);
    // Id 9003 is in no table, so the lookup fails with ERROR_RESOURCE_NOT_FOUND. Next, id 9001
    // exists but type 99 does not, which gives the separate ERROR_RESOURCE_TYPE_NOT_FOUND.
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(9003), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NOT_FOUND));
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(9001), MAKEINTRESOURCEA(99)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(FindResourceA(module, "NAMED", RT_BITMAP), nullptr);

    // This KesResource was never registered and is cast to an HRSRC, so LoadResource and
    // SizeofResource have to tell registered entries apart from other pointers.
    const KesResource foreign{2, 1, kBitmap, 1};
    const auto stranger = reinterpret_cast<HRSRC>(const_cast<KesResource*>(&foreign));
    EXPECT_EQ(LoadResource(module, stranger), nullptr);
    EXPECT_EQ(SizeofResource(module, stranger), 0u);
}

TEST_F(Resources, LoadStringCopiesAndTerminates) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    // The count returned leaves out the terminator: 16 for the welcome text and 5 for "Setup".
    EXPECT_EQ(LoadStringA(instance, 9001, buffer, sizeof buffer), 16);
    EXPECT_STREQ(buffer, "Welcome to Setup");
    EXPECT_EQ(LoadStringA(instance, 9002, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Setup");

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(LoadStringA(instance, 9001, buffer, 8), 7);  // at most bufferMax - 1 characters
    EXPECT_STREQ(buffer, "Welcome");
    // With bufferMax 8, seven characters plus the terminator fill buffer[0] to buffer[7], so
    // buffer[8] keeping its '#' shows nothing was written past the limit.
    EXPECT_EQ(buffer[8], '#');
    // A one-byte buffer has room only for the terminator, so 0 characters are copied and buffer[0]
    // becomes '\0'.
    EXPECT_EQ(LoadStringA(instance, 9001, buffer, 1), 0);
    EXPECT_EQ(buffer[0], '\0');

    std::memset(buffer, '#', sizeof buffer);
    // A missing id still terminates the buffer and returns 0.
    EXPECT_EQ(LoadStringA(instance, 9999, buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(LoadStringA(instance, 9001, buffer, 0), 0);
    EXPECT_EQ(LoadStringA(instance, 9001, nullptr, 10), 0);
}

// The module's Windows form depends on the machine's drives.
class Modules : public KesTestMachine {};

TEST_F(Modules, FileNameIsTheRunningExecutable) {
    char own[4096];
    // readlink writes no terminator, so one byte is held back and set just below.
    const ssize_t hostLength = readlink("/proc/self/exe", own, sizeof own - 1);
    ASSERT_GT(hostLength, 0);
    own[hostLength] = '\0';
    // The program's own path in its Windows form, on the host drive.
    std::string expected = std::string("Z:") + own;
    // For a host path such as /opt/run/tests, the expected name is Z:\opt\run\tests, because the
    // host root is drive Z.
    std::replace(expected.begin(), expected.end(), '/', '\\');
    const auto length = static_cast<ssize_t>(expected.size());

    char buffer[4096];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), static_cast<DWORD>(length));
    EXPECT_EQ(kes::machine::Utf8FromAnsi(buffer), expected);
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, sizeof buffer),
              static_cast<DWORD>(length));

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 5),
              5u);  // truncated, terminated, the size returned
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Five bytes hold four characters and the terminator.
    EXPECT_EQ(std::strlen(buffer), 4u);

    // GetModuleHandleA accepts the bare file name after the last backslash as the executable
    // itself, while a module that was never loaded gives null and ERROR_MOD_NOT_FOUND.
    const std::string name = expected.substr(expected.rfind('\\') + 1);
    EXPECT_EQ(GetModuleHandleA(name.c_str()), GetModuleHandleA(nullptr));
    EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}
