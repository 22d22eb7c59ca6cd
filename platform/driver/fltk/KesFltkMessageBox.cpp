
#include <algorithm>
#include <utility>
#include <vector>

#include "KesFltkDialogs.h"
#include "KesFltkLook.h"
#include "KesMessageBoxButtons.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

namespace {

constexpr int kIcon = 32;
constexpr int kMargin = 11;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// The classic icons, drawn rather than loaded.
class KesFltkIcon : public Fl_Widget {
public:
    KesFltkIcon(int x, int y, UINT type) : Fl_Widget(x, y, kIcon, kIcon), kind(type) {}
    void draw() override {
        const int cx = x() + kIcon / 2, cy = y() + kIcon / 2;
        fl_font(FL_HELVETICA_BOLD, 22);
        switch (kind) {
        case MB_ICONHAND:
            fl_color(200, 0, 0);
            fl_pie(x(), y(), kIcon, kIcon, 0, 360);
            fl_color(FL_WHITE);
            fl_line_style(FL_SOLID, 4);
            fl_line(cx - 7, cy - 7, cx + 7, cy + 7);
            fl_line(cx + 7, cy - 7, cx - 7, cy + 7);
            fl_line_style(0);
            break;
        case MB_ICONEXCLAMATION:
            fl_color(255, 220, 0);
            fl_polygon(cx, y() + 1, x() + kIcon - 1, y() + kIcon - 2, x() + 1, y() + kIcon - 2);
            fl_color(FL_BLACK);
            fl_loop(cx, y() + 1, x() + kIcon - 1, y() + kIcon - 2, x() + 1, y() + kIcon - 2);
            fl_draw("!", x(), y() + 6, kIcon, kIcon - 6, FL_ALIGN_CENTER);
            break;
        case MB_ICONQUESTION:
        case MB_ICONINFORMATION:
            fl_color(FL_WHITE);
            fl_pie(x(), y(), kIcon, kIcon, 0, 360);
            fl_color(FL_BLACK);
            fl_arc(x(), y(), kIcon, kIcon, 0, 360);
            fl_color(kind == MB_ICONQUESTION ? FL_DARK_GREEN : FL_BLUE);
            fl_draw(kind == MB_ICONQUESTION ? "?" : "i", x(), y(), kIcon, kIcon, FL_ALIGN_CENTER);
            break;
        default:
            break;
        }
    }

private:
    UINT kind;
};

struct BoxState {
    int answer = 0;
    int escapeAnswer = 0;  // 0: Escape and the close box do nothing
    std::vector<std::pair<Fl_Widget*, int>> buttons;
};

void OnAnswer(Fl_Widget* widget, void* data) {
    auto* state = static_cast<BoxState*>(data);
    for (const auto& [button, answer] : state->buttons)
        if (button == widget)
            state->answer = answer;
}

void OnEscape(Fl_Widget* /*window*/, void* data) {
    auto* state = static_cast<BoxState*>(data);
    if (state->escapeAnswer)
        state->answer = state->escapeAnswer;
}

}  // namespace

int KesFltkRunMessageBox(const std::string& text, const std::string& caption, UINT type) {
    KesFltkUseClassicLook();
    const std::vector<int> answers = KesMessageBoxButtons(type);
    const UINT icon = type & MB_ICONMASK;
    const KesFltkFont font = KesFltkDialogFont();
    const std::string label = KesFltkLabel(text, KesFltkAmpersand::Literal);

    // Measure the text as the box will wrap it: at most about two thirds of the screen wide.
    fl_font(font.face, font.size);
    int textWidth = Fl::w() * 2 / 3, textHeight = 0;
    fl_measure(label.c_str(), textWidth, textHeight, 0);
    textHeight = std::max(textHeight, icon ? kIcon : 0);
    const int textLeft = kMargin + (icon ? kIcon + kMargin : 0);
    const int buttonsWidth =
        static_cast<int>(answers.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int width = std::max(textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin);
    const int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

    Fl_Double_Window window((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height);
    window.copy_label(KesFltkLabel(caption, KesFltkAmpersand::Literal).c_str());
    BoxState state;
    if (icon)
        new KesFltkIcon(kMargin, kMargin, icon);
    // The box draws its label 3 pixels in from either side.
    auto* message = new Fl_Box(textLeft - 3, kMargin, textWidth + 6, textHeight);
    message->copy_label(label.c_str());
    message->labelfont(font.face);
    message->labelsize(font.size);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_TOP);

    const int defaultAnswer = KesMessageBoxDefault(type);
    int x = (width - buttonsWidth) / 2;
    for (int answer : answers) {
        auto* button =
            new Fl_Button(x, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
        button->copy_label(KesMessageBoxButtonName(answer));
        button->labelfont(font.face);
        button->labelsize(font.size);
        button->callback(OnAnswer, &state);
        state.buttons.emplace_back(button, answer);
        if (answer == defaultAnswer)
            button->shortcut(FL_Enter);
        x += kButtonWidth + kButtonGap;
    }
    window.end();
    // Escape and the close box answer Cancel, and only where the box has it
    // (or its one button).
    if (std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end())
        state.escapeAnswer = IDCANCEL;
    else if (answers.size() == 1)
        state.escapeAnswer = answers.front();
    window.callback(OnEscape, &state);
    window.set_modal();
    window.show();
    Fl::focus(&window);
    while (!state.answer && window.shown() && !KesCloseRequested())
        Fl::wait();
    window.hide();
    if (!state.answer && KesCloseRequested())
        return KesMessageBoxWithdrawal(type);
    return state.answer ? state.answer : defaultAnswer;
}
