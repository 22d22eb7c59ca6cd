// A display driver for the wizard tests: it plays the user from a queue of
// actions, answers message boxes and the folder browser from queues, and
// records what the user was shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KesDisplayDriver.h"
#include "KesTestMachine.h"

class KesWizardTestDriver : public KesDisplayDriver {
public:
    struct Box {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
    };
    using Action = std::function<void(HWND modalWindow)>;

    // What the user does each time a modal window waits for input; when the
    // queue runs dry the user has gone away and the modal loop ends.
    std::deque<Action> actions;
    // Tried each time the program empties its queue without waiting; the
    // first one leaves the queue once it returns true (it has acted).
    std::deque<std::function<bool()>> pollActions;
    // Buttons chosen in message boxes, in order; IDOK (or IDYES) when empty.
    std::deque<int> boxAnswers;
    // Folders chosen in the browser; nullopt cancels it. Cancels when empty.
    std::deque<std::optional<KesFolderChoice>> folderChoices;

    std::vector<Box> boxes;
    int browses = 0;
    // Times a modal window (the wizard, a dialog) waited for the user.
    int waits = 0;
    std::vector<std::pair<HWND, KesImage>> images;

    void WindowCreated(HWND) override {}
    void WindowChanged(HWND, KesWindowChange) override {}
    void WindowDestroyed(HWND) override {}
    void DrawImage(HWND window, int, int, const KesImage& image) override;
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool BrowseForFolder(HWND owner, const std::string& title, KesFolderChoice& choice) override;
    bool WaitForInput(HWND modalWindow) override;
    void PollInput() override;
    POINT screen = {1024, 768};
    POINT ScreenSize() const override { return screen; }
    POINT DialogBaseUnits(const std::string&, int) const override { return {6, 13}; }
};

// A fresh machine and the test driver in place of the environment's.
class KesWizardTest : public KesTestMachine {
protected:
    void SetUp() override;
    void TearDown() override;

    KesWizardTestDriver* driver = nullptr;
};

// What a user sees of the wizard and does to it.
HWND KesCurrentPage(HWND sheet);
std::string KesControlText(HWND dialog, int id);
// The wizard's Back, Next, Finish and Cancel buttons as "enabled", "disabled"
// or "hidden".
std::string KesButtonState(HWND sheet, int id);
// Clicks a wizard button or a dialog control; a test fails when it is hidden
// or disabled, as a user could not click it.
void KesClick(HWND window, int id);
// Closes the window with its close box.
void KesCloseBox(HWND window);
