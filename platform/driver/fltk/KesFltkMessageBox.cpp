/*
 * Runs a modal message box. The text is measured as it will wrap, at most two thirds of the screen
 * wide, and the dialog is sized around the icon, text and a centred row of buttons. Waiting ends
 * when a button answers, Escape or the close box answers Cancel where there is one, or the program
 * is asked to close.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "KesFltkDialogs.h"
#include "KesFltkIcons.h"
#include "KesFltkLook.h"
#include "KesFltkOwnDialog.h"
#include "KesFltkShownLog.h"
#include "KesFltkWindowManners.h"
#include "KesMessageBoxButtons.h"
#include "KesWindowSnapshot.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

namespace {

constexpr int kMargin = 11;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// Answer 0 means none given yet; buttons pairs each button widget with the answer it gives.
struct BoxState {
    int answer = 0;
    std::vector<std::pair<Fl_Widget*, int>> buttons;
};

// Looks up the pressed widget among the buttons and records its answer.
void OnAnswer(Fl_Widget* widget, void* data) {
    auto* state = static_cast<BoxState*>(data);
    for (const auto& [button, answer] : state->buttons)
        if (button == widget)
            state->answer = answer;
}

}  // namespace

int KesFltkRunMessageBox(const std::string& text, const std::string& caption, UINT type) {
    KesFltkUseClassicLook();
    KesFltkUseWindowManners();
    const std::vector<int> answers = KesMessageBoxButtons(type);
    const UINT icon = type & MB_ICONMASK;
    const KesFltkFont font = KesFltkDialogFont();
    const std::string label = KesFltkLabel(text);

    // Measure the text as the box will wrap it: at most about two thirds of the screen wide.
    fl_font(font.face, font.size);
    int textWidth = Fl::w() * 2 / 3, textHeight = 0;
    // A non-zero starting width makes fltk wrap to it and set the width and height the text needs.
    // The height is then raised to the icon's 32 where there is an icon.
    fl_measure(label.c_str(), textWidth, textHeight, 0);
    textHeight = std::max(textHeight, icon ? kKesFltkIconSize : 0);
    const int textLeft = kMargin + (icon ? kKesFltkIconSize + kMargin : 0);
    // Three buttons: 3 x 81 - 6 = 237 pixels.
    const int buttonsWidth =
        static_cast<int>(answers.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // Wide enough for both the text row and the button row with margins.
    const int width = std::max(textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin);
    const int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

    KesFltkOwnDialog window((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height);
    std::string title;
    KesFltkSetCaption(window, title, caption);
    BoxState state;
    if (icon)
        new KesFltkMessageIcon(kMargin, kMargin, icon);
    // The box draws its label 3 pixels in from either side.
    auto* message = new Fl_Box(textLeft - 3, kMargin, textWidth + 6, textHeight);
    message->copy_label(label.c_str());
    message->labelfont(font.face);
    message->labelsize(font.size);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_TOP);

    // The default button (MB_DEFBUTTONn) has the focus when the box opens.
    const int defaultAnswer = KesMessageBoxDefault(type);
    // The button row is centred in the dialog.
    int x = (width - buttonsWidth) / 2;
    for (int answer : answers) {
        auto* button =
            new KesFltkPushButton(x, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
        button->SetText(KesMessageBoxButtonLabel(answer));
        button->labelfont(font.face);
        button->labelsize(font.size);
        button->callback(OnAnswer, &state);
        state.buttons.emplace_back(button, answer);
        window.AddStop(button);
        // The default button is both framed and focused, so Return and Space press it.
        if (answer == defaultAnswer) {
            window.SetDefault(button);
            window.FocusStop(button);
        }
        x += kButtonWidth + kButtonGap;
    }
    window.end();
    // Escape and the close box answer Cancel, and only where the box has it
    // (or its one button).
    int escapeAnswer = 0;
    if (std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end())
        escapeAnswer = IDCANCEL;
    else if (answers.size() == 1)
        escapeAnswer = answers.front();
    if (escapeAnswer)
        window.SetCancel([&state, escapeAnswer] { state.answer = escapeAnswer; });
    window.ShowModal();
    const std::string shown = "message box " + KesQuoted(caption) + ": " + KesQuoted(text);
    // Each turn notes the box as shown and waits for one batch of events.
    while (!state.answer && window.shown() && !KesCloseRequested()) {
        KesFltkNoteShown(shown);
        Fl::wait();
    }
    window.hide();
    // A box withdrawn by a close request answers KesMessageBoxWithdrawal(type). A window gone
    // without any answer gives the default answer.
    if (!state.answer && KesCloseRequested())
        return KesMessageBoxWithdrawal(type);
    return state.answer ? state.answer : defaultAnswer;
}
