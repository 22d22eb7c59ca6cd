// The widgets that stand for the model's windows in the fltk driver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KesDisplayDriver.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>

class KesFltkDriver;

// A real window for a top-level window of the model. Keys go to the model,
// to the control that has its focus; the close box is the model's WM_CLOSE.
class KesFltkTopWindow : public Fl_Double_Window {
public:
    KesFltkTopWindow(HWND window, KesFltkDriver& driver);
    int handle(int event) override;

    HWND Model() const { return model; }
    // The caption shown, in UTF-8 (the window shows this string).
    std::string caption;

private:
    static void OnClose(Fl_Widget* widget, void* data);
    HWND model;
    KesFltkDriver& driver;
};

// An edit control: it types its own text (the model hears every change),
// and hands the dialog keys and a click that gives it the focus to the model.
class KesFltkEdit : public Fl_Input {
public:
    explicit KesFltkEdit(KesFltkDriver& driver);
    int handle(int event) override;

private:
    KesFltkDriver& driver;
};

// A picture the program drew into a window with StretchDIBits.
class KesFltkPicture : public Fl_Widget {
public:
    explicit KesFltkPicture(const KesImage& image);
    void SetImage(const KesImage& image);
    void draw() override;

private:
    std::vector<unsigned char> rgb;
    std::unique_ptr<Fl_RGB_Image> picture;
};

// The classic progress bar: a sunken well filled with blocks.
class KesFltkProgress : public Fl_Widget {
public:
    KesFltkProgress(int x, int y, int w, int h);
    void SetPercent(int value);
    void draw() override;

private:
    int percent = 0;
};

// A widget for a control of the given class and style, null for windows
// that show nothing of their own (dialogs, pages).
Fl_Widget* KesFltkMakeControl(HWND control, KesFltkDriver& driver);
// Brings the widget's text, state, focus and font up to date with the control.
void KesFltkUpdateControl(Fl_Widget* widget, HWND control);
// Shows the model's selection of an edit in its widget.
void KesFltkShowSelection(Fl_Widget* widget, HWND control);
