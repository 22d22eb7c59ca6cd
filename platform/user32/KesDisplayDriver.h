// A display driver presents our window model to the user and feeds the user's
// input back as messages. The model (user32, comctl32) is the source of truth;
// a driver reads it through the ordinary window calls and acts on it by
// posting and sending messages, as a user's clicks and keys would.
#pragma once

#include <memory>
#include <string>

#include "KesImage.h"
#include "KesUser32.h"

// What the folder browser returns: a Windows path, or an empty path for a
// folder that has none (such as "My Computer"), and the name shown for it.
struct KesFolderChoice {
    std::string path;
    std::string displayName;
};

// What changed of a window; Focus: it got or lost the keyboard focus.
enum class KesWindowChange { Text, Visibility, Enabled, Placement, State, Font, Focus };

class KesDisplayDriver {
public:
    virtual ~KesDisplayDriver() = default;

    virtual void WindowCreated(HWND window) = 0;
    virtual void WindowChanged(HWND window, KesWindowChange change) = 0;
    virtual void WindowDestroyed(HWND window) = 0;
    // A picture drawn into a window's client area at (x, y).
    virtual void DrawImage(HWND window, int x, int y, const KesImage& image) = 0;

    // Texts are Windows-1252. Returns IDOK, IDYES, ... for the button chosen.
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                           UINT type) = 0;
    // False when the user cancels the browser.
    virtual bool BrowseForFolder(HWND owner, const std::string& title, KesFolderChoice& choice) = 0;

    // A modal loop has nothing left to do: wait for the user to act on the
    // modal window. False when no user will act any more; the loop then ends
    // as if the window had been cancelled.
    virtual bool WaitForInput(HWND modalWindow) = 0;
    // The program empties its queue without waiting: deliver input that is due.
    virtual void PollInput() = 0;
    // The program waits for what another program holds (reason says what);
    // an empty reason: the wait is over. A driver may tell the user.
    virtual void ShowWaiting(const std::string& /*reason*/) {}

    // The program's run is over; result names how it ended (KesReportRunResult).
    virtual void RunEnded(const std::string& /*result*/) {}

    virtual POINT ScreenSize() const = 0;
    // Pixels per 4 horizontal and 8 vertical dialog units of a dialog font.
    virtual POINT DialogBaseUnits(const std::string& faceName, int pointSize) const = 0;
};

// The driver in use: the one installed last, or while none is, one without a
// user (windows live in the model only, and nobody answers or acts).
KesDisplayDriver& KesCurrentDisplayDriver();
// Installs the driver; the process entry installs the one the environment
// chooses before the program starts. Null leaves none installed.
void KesSetDisplayDriver(std::unique_ptr<KesDisplayDriver> driver);
