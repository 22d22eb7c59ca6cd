// The classic look shared by the fltk driver's windows: fonts, colours and
// label texts.
#pragma once

#include <FL/Enumerations.H>

#include <string>

#include "KesGdi32.h"

// Registers the sans faces once, regular, bold, italic and bold italic, and
// the same of the narrow sans that stands in for "Ariel".
void KesFltkUseClassicLook();

struct KesFltkFont {
    Fl_Font face;
    int size;  // pixels
};

// The dialog font: 8-point MS Sans Serif, shown as 10 pixels of the sans face.
KesFltkFont KesFltkDialogFont();
// The face and pixel size closest to a logical font.
KesFltkFont KesFltkFontFor(const LOGFONTA& font);
int KesFltkPixelsForPoints(int points);
// MS Sans Serif, the face every template names, is a bitmap face narrower
// than the Arial-compatible sans that stands in for it: at 10/11 of its em
// the stand-in measures as the platform's face does, so texts wrap where
// they wrap there (an 8-point dialog: 10 pixels, base units 6 x 13).
int KesFltkSansSerifPixels(int emPixels);

// A Windows-1252 text as an fltk label: UTF-8, with '@' kept literal and
// '&' shown as it stands.
std::string KesFltkLabel(const std::string& ansi);
