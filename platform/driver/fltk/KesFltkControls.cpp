/*
 * Implements the classic controls as fltk widgets that hold what the model tells them: each setter
 * converts the Windows-1252 text to UTF-8 or stores the look, then asks for a redraw, and draw()
 * paints from those fields with the classic drawing helpers. Texts are broken into lines by
 * KesWrapWords, measured by Measure in the current fltk font, so each draw() sets the font before
 * wrapping. A static whose text does not fit reports it through KesFltkNoteUnfitText and is then
 * drawn clipped.
 */
#include "KesFltkControls.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "KesFltkClassicDraw.h"
#include "KesFltkFitCheck.h"
#include "KesFltkTextWrap.h"
#include "KesMachine.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/fl_draw.H>

namespace {

constexpr int kCheckSize = 13;
constexpr int kCheckGap = 4;  // between the box and its text

// Widths are rounded to whole pixels, 12.5 becoming 13.
int Measure(std::string_view text) {
    return static_cast<int>(fl_width(text.data(), static_cast<int>(text.size())) + 0.5);
}

// The lines a text takes inside a width, in the current font.
std::vector<std::string> Lines(const std::string& text, int width, bool wrap) {
    // Without wrapping the width given is int's maximum, so no word is pushed onto a new line by
    // width.
    return KesWrapWords(text, wrap ? width : std::numeric_limits<int>::max(), Measure);
}

// What must fit across a box for its text to show whole: the widest word of
// a wrapped text, the widest line of one that is not.
int WidestUnbroken(const std::string& text, const std::vector<std::string>& lines, bool wrap) {
    int widest = 0;
    if (!wrap) {
        for (const std::string& line : lines)
            widest = std::max(widest, Measure(line));
        return widest;
    }
    // For a wrapped text the words are the runs between spaces and line feeds: "ab cd\nefg"
    // measures "ab", "cd" and "efg"; two separators in a row give an empty run of width zero, and
    // a missing separator ends the run at the text's end.
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find_first_of(" \n", start), text.size());
        widest = std::max(widest, Measure(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return widest;
}

void DrawLines(const std::vector<std::string>& lines, int x, int y, int w, Fl_Align align,
               bool enabled) {
    const int height = fl_height();
    // The first baseline is a font height less the descent below the top; each further line moves
    // down one fl_height().
    int baseline = y + height - fl_descent();
    for (const std::string& line : lines) {
        const int width = Measure(line);
        int at = x;
        // Centred and right-aligned lines are placed by their own width; any other align draws at
        // the left.
        if (align == FL_ALIGN_CENTER)
            at = x + (w - width) / 2;
        else if (align == FL_ALIGN_RIGHT)
            at = x + w - width;
        // Disabled lines are etched as KesFltkDrawMnemonicText etches them: white one pixel down
        // and right, then dark grey.
        if (!enabled) {
            fl_color(255, 255, 255);
            fl_draw(line.c_str(), static_cast<int>(line.size()), at + 1, baseline + 1);
            fl_color(128, 128, 128);
        } else {
            fl_color(0, 0, 0);
        }
        fl_draw(line.c_str(), static_cast<int>(line.size()), at, baseline);
        baseline += height;
    }
}

}  // namespace

KesFltkPushButton::KesFltkPushButton(int x, int y, int w, int h) : Fl_Button(x, y, w, h) {
    // The focus rectangle comes from SetLook, not from fltk's own focus, so fltk's focus box is
    // turned off.
    clear_visible_focus();
}

void KesFltkPushButton::SetText(const std::string& ansi) {
    // An unchanged text costs no conversion or redraw; SetLook and SetState likewise redraw only
    // on a change.
    if (ansi == ansiText)
        return;
    ansiText = ansi;
    utf8Text = kes::machine::Utf8FromAnsi(ansi);
    redraw();
}

void KesFltkPushButton::SetLook(bool isFramed, bool isFocused) {
    if (isFramed == framed && isFocused == focused)
        return;
    framed = isFramed;
    focused = isFocused;
    redraw();
}

char KesFltkPushButton::Mnemonic() const {
    // Scans the ANSI text rather than the UTF-8, so the mnemonic is one Windows-1252 byte; "&&" is
    // skipped as a plain ampersand, and a '&' as the last byte gives 0.
    for (size_t i = 0; i + 1 < ansiText.size(); ++i) {
        if (ansiText[i] != '&')
            continue;
        // CharUpperA given a pointer-sized value whose high word is zero upper-cases that single
        // character and returns it in the same form.
        if (ansiText[i + 1] != '&')
            return static_cast<char>(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(
                static_cast<uintptr_t>(static_cast<unsigned char>(ansiText[i + 1]))))));
        ++i;
    }
    return 0;
}

void KesFltkPushButton::draw() {
    KesFltkButtonLook look;
    look.framed = framed;
    look.focused = focused;
    // Pressed follows fltk's button value; enabled follows active_r(), so a deactivated parent
    // greys the button too.
    look.pressed = value() != 0;
    look.enabled = active_r() != 0;
    KesFltkDrawPushButton(x(), y(), w(), h(), utf8Text, labelfont(), labelsize(), look);
}

KesFltkCheckBox::KesFltkCheckBox(int x, int y, int w, int h) : Fl_Button(x, y, w, h) {
    clear_visible_focus();
    box(FL_NO_BOX);
}

void KesFltkCheckBox::SetText(const std::string& ansi, bool isMultiline) {
    utf8Text = kes::machine::Utf8FromAnsi(ansi);
    multiline = isMultiline;
    redraw();
}

void KesFltkCheckBox::SetState(bool isTicked, bool isFocused) {
    if (isTicked == ticked && isFocused == focused)
        return;
    ticked = isTicked;
    focused = isFocused;
    redraw();
}

void KesFltkCheckBox::draw() {
    // With no box, draw() fills the whole control in button grey before drawing anything on it.
    fl_color(192, 192, 192);
    fl_rectf(x(), y(), w(), h());
    // The box sits at the left, in the middle of the control's height.
    const int top = y() + (h() - kCheckSize) / 2;
    const bool enabled = active_r() != 0;
    // The well is white, but grey while the button is held down or the control is disabled.
    fl_color(value() || !enabled ? 192 : 255, value() || !enabled ? 192 : 255,
             value() || !enabled ? 192 : 255);
    fl_rectf(x() + 2, top + 2, kCheckSize - 4, kCheckSize - 4);
    KesFltkDrawSunkenEdge(x(), top, kCheckSize, kCheckSize);
    if (ticked) {
        // The classic tick: three pixels thick, down then up.
        enabled ? fl_color(0, 0, 0) : fl_color(128, 128, 128);
        // For x()=0 and top=0 each pass draws (3,5+i) to (5,7+i) and on to (9,3+i), i going 0, 1,
        // 2.
        for (int i = 0; i < 3; ++i) {
            fl_line(x() + 3, top + 5 + i, x() + 5, top + 7 + i);
            fl_line(x() + 5, top + 7 + i, x() + 9, top + 3 + i);
        }
    }
    // The text beside it, wrapped when the control is multi-line, in the middle.
    const int textLeft = x() + kCheckSize + kCheckGap;
    // Clamped at zero so a control narrower than the box and its gap gets an empty text area.
    const int textWidth = std::max(0, x() + w() - textLeft);
    fl_font(labelfont(), labelsize());
    // Lines are wrapped from the text without marks; a single line is drawn from the marked text
    // to underline its mnemonic, while several lines are drawn plain with no underline.
    const std::string plain = KesFltkWithoutMnemonics(utf8Text);
    const std::vector<std::string> lines = Lines(plain, textWidth, multiline);
    const int textHeight = static_cast<int>(lines.size()) * fl_height();
    // Text taller than the control starts at its top instead of above it.
    const int textTop = y() + std::max(0, (h() - textHeight) / 2);
    fl_push_clip(textLeft, y(), textWidth, h());
    if (lines.size() == 1)
        KesFltkDrawMnemonicText(utf8Text, textLeft, textTop + fl_height() - fl_descent(), enabled);
    else
        DrawLines(lines, textLeft, textTop, textWidth, FL_ALIGN_LEFT, enabled);
    fl_pop_clip();
    if (focused) {
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, Measure(line));
        // The rectangle hugs the widest line with a pixel to spare on each side, but is kept
        // within the text area and the control's height.
        KesFltkDrawFocusRect(textLeft - 1, std::max(y(), textTop - 1),
                             std::min(widest + 3, textWidth + 1), std::min(textHeight + 2, h()));
    }
}

KesFltkStatic::KesFltkStatic(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
    box(FL_NO_BOX);
}

void KesFltkStatic::SetText(const std::string& ansi, DWORD staticStyle) {
    const std::string utf8 = kes::machine::Utf8FromAnsi(ansi);
    // With SS_NOPREFIX the '&' signs are part of the text and kept; otherwise they are stripped
    // here, so draw() never sees marks.
    utf8Text = staticStyle & SS_NOPREFIX ? utf8 : KesFltkWithoutMnemonics(utf8);
    style = staticStyle;
    redraw();
}

void KesFltkStatic::draw() {
    // Only the type bits choose wrapping and alignment; flags such as SS_NOPREFIX play no part in
    // drawing.
    const DWORD type = style & SS_TYPEMASK;
    // Simple and left-no-wordwrap statics keep each line whole.
    const bool wrap = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    const Fl_Align align = type == SS_CENTER  ? FL_ALIGN_CENTER
                           : type == SS_RIGHT ? FL_ALIGN_RIGHT
                                              : FL_ALIGN_LEFT;
    fl_font(labelfont(), labelsize());
    const std::vector<std::string> lines = Lines(utf8Text, w(), wrap);
    // With wrapping a line only overflows through a word wider than the box, so the widest word is
    // what is checked against w().
    const int widest = WidestUnbroken(utf8Text, lines, wrap);
    // An empty line at the end (a text ending in a line feed) shows nothing.
    size_t shown = lines.size();
    while (shown > 0 && lines[shown - 1].empty())
        --shown;
    const int tall = static_cast<int>(shown) * fl_height();
    // Only lines before the trailing empty ones count toward the height; all lines are still
    // drawn, the empty ones showing nothing.
    if (widest > w() || tall > h())
        KesFltkNoteUnfitText(utf8Text, widest, tall, w(), h());
    fl_push_clip(x(), y(), w(), h());
    DrawLines(lines, x(), y(), w(), align, active_r() != 0);
    fl_pop_clip();
}
