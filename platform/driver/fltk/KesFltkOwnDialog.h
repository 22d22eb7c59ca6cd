// A window of the driver's own (the message box, the folder browser) that
// answers the keys as the platform's dialogs do: the focus starts on the
// default button or on the first stop, Tab and Shift+Tab walk the stops,
// Return presses the focused push button or else the default one, Space
// the focused button, Escape cancels, Alt+letter (or the letter alone on a
// button) presses the button that underlines it. The default frame sits
// on the focused push button, else on the default one.
#pragma once

#include <functional>
#include <vector>

#include "KesFltkControls.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl_Double_Window.H>

class KesFltkOwnDialog : public Fl_Double_Window {
public:
    KesFltkOwnDialog(int x, int y, int w, int h);

    // The stops in tab order: push buttons, or widgets that take fltk's
    // focus themselves (a tree), which hand the dialog keys on with Key().
    void AddStop(Fl_Widget* widget);
    void SetDefault(KesFltkPushButton* button);
    // Escape and the close box; nothing happens without it.
    void SetCancel(std::function<void()> cancel);
    void FocusStop(Fl_Widget* widget);
    // Shows the window modal with the focus where it was put.
    void ShowModal();

    // The key of the current event, from this window or a stop; 1 when used.
    int Key();
    int handle(int event) override;

private:
    void Refresh();
    void Press(KesFltkPushButton* button);
    KesFltkPushButton* FocusedButton() const;

    std::vector<Fl_Widget*> stops;
    Fl_Widget* focus = nullptr;
    KesFltkPushButton* defaultButton = nullptr;
    std::function<void()> cancel;
};
