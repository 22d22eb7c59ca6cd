// Window calls: results, outputs and error codes, with sentinel-filled outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "KesHeadlessFixture.h"
#include "KesWindows.h"

namespace {

// A function-local static, so RecordingProc, a plain callback, can append each message. Tests
// clear it before the stretch they count.
std::vector<UINT>& Seen() {
    static std::vector<UINT> seen;
    return seen;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Seen().push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Each test gets a visible captioned popup, top, at 100,50 sized 300 by 200 and using
// RecordingProc, plus a static child with id 77 at client position 10,20.
class KesWindowCalls : public KesHeadlessFixture {
protected:
    void SetUp() override {
        KesHeadlessFixture::SetUp();
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = RecordingProc;
        // Eight extra bytes: a 4-byte value fits at offset 4, but an 8-byte read there would need
        // bytes 4 to 11.
        windowClass.cbWndExtra = 8;
        windowClass.lpszClassName = "KesTestWindow";
        RegisterClassA(&windowClass);  // once per thread; later calls find it taken
        Seen().clear();
        top = CreateWindowExA(0, "KesTestWindow", "Top", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100,
                              50, 300, 200, nullptr, nullptr, nullptr, nullptr);
        child = CreateWindowExA(0, "STATIC", "Child", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top,
                                reinterpret_cast<HMENU>(77), nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(top);
        KesHeadlessFixture::TearDown();
    }

    HWND top = nullptr;
    HWND child = nullptr;
    // A handle value that IsWindow rejects, used for every invalid-handle case.
    const HWND stale = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777));
};

TEST_F(KesWindowCalls, InvalidHandlesFailWithTheWindowError) {
    char text[8];
    // Outputs are filled with sentinels so the test sees exactly what a failing call writes: the
    // text gets a terminator at its start, and the rectangle stays untouched.
    std::memset(text, 'x', sizeof text);
    RECT rect = {1, 2, 3, 4};
    SetLastError(0);
    EXPECT_EQ(GetWindowTextA(stale, text, sizeof text), 0);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(GetWindowRect(stale, &rect));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageA(stale, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(stale, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(stale));
    EXPECT_FALSE(IsWindow(stale));
    // Beside a live window's handle, or past the last one made, is no window.
    const auto live = reinterpret_cast<uintptr_t>(child);
    for (const uintptr_t near : {live + 1, live + 2, live + 4096}) {
        SetLastError(0);
        EXPECT_FALSE(IsWindowVisible(reinterpret_cast<HWND>(near))) << near;
        EXPECT_EQ(GetWindowTextLengthA(reinterpret_cast<HWND>(near)), 0) << near;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << near;
    }
    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(KesWindowCalls, TextIsCutToTheBufferAndAlwaysTerminated) {
    char text[4];
    std::memset(text, 'x', sizeof text);
    // A 4-byte buffer holds three characters and the terminator, and the result counts characters
    // copied. So "Longer", six long, comes back as "Lon" with 3.
    EXPECT_EQ(GetWindowTextA(top, text, sizeof text), 3);
    EXPECT_STREQ(text, "Top");
    std::memset(text, 'x', sizeof text);
    EXPECT_TRUE(SetWindowTextA(top, "Longer"));
    EXPECT_EQ(GetWindowTextLengthA(top), 6);
    EXPECT_EQ(GetWindowTextA(top, text, sizeof text), 3);
    EXPECT_STREQ(text, "Lon");
    // A zero-size buffer gets nothing and returns 0, and setting null text empties it.
    EXPECT_EQ(GetWindowTextA(top, text, 0), 0);
    EXPECT_TRUE(SetWindowTextA(top, nullptr));
    EXPECT_EQ(GetWindowTextLengthA(top), 0);
}

TEST_F(KesWindowCalls, DialogItemsAreFoundByIdAmongDirectChildren) {
    // The HMENU passed at creation is the child's id, which GetDlgItem looks for among top's
    // direct children.
    EXPECT_EQ(GetDlgItem(top, 77), child);
    EXPECT_EQ(GetDlgCtrlID(child), 77);
    SetLastError(0);
    EXPECT_EQ(GetDlgItem(top, 78), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
    char text[16];
    std::memset(text, 'x', sizeof text);
    // Even for a missing item, the text call writes the terminator before returning 0.
    EXPECT_EQ(GetDlgItemTextA(top, 78, text, sizeof text), 0u);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(GetDlgItemTextA(top, 77, text, sizeof text), 5u);
    EXPECT_STREQ(text, "Child");
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
}

TEST_F(KesWindowCalls, WindowDataKeepsPointersAndSignExtendsThirtyTwoBitValues) {
    int object = 0;
    // The first set returns the previous value, 0 for a new window, and the pointer reads back
    // whole.
    EXPECT_EQ(SetWindowLongPtrA(top, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtrA(top, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));
    EXPECT_EQ(GetWindowLongA(child, GWL_ID), 77);
    // Offset 4 lies in the class's extra bytes, and -5 reads back negative.
    EXPECT_EQ(SetWindowLongA(top, 4, -5), 0);
    EXPECT_EQ(GetWindowLongA(top, 4), -5);
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrA(top, 4), 0);  // 8 bytes from offset 4 leave the extra bytes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // A negative index outside the defined slots fails with ERROR_INVALID_INDEX.
    EXPECT_EQ(SetWindowLongA(top, -100, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST_F(KesWindowCalls, DialogSlotsArePointerSizedEvenWhenWrittenWithThirtyTwoBits) {
    static const DLGPROC proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR {
        return FALSE;
    };
    const KesDialogItem items[] = {{"STATIC", 5, "x", WS_CHILD, 0, 0, 0, 10, 10}};
    const KesDialogTemplate dialogTemplate = {WS_POPUP, 0, 0, 0, 20, 20, "", 0, nullptr, items, 1};
    HWND dialog = CreateDialogIndirectParamA(nullptr, &dialogTemplate, nullptr, proc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(proc));
    // A 32-bit write of -1 reads back as -1 through the pointer-sized call, so sign extension
    // fills the upper half.
    SetWindowLongA(dialog, DWL_MSGRESULT, -1);
    EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_MSGRESULT), -1);
    int object = 0;
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&object));
    EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_USER), reinterpret_cast<LONG_PTR>(&object));
    EXPECT_FALSE(IsWindowVisible(dialog));  // no WS_VISIBLE in the template
    DestroyWindow(dialog);

    // A single child of an unknown class fails the whole dialog with the class error.
    const KesDialogItem unknown[] = {{"NoSuchControl", 5, "", WS_CHILD, 0, 0, 0, 1, 1}};
    const KesDialogTemplate broken = {WS_POPUP, 0, 0, 0, 20, 20, "", 0, nullptr, unknown, 1};
    SetLastError(0);
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, &broken, nullptr, proc, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(KesWindowCalls, LookingAtTheScreenLeavesTheLastErrorAlone) {
    MSG msg;
    // A distinct error is set first, so any change made while draining the queue would show.
    SetLastError(ERROR_DISK_FULL);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
}

TEST_F(KesWindowCalls, PlacementConvertsBetweenScreenAndClient) {
    RECT rect = {-1, -1, -1, -1};
    ASSERT_TRUE(GetWindowRect(top, &rect));
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.right, 400);
    ASSERT_TRUE(GetWindowRect(child, &rect));
    // The caption window's client area starts inside its frame and caption.
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The child's screen corner is top's corner plus the dialog frame (plus the caption height
    // vertically) plus its client position 10,20. ScreenToClient undoes exactly that.
    EXPECT_EQ(rect.left, 100 + frame + 10);
    EXPECT_EQ(rect.top, 50 + frame + caption + 20);
    POINT corner = {rect.left, rect.top};
    ASSERT_TRUE(ScreenToClient(top, &corner));
    EXPECT_EQ(corner.x, 10);
    EXPECT_EQ(corner.y, 20);
    // Negative positions are kept as given. The client size is the window size less a frame on
    // each side and, vertically, the caption.
    ASSERT_TRUE(MoveWindow(top, -50, -60, 300, 200, TRUE));
    ASSERT_TRUE(GetWindowRect(top, &rect));
    EXPECT_EQ(rect.left, -50);
    EXPECT_EQ(rect.top, -60);
    ASSERT_TRUE(GetClientRect(top, &rect));
    EXPECT_EQ(rect.right, 300 - 2 * frame);
    EXPECT_EQ(rect.bottom, 200 - 2 * frame - caption);
}

TEST_F(KesWindowCalls, ScreenMetricsComeFromTheDriverAndTheVirtualScreenIsThePrimary) {
    // The script's screen size is what the metrics report, the virtual screen equals the single
    // primary monitor, and an unknown index returns 0.
    UseScript("", {640, 480});
    const std::pair<int, int> metrics[] = {
        {SM_CXSCREEN, 640},     {SM_CYSCREEN, 480},        {SM_XVIRTUALSCREEN, 0},
        {SM_YVIRTUALSCREEN, 0}, {SM_CXVIRTUALSCREEN, 640}, {SM_CYVIRTUALSCREEN, 480},
        {SM_CMONITORS, 1},      {SM_SAMEDISPLAYFORMAT, 1}, {9999, 0}};
    for (const auto& [index, value] : metrics)
        EXPECT_EQ(GetSystemMetrics(index), value) << index;
}

TEST_F(KesWindowCalls, PostedMessagesComeInOrderThenPaintingForInvalidWindows) {
    MSG msg;
    // Drains whatever is queued, so only the two posts below are seen.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    ASSERT_TRUE(PostMessageA(top, WM_USER + 1, 1, 2));
    ASSERT_TRUE(PostMessageA(top, WM_USER + 2, 3, 4));
    // The sentinel fill shows that the peek writes the message fields.
    std::memset(&msg, 0xAB, sizeof msg);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // A filtered peek removes WM_USER + 2 ahead of the earlier WM_USER + 1, which stays queued.
    ASSERT_TRUE(PeekMessageA(&msg, top, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    // WM_PAINT is not posted; it comes for an invalid window once no posted message is left, and
    // after dispatch the window is valid.
    InvalidateRect(top, nullptr, TRUE);
    Seen().clear();
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, top);
    DispatchMessageA(&msg);
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), WM_PAINT), 1);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_NE(msg.hwnd, top);  // painted once, then valid
        DispatchMessageA(&msg);
    }
    // No key message was taken, so TranslateMessage has nothing to turn into characters and
    // returns FALSE.
    EXPECT_FALSE(TranslateMessage(&msg));
}

TEST_F(KesWindowCalls, DestroyingAWindowTakesItsChildrenAndQueuedMessages) {
    // A hidden button under child adds a third level for the destroy to reach.
    HWND grandchild =
        CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 1, 1, child, nullptr, nullptr, nullptr);
    PostMessageA(child, WM_USER, 0, 0);
    Seen().clear();
    ASSERT_TRUE(DestroyWindow(top));
    // Only top uses RecordingProc, so one WM_DESTROY is counted. The WM_USER posted to child must
    // also be gone from the queue.
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_NE(msg.message, WM_USER);
        DispatchMessageA(&msg);
    }
}

TEST_F(KesWindowCalls, VisibilityAndEnablingFollowTheParent) {
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));  // it was visible
    // The child keeps its own WS_VISIBLE but counts as invisible while its parent is hidden.
    EXPECT_FALSE(IsWindowVisible(child));
    // ShowWindow reports the previous visibility, so showing the hidden top returns FALSE.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_FALSE(EnableWindow(top, FALSE));  // it was enabled
    EXPECT_FALSE(IsWindowEnabled(top));
    // EnableWindow returns TRUE when the window was disabled before.
    EXPECT_TRUE(EnableWindow(top, TRUE));
}

TEST_F(KesWindowCalls, ControlsKeepTheirState) {
    HWND box = CreateWindowExA(0, "BUTTON", "Box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0,
                               10, 10, top, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    HWND push = CreateWindowExA(0, "BUTTON", "Push", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                                reinterpret_cast<HMENU>(6), nullptr, nullptr);
    HWND edit = CreateWindowExA(0, "EDIT", "hello", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(top, 5), BST_UNCHECKED);
    EXPECT_TRUE(CheckDlgButton(top, 5, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(top, 5), BST_CHECKED);
    // BM_CLICK on the auto check box toggles it back off.
    SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(top, 5), BST_UNCHECKED);
    EXPECT_TRUE(CheckDlgButton(top, 6, BST_CHECKED));  // a push button keeps no check
    EXPECT_EQ(IsDlgButtonChecked(top, 6), BST_UNCHECKED);
    // No child has id 99, so the call fails.
    EXPECT_FALSE(CheckDlgButton(top, 99, BST_CHECKED));
    EnableWindow(push, FALSE);
    Seen().clear();
    SendMessageA(push, BM_CLICK, 0, 0);
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), WM_COMMAND), 0);  // disabled: no click

    DWORD start = 99;
    DWORD end = 99;
    // Selecting 0 to -1 selects the whole text, so the end is 5, the length of "hello".
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
    // With a limit of 3: "a" replaces the selected "hello", "b" and "c" follow, and "d" is
    // refused.
    SendMessageA(edit, EM_LIMITTEXT, 3, 0);
    for (char c : std::string("abcd"))
        SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
    char text[16];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "abc");  // typing replaced the selection and stopped at the limit
    // Backspace removes the character before the caret at the end of the text.
    SendMessageA(edit, WM_CHAR, '\b', 0);
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "ab");
}

}  // namespace
