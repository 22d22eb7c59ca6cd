#include "KesTextDriver.h"

#include <algorithm>

#include "KesMessageBoxButtons.h"
#include "KesTextKeys.h"
#include "KesTextOwnDialogs.h"
#include "KesTextPainter.h"
#include "KesTextTerminal.h"
#include "KesWindowSnapshot.h"

namespace {

// How long a wait for a key lasts before the driver looks at a close request.
constexpr int kKeyWaitMs = 100;
// While the program works, the screen follows it at most this often.
constexpr auto kWorkingPaintInterval = std::chrono::milliseconds(50);

bool IsTopLevel(HWND window) {
    return !(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD);
}

}  // namespace

std::unique_ptr<KesTextDriver> KesTextDriver::Open(std::string& why) {
    auto terminal = KesTextTerminal::Open(why);
    if (!terminal)
        return nullptr;
    return std::unique_ptr<KesTextDriver>(new KesTextDriver(std::move(terminal)));
}

KesTextDriver::KesTextDriver(std::unique_ptr<KesTextTerminal> opened)
    : terminal(std::move(opened)) {}

KesTextDriver::~KesTextDriver() = default;

void KesTextDriver::WindowCreated(HWND window) {
    if (IsTopLevel(window))
        topLevels.push_back(window);
    dirty = true;
}

void KesTextDriver::WindowChanged(HWND /*window*/, KesWindowChange /*change*/) {
    dirty = true;
}

void KesTextDriver::WindowDestroyed(HWND window) {
    topLevels.erase(std::remove(topLevels.begin(), topLevels.end(), window), topLevels.end());
    closedWhileWorking.erase(window);
    dirty = true;
}

void KesTextDriver::DrawImage(HWND /*window*/, int /*x*/, int /*y*/, const KesImage& /*image*/) {
    // Pictures are left out: a terminal has no pixels to show them in.
}

void KesTextDriver::Paint() {
    if (terminal->Restored())
        return;
    KesPaintScreen(*terminal, topLevels);
    dirty = false;
    lastPaint = std::chrono::steady_clock::now();
}

bool KesTextDriver::TooSmall() const {
    return terminal->Columns() < KesTextTerminal::kMinColumns ||
           terminal->Lines() < KesTextTerminal::kMinLines;
}

HWND KesTextDriver::FacedWindow() const {
    for (auto top = topLevels.rbegin(); top != topLevels.rend(); ++top)
        if (IsWindowVisible(*top) && IsWindowEnabled(*top))
            return *top;
    return nullptr;
}

bool KesTextDriver::WaitForInput(HWND modalWindow) {
    if (terminal->Restored())
        return false;
    Paint();
    for (;;) {
        // A signal ends the wait: it is taken on the way out of its handler.
        if (KesCloseRequested())
            return closer.Close(modalWindow);
        KesKeyStroke stroke;
        switch (KesReadTextKey(*terminal, kKeyWaitMs, stroke)) {
        case KesTextKey::Resize:
            Paint();
            break;
        case KesTextKey::Stroke:
            // Nothing goes on while the user cannot see the window.
            if (TooSmall() || !IsWindowEnabled(modalWindow))
                break;
            KesPostKeyStroke(modalWindow, stroke);
            return true;
        case KesTextKey::None:
            if (dirty)
                Paint();
            break;
        }
    }
}

void KesTextDriver::PollInput() {
    if (terminal->Restored())
        return;
    if (dirty && std::chrono::steady_clock::now() - lastPaint >= kWorkingPaintInterval)
        Paint();
    KesKeyStroke stroke;
    for (KesTextKey key; (key = KesReadTextKey(*terminal, 0, stroke)) != KesTextKey::None;) {
        if (key == KesTextKey::Resize)
            Paint();
        else if (HWND faced = FacedWindow(); faced && !TooSmall())
            KesPostKeyStroke(faced, stroke);
    }
    // Asked to close while the program works: Cancel, once for each window.
    if (!KesCloseRequested())
        return;
    for (HWND top : std::vector<HWND>(topLevels))
        if (IsWindowVisible(top) && IsWindowEnabled(top) && closedWhileWorking.insert(top).second)
            closer.Close(top);
}

void KesTextDriver::ShowWaiting(const std::string& /*reason*/) {
    // The screen is brought up to date before the wait; a terminal has no
    // busy pointer to show.
    Paint();
}

void KesTextDriver::RunEnded(const std::string& /*result*/) {
    terminal->Restore();
}

int KesTextDriver::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                              UINT type) {
    if (terminal->Restored())
        return KesMessageBoxWithdrawal(type);
    return KesTextRunMessageBox(owner, text, caption, type,
                                std::min(60, KesTextTerminal::kMinColumns - 16));
}

bool KesTextDriver::BrowseForFolder(HWND owner, const std::string& title, KesFolderChoice& choice) {
    if (terminal->Restored())
        return false;
    return KesTextRunFolderBrowser(owner, title, choice);
}

POINT KesTextDriver::ScreenSize() const {
    return {terminal->Columns() * kKesTextPixelsPerColumn,
            terminal->Lines() * kKesTextPixelsPerLine};
}

POINT KesTextDriver::DialogBaseUnits(const std::string& /*faceName*/, int /*pointSize*/) const {
    // A dialog unit is a pixel: four make a column, as an average character.
    return {4, 8};
}
