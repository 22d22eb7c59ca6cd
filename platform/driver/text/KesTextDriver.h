// The text display driver: the wizard in a terminal. Every top-level window
// of the model is drawn framed in the middle of the screen with its controls
// in character cells; keys go to the model as the same strokes the other
// drivers post, and the dialog manager answers them. The message box and the
// folder browser are dialogs of the model, laid out for the terminal.
#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KesDisplayDriver.h"
#include "KesWindowCloser.h"

class KesTextTerminal;

class KesTextDriver : public KesDisplayDriver {
public:
    // The driver on the terminal of standard input and output; null, with
    // why, when there is none or it is smaller than 80x24.
    static std::unique_ptr<KesTextDriver> Open(std::string& why);
    ~KesTextDriver() override;

    void WindowCreated(HWND window) override;
    void WindowChanged(HWND window, KesWindowChange change) override;
    void WindowDestroyed(HWND window) override;
    void DrawImage(HWND window, int x, int y, const KesImage& image) override;
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool BrowseForFolder(HWND owner, const std::string& title, KesFolderChoice& choice) override;
    bool WaitForInput(HWND modalWindow) override;
    void PollInput() override;
    void ShowWaiting(const std::string& reason) override;
    void RunEnded(const std::string& result) override;
    POINT ScreenSize() const override;
    POINT DialogBaseUnits(const std::string& faceName, int pointSize) const override;

private:
    explicit KesTextDriver(std::unique_ptr<KesTextTerminal> terminal);
    void Paint();
    bool TooSmall() const;
    // The window the user's keys go to: the last one shown that takes input.
    HWND FacedWindow() const;

    std::unique_ptr<KesTextTerminal> terminal;
    std::vector<HWND> topLevels;  // in the order made: the later above
    bool dirty = true;
    std::chrono::steady_clock::time_point lastPaint;
    KesWindowCloser closer;
    std::set<HWND> closedWhileWorking;
};
