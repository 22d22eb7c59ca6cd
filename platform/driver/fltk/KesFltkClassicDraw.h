// Drawing in the classic look: the 3D edges of buttons and wells, the
// dotted focus rectangle, the default button's dark frame, texts with their
// mnemonic underlined. Called from widgets' draw().
#pragma once

#include <FL/Enumerations.H>

#include <string>

// A raised button face and its two-pixel edge (white and light grey above
// and left, dark grey and black below and right); pressed, a flat shadow.
void KesFltkDrawButtonFace(int x, int y, int w, int h, bool pressed);
// The sunken two-pixel edge of a well (an edit, a check box).
void KesFltkDrawSunkenEdge(int x, int y, int w, int h);
// The dotted focus rectangle.
void KesFltkDrawFocusRect(int x, int y, int w, int h);

// A push button: the dark frame when it is the default one, the focus
// rectangle inside when it has the focus, its text centred.
struct KesFltkButtonLook {
    bool framed = false;
    bool focused = false;
    bool pressed = false;
    bool enabled = true;
};
void KesFltkDrawPushButton(int x, int y, int w, int h, const std::string& utf8Text, Fl_Font face,
                           int size, const KesFltkButtonLook& look);

// A text with '&' marking the mnemonic ("&&" a plain ampersand), drawn from
// (x, baseline) with that letter underlined; returns the width drawn.
// Disabled texts are etched, as the classic look greys them.
int KesFltkDrawMnemonicText(const std::string& utf8Text, int x, int baseline, bool enabled);
// The width the text takes, its '&' marks left out.
int KesFltkMnemonicTextWidth(const std::string& utf8Text);
// The text without its '&' marks.
std::string KesFltkWithoutMnemonics(const std::string& utf8Text);
