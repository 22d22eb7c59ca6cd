/*
 * Draws the four message box icons with fltk's drawing calls inside a 32-pixel square at the
 * widget's corner. Each icon has a grey shadow set 2 pixels down and right. The program icon is
 * built as an RGBA image from a 32 x 32 grid of colours. It is made once for each size on first
 * use and kept for the program's life.
 */
#include "KesFltkIcons.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "KesFltkLook.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/fl_draw.H>

namespace {

// A speech balloon, white with a black edge and a tail down to the left.
void Balloon(int x, int y) {
    // An ellipse 28 x 22 at offset 1, with its shadow at offset 3. The tail is filled white, then
    // its two sides are drawn black over it.
    fl_color(128, 128, 128);  // its shadow
    fl_pie(x + 3, y + 3, 28, 22, 0, 360);
    fl_color(255, 255, 255);
    fl_pie(x + 1, y + 1, 28, 22, 0, 360);
    fl_polygon(x + 7, y + 18, x + 14, y + 21, x + 5, y + 29);
    fl_color(0, 0, 0);
    fl_arc(x + 1, y + 1, 28, 22, 0, 360);
    fl_line(x + 8, y + 20, x + 5, y + 29);
    fl_line(x + 5, y + 29, x + 14, y + 22);
}

// A negative height asks for a 20-pixel em, and bold weight is mapped through the shared font
// lookup. The sign is centred in the balloon's 28 x 22 box.
void BlueSign(int x, int y, const char* sign) {
    LOGFONTA bold = {};
    bold.lfHeight = -20;
    bold.lfWeight = FW_BOLD;
    const KesFltkFont font = KesFltkFontFor(bold);
    fl_color(0, 0, 255);
    fl_font(font.face, font.size);
    fl_draw(sign, x + 1, y + 1, 28, 22, FL_ALIGN_CENTER, nullptr, 0);
}

void Stop(int x, int y) {
    fl_color(128, 128, 128);
    fl_pie(x + 3, y + 3, 28, 28, 0, 360);
    fl_color(255, 0, 0);
    fl_pie(x + 1, y + 1, 28, 28, 0, 360);
    fl_color(0, 0, 0);
    fl_arc(x + 1, y + 1, 28, 28, 0, 360);
    fl_color(255, 255, 255);
    // Three-pixel square-capped strokes make the cross. The style is reset afterwards so later
    // drawing is not thick.
    fl_line_style(FL_SOLID | FL_CAP_SQUARE, 3);
    fl_line(x + 10, y + 10, x + 20, y + 20);
    fl_line(x + 20, y + 10, x + 10, y + 20);
    fl_line_style(0);
}

// A triangle with shadow, yellow fill and black outline, then the bar and the dot of the mark.
void Exclamation(int x, int y) {
    fl_color(128, 128, 128);
    fl_polygon(x + 17, y + 3, x + 32, y + 31, x + 3, y + 31);
    fl_color(255, 255, 0);
    fl_polygon(x + 15, y + 1, x + 30, y + 29, x + 1, y + 29);
    fl_color(0, 0, 0);
    fl_loop(x + 15, y + 1, x + 30, y + 29, x + 1, y + 29);
    fl_rectf(x + 14, y + 9, 3, 12);
    fl_rectf(x + 14, y + 23, 3, 3);
}

// Grid values are 0xAARRGGBB, and zero leaves a pixel fully transparent. Later fills overwrite
// earlier ones, so the order of calls gives the layering.
std::unique_ptr<Fl_RGB_Image> MakeProgramIcon(int size) {
    // Drawn on a 32-pixel grid and sampled down for smaller sizes.
    std::vector<uint32_t> grid(32 * 32, 0);
    auto fill = [&grid](int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                grid[static_cast<size_t>(y * 32 + x)] = colour;
    };
    const uint32_t black = 0xFF000000, grey = 0xFFC0C0C0, dark = 0xFF808080, white = 0xFFFFFFFF;
    const uint32_t navy = 0xFF000080, yellow = 0xFFFFFF00, green = 0xFF00C000;
    fill(2, 2, 30, 24, black);  // the monitor
    fill(3, 3, 29, 23, grey);
    fill(3, 3, 29, 4, white);
    fill(5, 5, 27, 21, dark);
    fill(6, 6, 27, 21, navy);  // its screen, with stars
    for (const auto& [x, y] : {std::pair{9, 8}, {21, 7}, {14, 12}, {24, 15}, {8, 17}, {18, 18}})
        fill(x, y, x + 1, y + 1, yellow);
    fill(12, 24, 20, 27, dark);  // the stand
    fill(7, 27, 25, 30, black);
    fill(8, 28, 24, 29, grey);
    // A green arrow into the screen: installing.
    fill(15, 5, 18, 13, green);
    // The arrow head narrows one pixel a side each row. Row 0 covers x 13 to 19 at y 13, and row 3
    // covers only x 16 at y 16.
    for (int row = 0; row < 4; ++row)
        fill(13 + row, 13 + row, 20 - row, 14 + row, green);

    // For size 16 the step is 2, taking every second pixel of every second row. For 32 the step is
    // 1 and every pixel is copied.
    const int step = 32 / size;
    auto* pixels = new unsigned char[static_cast<size_t>(size * size * 4)];
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t colour = grid[static_cast<size_t>(y * step * 32 + x * step)];
            unsigned char* out = pixels + (y * size + x) * 4;
            // Split into red, green, blue and alpha bytes, the order a 4-channel fltk image holds.
            out[0] = static_cast<unsigned char>(colour >> 16);
            out[1] = static_cast<unsigned char>(colour >> 8);
            out[2] = static_cast<unsigned char>(colour);
            out[3] = static_cast<unsigned char>(colour >> 24);
        }
    }
    auto image = std::make_unique<Fl_RGB_Image>(pixels, size, size, 4);
    image->alloc_array = 1;  // the image frees its pixels
    return image;
}

}  // namespace

// Only the MB_ICONMASK bits are kept, so button and default flags in the type do not affect the
// switch.
KesFltkMessageIcon::KesFltkMessageIcon(int x, int y, UINT iconType)
    : Fl_Widget(x, y, kKesFltkIconSize, kKesFltkIconSize), icon(iconType & MB_ICONMASK) {}

void KesFltkMessageIcon::draw() {
    switch (icon) {
    case MB_ICONHAND:
        Stop(x(), y());
        break;
    case MB_ICONEXCLAMATION:
        Exclamation(x(), y());
        break;
    case MB_ICONQUESTION:
        Balloon(x(), y());
        BlueSign(x(), y(), "?");
        break;
    case MB_ICONINFORMATION:
        Balloon(x(), y());
        BlueSign(x(), y(), "i");
        break;
    // No icon style, or one not listed, draws nothing.
    default:
        break;
    }
}

// Sizes of 32 and above get the large image, and all others the 16-pixel one.
const Fl_RGB_Image* KesFltkProgramIcon(int size) {
    static const std::unique_ptr<Fl_RGB_Image> large = MakeProgramIcon(32);
    static const std::unique_ptr<Fl_RGB_Image> small = MakeProgramIcon(16);
    return size >= 32 ? large.get() : small.get();
}
