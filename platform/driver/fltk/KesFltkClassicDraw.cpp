/*
 * Draws the classic look with fltk's primitives. DrawEdge paints a two-pixel bevel from four
 * greys, and the button face, the sunken well and the push button each pass it their own greys.
 * Texts with '&' marks go through MnemonicOffset, which strips the marks and finds the byte where
 * the underline starts, so stripping, measuring and drawing all agree on which letter is marked.
 * Each drawer sets fltk's colour itself; only the push button sets the font, and the mnemonic
 * helpers measure and draw in whatever font is current.
 */
#include "KesFltkClassicDraw.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/fl_draw.H>

namespace {

void Colour(unsigned char grey) {
    fl_color(grey, grey, grey);
}

// The greys of a two-pixel edge, outer ring then inner ring.
struct EdgeGreys {
    unsigned char outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};

// Each ring's top and left lines stop one pixel short of the far corner, which the bottom and
// right lines then take, so the bottom-right grey wins at the corners; for x=0 and w=10, right is
// 9, the outer top row runs 0 to 8 and the right column covers pixel 9.
void DrawEdge(int x, int y, int w, int h, EdgeGreys greys) {
    const int right = x + w - 1, bottom = y + h - 1;
    Colour(greys.outerTopLeft);
    fl_xyline(x, y, right - 1);
    fl_yxline(x, y, bottom - 1);
    Colour(greys.outerBottomRight);
    fl_xyline(x, bottom, right);
    fl_yxline(right, y, bottom);
    Colour(greys.innerTopLeft);
    fl_xyline(x + 1, y + 1, right - 2);
    fl_yxline(x + 1, y + 1, bottom - 2);
    Colour(greys.innerBottomRight);
    fl_xyline(x + 1, bottom - 1, right - 1);
    fl_yxline(right - 1, y + 1, bottom - 1);
}

// The letter after the first lone '&', as a byte offset into the text without marks.
size_t MnemonicOffset(const std::string& utf8Text, std::string& plain) {
    // npos means no mnemonic; for "Sa&ve &&Exit" plain becomes "Save &Exit" and the offset is 2,
    // the byte of 'v', while "&&" copies one '&' and never sets the offset.
    size_t offset = std::string::npos;
    plain.clear();
    for (size_t i = 0; i < utf8Text.size(); ++i) {
        if (utf8Text[i] == '&') {
            if (++i == utf8Text.size())
                break;  // a lone '&' at the end shows nothing
            // Only the first marked letter is underlined; later marks are still stripped.
            if (utf8Text[i] != '&' && offset == std::string::npos)
                offset = plain.size();
        }
        plain += utf8Text[i];
    }
    return offset;
}

}  // namespace

void KesFltkDrawButtonFace(int x, int y, int w, int h, bool pressed) {
    Colour(192);
    fl_rectf(x, y, w, h);
    // Below four pixels the two-pixel edges on opposite sides would overlap, so only the flat grey
    // fill is drawn.
    if (w < 4 || h < 4)
        return;
    // Pressed: a black frame with a dark grey ring inside it and no highlight.
    if (pressed) {
        Colour(0);
        fl_rect(x, y, w, h);
        Colour(128);
        fl_rect(x + 1, y + 1, w - 2, h - 2);
        return;
    }
    DrawEdge(x, y, w, h, {255, 0, 223, 128});
}

void KesFltkDrawSunkenEdge(int x, int y, int w, int h) {
    if (w < 4 || h < 4)
        return;
    // The raised greys turned round: dark grey and black above and left, white and light grey
    // below and right.
    DrawEdge(x, y, w, h, {128, 255, 0, 223});
}

void KesFltkDrawFocusRect(int x, int y, int w, int h) {
    if (w < 2 || h < 2)
        return;
    Colour(0);
    // Every other pixel, round the rectangle.
    for (int at = x; at < x + w; at += 2) {
        fl_point(at, y);
        fl_point(at, y + h - 1);
    }
    for (int at = y; at < y + h; at += 2) {
        fl_point(x, at);
        fl_point(x + w - 1, at);
    }
}

void KesFltkDrawPushButton(int x, int y, int w, int h, const std::string& utf8Text, Fl_Font face,
                           int size, const KesFltkButtonLook& look) {
    if (look.framed) {
        Colour(0);
        fl_rect(x, y, w, h);
        KesFltkDrawButtonFace(x + 1, y + 1, w - 2, h - 2, look.pressed);
    } else {
        KesFltkDrawButtonFace(x, y, w, h, look.pressed);
    }
    fl_font(face, size);
    const int shift = look.pressed ? 1 : 0;
    const int textWidth = KesFltkMnemonicTextWidth(utf8Text);
    // Centres the font's height in the box: for h=23, fl_height 13 and descent 3, the baseline is
    // y+18-3 = y+15; pressed, the text moves one pixel right and down.
    const int baseline = y + (h + fl_height()) / 2 - fl_descent() + shift;
    // The text is clipped inside the two-pixel edge so a label wider than the button does not
    // paint over it.
    fl_push_clip(x + 2, y + 2, w - 4, h - 4);
    KesFltkDrawMnemonicText(utf8Text, x + (w - textWidth) / 2 + shift, baseline, look.enabled);
    fl_pop_clip();
    // The focus rectangle sits four pixels in, inside both the frame and the edge.
    if (look.focused)
        KesFltkDrawFocusRect(x + 4, y + 4, w - 8, h - 8);
}

std::string KesFltkWithoutMnemonics(const std::string& utf8Text) {
    std::string plain;
    MnemonicOffset(utf8Text, plain);
    return plain;
}

int KesFltkMnemonicTextWidth(const std::string& utf8Text) {
    const std::string plain = KesFltkWithoutMnemonics(utf8Text);
    return static_cast<int>(fl_width(plain.c_str(), static_cast<int>(plain.size())) + 0.5);
}

int KesFltkDrawMnemonicText(const std::string& utf8Text, int x, int baseline, bool enabled) {
    std::string plain;
    const size_t offset = MnemonicOffset(utf8Text, plain);
    const auto width = [&plain](size_t count) {
        return static_cast<int>(fl_width(plain.c_str(), static_cast<int>(count)) + 0.5);
    };
    auto draw = [&](int dx, int dy) {
        fl_draw(plain.c_str(), static_cast<int>(plain.size()), x + dx, baseline + dy);
        if (offset != std::string::npos) {
            size_t end = offset + 1;
            // The underline covers the whole UTF-8 character: continuation bytes (10xxxxxx) after
            // the marked byte are taken in, so a two-byte letter gives end = offset+2.
            while (end < plain.size() && (static_cast<unsigned char>(plain[end]) & 0xC0) == 0x80)
                ++end;
            // width() measures a prefix of the plain bytes, so the line runs from the letter's
            // left edge to a pixel before the next letter, one pixel below the baseline.
            fl_xyline(x + dx + width(offset), baseline + dy + 1, x + dx + width(end) - 1);
        }
    };
    // Disabled text is etched: a white copy one pixel down and right, then the dark grey text over
    // it.
    if (!enabled) {
        Colour(255);
        draw(1, 1);
        Colour(128);
    } else {
        Colour(0);
    }
    draw(0, 0);
    // The plain text's width, rounded as KesFltkMnemonicTextWidth rounds it.
    return width(plain.size());
}
