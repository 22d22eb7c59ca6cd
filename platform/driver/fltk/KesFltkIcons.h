// The pictures of the fltk driver: the classic message box icons, drawn at
// their 32 x 32 pixels, and the program's own icon for the window manager.
#pragma once

#include "KesUser32.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>

constexpr int kKesFltkIconSize = 32;

// The icon of a message box style (MB_ICONHAND, MB_ICONQUESTION,
// MB_ICONEXCLAMATION, MB_ICONINFORMATION); nothing for none.
class KesFltkMessageIcon : public Fl_Widget {
public:
    KesFltkMessageIcon(int x, int y, UINT icon);
    void draw() override;

private:
    UINT icon;
};

// The program's icon at 32 and at 16 pixels, with transparency.
const Fl_RGB_Image* KesFltkProgramIcon(int size);
