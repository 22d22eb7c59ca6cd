/*
 * Provides a modal double-buffered dialog window that handles the keyboard itself. It keeps tab
 * stops in order, a current focus, a default button, a cancel action and button mnemonics. Key
 * changes only the current focus, and Refresh carries it into each button's look and into fltk's
 * focus.
 */
#include "KesFltkOwnDialog.h"

#include <algorithm>

#include "KesFltkKeys.h"
#include "KesFltkWindowManners.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>

// Replaces fltk's default of hiding the window: the close box runs the cancel action, and does
// nothing if none is set.
KesFltkOwnDialog::KesFltkOwnDialog(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {
    callback(
        [](Fl_Widget* window, void*) {
            auto* dialog = static_cast<KesFltkOwnDialog*>(window);
            if (dialog->cancel)
                dialog->cancel();
        },
        nullptr);
}

// The first stop added is the focus until FocusStop changes it.
void KesFltkOwnDialog::AddStop(Fl_Widget* widget) {
    stops.push_back(widget);
    if (!focus)
        focus = widget;
}

void KesFltkOwnDialog::SetDefault(KesFltkPushButton* button) {
    defaultButton = button;
}

void KesFltkOwnDialog::SetCancel(std::function<void()> onCancel) {
    cancel = std::move(onCancel);
}

KesFltkPushButton* KesFltkOwnDialog::FocusedButton() const {
    return dynamic_cast<KesFltkPushButton*>(focus);
}

void KesFltkOwnDialog::FocusStop(Fl_Widget* widget) {
    focus = widget;
    Refresh();
}

// The framed button is the focused button if there is one, else the default button. With the focus
// on a tree, the default button is framed.
void KesFltkOwnDialog::Refresh() {
    KesFltkPushButton* framed = FocusedButton() ? FocusedButton() : defaultButton;
    for (Fl_Widget* stop : stops)
        if (auto* button = dynamic_cast<KesFltkPushButton*>(stop))
            button->SetLook(button == framed, button == focus);
    // A button shows its focus itself; other stops take fltk's.
    if (!shown())
        return;
    if (focus && !FocusedButton())
        focus->take_focus();
    else
        Fl::focus(this);
}

// Refresh comes after show, since it moves fltk's focus only once the window is shown.
void KesFltkOwnDialog::ShowModal() {
    set_modal();
    show();
    KesFltkFixCaption(*this);
    Refresh();
}

// A null or inactive button is ignored.
void KesFltkOwnDialog::Press(KesFltkPushButton* button) {
    if (button && button->active_r())
        button->do_callback();
}

int KesFltkOwnDialog::Key() {
    KesKeyStroke stroke;
    if (!KesFltkEventKeyStroke(stroke))
        return 0;
    KesFltkPushButton* focusedButton = FocusedButton();
    switch (stroke.virtualKey) {
    // Tab wraps around. With three stops, Shift+Tab at index 0 goes to (0 + 2) % 3 = 2. A focus
    // not found among the stops counts as index 0.
    case VK_TAB: {
        if (stops.empty())
            return 1;
        auto at = std::find(stops.begin(), stops.end(), focus);
        const size_t index = at == stops.end() ? 0 : static_cast<size_t>(at - stops.begin());
        const size_t count = stops.size();
        FocusStop(stops[(index + (stroke.shift ? count - 1 : 1)) % count]);
        return 1;
    }
    case VK_RETURN:
        Press(focusedButton ? focusedButton : defaultButton);
        return 1;
    case VK_ESCAPE:
        if (cancel)
            cancel();
        return 1;
    // Space left unhandled lets a focused non-button stop, such as the tree, use it.
    case VK_SPACE:
        if (!focusedButton)
            return 0;
        Press(focusedButton);
        return 1;
    default:
        break;
    }
    // Alt+letter anywhere, the letter alone where a button has the focus.
    if (!stroke.character || (!stroke.alt && !focusedButton))
        return stroke.alt ? 1 : 0;
    // CharUpperA uppercases a single character passed in the low word of its pointer argument, so
    // the letter matches mnemonics whatever the case.
    const char letter =
        static_cast<char>(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(
            static_cast<uintptr_t>(static_cast<unsigned char>(stroke.character))))));
    for (Fl_Widget* stop : stops) {
        auto* button = dynamic_cast<KesFltkPushButton*>(stop);
        if (button && button->Mnemonic() == letter) {
            FocusStop(button);
            Press(button);
            return 1;
        }
    }
    // A letter with no matching mnemonic, typed where a button has the focus, is still consumed.
    return 1;
}

// Every key event goes to Key, whatever widget has the focus.
int KesFltkOwnDialog::handle(int event) {
    if (event == FL_KEYBOARD)
        return Key();
    // fltk's own shortcuts (a label's '&' with Alt, Escape closing) stay out.
    if (event == FL_SHORTCUT)
        return 1;
    return Fl_Double_Window::handle(event);
}
