// The standard controls in the classic look: push buttons with the default
// frame and the focus rectangle, check boxes, static texts that wrap their
// words. They never take fltk's keyboard focus: what has the focus comes
// from the model (or, in the driver's own dialogs, from the dialog).
#pragma once

#include <string>

#include "KesUser32.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl_Button.H>
#include <FL/Fl_Widget.H>

class KesFltkPushButton : public Fl_Button {
public:
    KesFltkPushButton(int x, int y, int w, int h);
    // Windows-1252, '&' before the mnemonic.
    void SetText(const std::string& ansi);
    void SetLook(bool framed, bool focused);
    // The letter the text underlines, upper-case Windows-1252; 0 for none.
    char Mnemonic() const;
    void draw() override;

private:
    std::string ansiText;
    std::string utf8Text;
    bool framed = false;
    bool focused = false;
};

class KesFltkCheckBox : public Fl_Button {
public:
    KesFltkCheckBox(int x, int y, int w, int h);
    void SetText(const std::string& ansi, bool multiline);
    void SetState(bool ticked, bool focused);
    void draw() override;

private:
    std::string utf8Text;
    bool multiline = false;
    bool ticked = false;
    bool focused = false;
};

// A static text: left, centred or right, its words wrapped inside its
// rectangle and what does not fit clipped, at the size of its font.
class KesFltkStatic : public Fl_Widget {
public:
    KesFltkStatic(int x, int y, int w, int h);
    // Windows-1252; style the static's (SS_LEFT, SS_CENTER, SS_RIGHT, SS_NOPREFIX, ...).
    void SetText(const std::string& ansi, DWORD style);
    void draw() override;

private:
    std::string utf8Text;  // '&' marks taken out
    DWORD style = SS_LEFT;
};
