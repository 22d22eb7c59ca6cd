#include "KesFltkLook.h"

#include <cstdlib>

#include "KesMachine.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>

namespace {

// Faces registered after the stock ones.
constexpr Fl_Font kRegular = FL_FREE_FONT;
constexpr Fl_Font kBold = FL_FREE_FONT + 1;
constexpr Fl_Font kItalic = FL_FREE_FONT + 2;
constexpr Fl_Font kBoldItalic = FL_FREE_FONT + 3;

}  // namespace

void KesFltkUseClassicLook() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Fl::scheme("base");
    Fl::background(192, 192, 192);
    Fl::background2(255, 255, 255);
    Fl::foreground(0, 0, 0);
    Fl::set_font(kRegular, " Liberation Sans");
    Fl::set_font(kBold, "BLiberation Sans");
    Fl::set_font(kItalic, "ILiberation Sans");
    Fl::set_font(kBoldItalic, "PLiberation Sans");
    FL_NORMAL_SIZE = KesFltkDialogFont().size;
}

int KesFltkPixelsForPoints(int points) {
    return (points * 96 + 36) / 72;
}

KesFltkFont KesFltkDialogFont() {
    return {kRegular, KesFltkPixelsForPoints(8)};
}

KesFltkFont KesFltkFontFor(const LOGFONTA& font) {
    const bool bold = font.lfWeight >= 600;
    const bool italic = font.lfItalic != 0;
    const Fl_Font face = bold && italic ? kBoldItalic : bold ? kBold : italic ? kItalic : kRegular;
    // A positive height is the character cell, a negative one the em: the
    // cell of these faces is about 1.15 em.
    int size = font.lfHeight < 0 ? -font.lfHeight : (font.lfHeight * 100 + 57) / 115;
    if (size == 0)
        size = KesFltkDialogFont().size;
    return {face, size};
}

std::string KesFltkLabel(const std::string& ansi, KesFltkAmpersand ampersand) {
    std::string label;
    const std::string utf8 = kes::machine::Utf8FromAnsi(ansi);
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '@') {
            label += "@@";
        } else if (c == '&' && ampersand == KesFltkAmpersand::Prefix) {
            // A static shows "&&" as one ampersand and drops a lone prefix.
            if (i + 1 < utf8.size() && utf8[i + 1] == '&')
                label += utf8[++i];
        } else {
            label += c;
        }
    }
    return label;
}
