#include "KesFltkLook.h"

#include <cstdlib>

#include "KesCrt.h"
#include "KesMachine.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>

namespace {

// Faces registered after the stock ones.
constexpr Fl_Font kRegular = FL_FREE_FONT;
constexpr Fl_Font kBold = FL_FREE_FONT + 1;
constexpr Fl_Font kItalic = FL_FREE_FONT + 2;
constexpr Fl_Font kBoldItalic = FL_FREE_FONT + 3;
constexpr Fl_Font kNarrowRegular = FL_FREE_FONT + 4;
constexpr Fl_Font kNarrowBold = FL_FREE_FONT + 5;
constexpr Fl_Font kNarrowItalic = FL_FREE_FONT + 6;
constexpr Fl_Font kNarrowBoldItalic = FL_FREE_FONT + 7;

// "Ariel", the face the pages' headings name, exists nowhere: the platform
// puts a face of its own in its place. The narrow sans is ours, so that
// each heading holds its text in the box its template gives it.
bool IsHeadingFace(const char* faceName) {
    return crt::CompareNoCase(faceName, "Ariel") == 0;
}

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
    Fl::set_font(kNarrowRegular, " Liberation Sans Narrow");
    Fl::set_font(kNarrowBold, "BLiberation Sans Narrow");
    Fl::set_font(kNarrowItalic, "ILiberation Sans Narrow");
    Fl::set_font(kNarrowBoldItalic, "PLiberation Sans Narrow");
    FL_NORMAL_SIZE = KesFltkDialogFont().size;
}

int KesFltkPixelsForPoints(int points) {
    return (points * 96 + 36) / 72;
}

int KesFltkSansSerifPixels(int emPixels) {
    return (emPixels * 10 + 5) / 11;
}

KesFltkFont KesFltkDialogFont() {
    return {kRegular, KesFltkSansSerifPixels(KesFltkPixelsForPoints(8))};
}

KesFltkFont KesFltkFontFor(const LOGFONTA& font) {
    const bool bold = font.lfWeight >= 600;
    const bool italic = font.lfItalic != 0;
    const bool narrow = IsHeadingFace(font.lfFaceName);
    const Fl_Font face = bold && italic ? (narrow ? kNarrowBoldItalic : kBoldItalic)
                         : bold         ? (narrow ? kNarrowBold : kBold)
                         : italic       ? (narrow ? kNarrowItalic : kItalic)
                                        : (narrow ? kNarrowRegular : kRegular);
    // A positive height is the character cell, a negative one the em: the
    // cell of these faces is about 1.15 em.
    int size = font.lfHeight < 0 ? -font.lfHeight : (font.lfHeight * 100 + 57) / 115;
    if (size == 0)
        return {face, KesFltkDialogFont().size};
    if (crt::CompareNoCase(font.lfFaceName, "MS Sans Serif") == 0)
        size = KesFltkSansSerifPixels(size);
    return {face, size};
}

std::string KesFltkLabel(const std::string& ansi) {
    std::string label;
    for (char c : kes::machine::Utf8FromAnsi(ansi)) {
        if (c == '@')
            label += '@';  // fltk reads "@@" as one '@', a lone one as a symbol
        label += c;
    }
    return label;
}
