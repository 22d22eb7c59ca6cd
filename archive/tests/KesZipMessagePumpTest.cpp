/*
 * Checks that extracting an entry dispatches messages already waiting for the thread. A window
 * whose procedure counts one private message gets that message posted, a 600,000-byte entry is
 * then extracted, and the count must be exactly one afterwards, so the message was dispatched
 * during the extraction rather than left in the queue or handled twice.
 */
#include "KesKernel32.h"
#include "KesTestMachine.h"
#include "KesUser32.h"
#include "KesZipExtractor.h"
#include "KesZipTestArchive.h"

namespace {

// A private message number in the WM_USER range, so no system message is counted.
constexpr UINT kPing = WM_USER + 7;
// Shared by the window procedure and the test; the test resets it just before posting.
int pings = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPing)
        ++pings;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

class ZipMessagePumpTest : public KesTestMachine {};

TEST_F(ZipMessagePumpTest, PendingMessagesAreDispatchedWhileAnEntryIsWritten) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.lpszClassName = "KesZipPumpTest";
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowExA(0, "KesZipPumpTest", "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    KesWriteHostFile(Host("C:\\WINDOWS\\TEMP") / "KST2.tmp",
                     KesBuildZip({{.name = "big.dat", .data = std::string(600000, 'z')}}));
    KesZipExtractor extractor;
    extractor.strArchivePath = "C:\\WINDOWS\\TEMP\\KST2.tmp";

    // Reset immediately before the post, so any earlier traffic to the window is not counted.
    pings = 0;
    ASSERT_TRUE(PostMessageA(window, kPing, 0, 0));
    ASSERT_TRUE(extractor.ExtractEntry("big.dat", "C:\\Target", false));
    // Exactly one: the posted message must have been dispatched, and dispatched only once.
    EXPECT_EQ(pings, 1);
    DestroyWindow(window);
}
