/*
 * Checks the threading parts of the kernel32 layer using plain std::thread. It covers recursive
 * and exclusive critical sections, thread ids and last-error values that belong to each thread,
 * and OutputDebugStringA, which writes to standard error only while KES_DEBUG_OUTPUT is set. The
 * debug test unsets the variable again when it is done.
 */
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "KesKernel32.h"

TEST(CriticalSections, AreRecursiveAndExclusive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);  // the owner may enter again
    int counter = 0;
    std::thread other([&] {
        EnterCriticalSection(&section);
        counter += 1;
        LeaveCriticalSection(&section);
    });
    counter = 10;  // the other thread waits until both entries are left
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    other.join();
    // A result of 11 shows the other thread's increment came after the owner set 10; had it
    // entered early, the assignment would have left 10.
    EXPECT_EQ(counter, 11);
    DeleteCriticalSection(&section);
    // DeleteCriticalSection is expected to clear impl.
    EXPECT_EQ(section.impl, nullptr);
}

TEST(Threads, IdsDifferBetweenThreadsAndStayWithinOne) {
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD theirs = 0;
    std::thread([&] { theirs = GetCurrentThreadId(); }).join();
    EXPECT_NE(theirs, 0u);
    EXPECT_NE(theirs, mine);
}

TEST(Threads, LastErrorBelongsToEachThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seen = 1;
    std::thread([&] { seen = GetLastError(); }).join();
    // A new thread starts with ERROR_SUCCESS, not with the value set here.
    EXPECT_EQ(seen, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(DebugOutput, GoesToStandardErrorOnlyWhenAsked) {
    unsetenv("KES_DEBUG_OUTPUT");
    testing::internal::CaptureStderr();
    OutputDebugStringA("quiet\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    setenv("KES_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    OutputDebugStringA("heard\n");
    // A null string must print nothing, so the capture holds only "heard\n".
    OutputDebugStringA(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "heard\n");
    unsetenv("KES_DEBUG_OUTPUT");
}
