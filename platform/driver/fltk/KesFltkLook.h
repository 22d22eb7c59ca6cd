// The classic look shared by the fltk driver's windows: fonts, colours and
// label texts.
#pragma once

#include <FL/Enumerations.H>

#include <string>

#include "KesGdi32.h"

// Registers the sans faces once: regular, bold, italic, bold italic.
void KesFltkUseClassicLook();

struct KesFltkFont {
    Fl_Font face;
    int size;  // pixels
};

// The dialog font: an 8-point sans serif, 11 pixels on a 96 dpi display.
KesFltkFont KesFltkDialogFont();
// The face and pixel size closest to a logical font.
KesFltkFont KesFltkFontFor(const LOGFONTA& font);
int KesFltkPixelsForPoints(int points);

// What a '&' in a control's text means.
enum class KesFltkAmpersand {
    Mnemonic,  // buttons: fltk underlines the next letter
    Prefix,    // statics: the prefix is dropped, "&&" shows one ampersand
    Literal,   // statics with SS_NOPREFIX, edits
};

// A Windows-1252 text as an fltk label: UTF-8, with '@' kept literal.
std::string KesFltkLabel(const std::string& ansi, KesFltkAmpersand ampersand);
