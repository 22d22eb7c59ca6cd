/*
 * Turns the model's controls into fltk widgets and keeps them in step with it. KesFltkMakeControl
 * picks a widget from the control's class name and style, and KesFltkUpdateControl later copies
 * text, check state, default look, focus, font, progress and edit selection from the control into
 * that widget. User input travels the other way as messages to the model: a button press posts
 * BM_CLICK, an edit's change sets the model's text, a click in an edit posts WM_LBUTTONDOWN, and
 * keys go to the driver's KeyPressed, each followed by UserActed. Text is Windows-1252 on the
 * model's side and UTF-8 on fltk's.
 */
#include "KesFltkWidgets.h"

#include <algorithm>

#include "KesComctl32.h"
#include "KesFltkControls.h"
#include "KesFltkDriver.h"
#include "KesFltkKeys.h"
#include "KesFltkLook.h"
#include "KesMachine.h"
#include "KesWindowSnapshot.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

namespace {

DWORD StyleOf(HWND control) {
    return static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
}

// The user pressed a button: the model hears of it as a click (which gives
// the button the focus, as a mouse press does).
void OnButton(Fl_Widget* widget, void* data) {
    // data is the driver that KesFltkMakeControl registered with the callback.
    auto* driver = static_cast<KesFltkDriver*>(data);
    HWND control = driver->ControlOf(widget);
    // A widget the driver maps to no control does nothing.
    if (!control)
        return;
    // Posted, not sent: the model handles the click from its queue after this callback has
    // returned.
    PostMessageA(control, BM_CLICK, 0, 0);
    driver->UserActed();
}

void OnEdit(Fl_Widget* widget, void* data) {
    auto* driver = static_cast<KesFltkDriver*>(data);
    HWND control = driver->ControlOf(widget);
    // Nothing reaches the model while the driver reports Syncing() or when the widget has no
    // control.
    if (driver->Syncing() || !control)
        return;
    const std::string text = kes::machine::AnsiFromUtf8(static_cast<Fl_Input*>(widget)->value());
    // The widget's UTF-8 text is converted back to Windows-1252 and written only when it differs,
    // so an unchanged text is not set again.
    if (text != KesWindowText(control))
        SetWindowTextA(control, text.c_str());
    driver->UserActed();
}

void ApplyFont(Fl_Widget* widget, HWND control) {
    // The dialog font stays unless the control has a font whose LOGFONTA GetObjectA fills
    // completely; a null handle or a short read keeps the default.
    KesFltkFont font = KesFltkDialogFont();
    LOGFONTA logical = {};
    if (HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
        handle && GetObjectA(handle, sizeof logical, &logical) == static_cast<int>(sizeof logical))
        font = KesFltkFontFor(logical);
    widget->labelfont(font.face);
    widget->labelsize(font.size);
    // An input draws its typed text with textfont and textsize, so these are set as well as the
    // label's font.
    if (auto* input = dynamic_cast<Fl_Input*>(widget)) {
        input->textfont(font.face);
        input->textsize(font.size);
    }
}

// Where the first `count` Windows-1252 characters of a text end in its UTF-8 form.
int Utf8Offset(const std::string& ansi, DWORD count) {
    // A count past the text is clamped to its length; for example "Caf\xE9!" with count 4 converts
    // "Caf\xE9", whose UTF-8 form is 5 bytes, so 5 is returned.
    const size_t end = std::min<size_t>(count, ansi.size());
    return static_cast<int>(kes::machine::Utf8FromAnsi(ansi.substr(0, end)).size());
}

}  // namespace

KesFltkTopWindow::KesFltkTopWindow(HWND window, KesFltkDriver& owner)
    : Fl_Double_Window(0, 0, 1, 1), model(window), driver(owner) {
    // Ends the group the constructor opened, so widgets created afterwards are not added to this
    // window automatically.
    end();
    callback(OnClose, this);
}

// The close box is the model's WM_CLOSE.
void KesFltkTopWindow::OnClose(Fl_Widget* widget, void* /*data*/) {
    auto* window = static_cast<KesFltkTopWindow*>(widget);
    // While the model's window is disabled (under a modal one) the close box does nothing.
    if (!IsWindowEnabled(window->model))
        return;
    PostMessageA(window->model, WM_CLOSE, 0, 0);
    window->driver.UserActed();
}

int KesFltkTopWindow::handle(int event) {
    const bool input = event == FL_PUSH || event == FL_KEYBOARD || event == FL_SHORTCUT;
    // A window disabled by a modal one above it takes no input.
    if (input && !IsWindowEnabled(model))
        return 1;
    if (event == FL_KEYBOARD) {
        // Every key goes to the driver with the top window's handle; returning 1 keeps fltk from
        // offering it again as a shortcut.
        driver.KeyPressed(model);
        return 1;
    }
    // fltk's own shortcuts (a label's '&' with Alt, Escape hiding the
    // window) stay out: the model's dialog keys decide.
    if (event == FL_SHORTCUT)
        return 1;
    return Fl_Double_Window::handle(event);
}

KesFltkEdit::KesFltkEdit(KesFltkDriver& owner) : Fl_Input(0, 0, 1, 1), driver(owner) {
    box(FL_DOWN_BOX);
    selection_color(fl_rgb_color(0, 0, 128));
    // FL_WHEN_CHANGED runs OnEdit on every change of the text, not only when the field loses
    // focus.
    when(FL_WHEN_CHANGED);
    callback(OnEdit, &driver);
}

int KesFltkEdit::handle(int event) {
    HWND control = driver.ControlOf(this);
    if (event == FL_KEYBOARD && control) {
        KesKeyStroke stroke;
        // Only dialog keys go to the model; any other key falls through to Fl_Input, which types
        // it.
        if (KesFltkEventKeyStroke(stroke) && KesFltkIsDialogKey(stroke)) {
            driver.KeyPressed(control);
            return 1;
        }
    }
    // A click in the edit gives it the model's focus.
    if (event == FL_PUSH && control && IsWindowEnabled(control)) {
        // After the model hears of the click, Fl_Input still handles the push below and places the
        // caret.
        PostMessageA(control, WM_LBUTTONDOWN, 0, 0);
        driver.UserActed();
    }
    return Fl_Input::handle(event);
}

KesFltkPicture::KesFltkPicture(const KesImage& image) : Fl_Widget(0, 0, image.width, image.height) {
    SetImage(image);
}

void KesFltkPicture::SetImage(const KesImage& image) {
    // Three bytes per pixel; the loop stops at whichever ends first, the pixels or the buffer.
    rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    for (size_t i = 0; i < image.pixels.size() && i * 3 + 2 < rgb.size(); ++i) {
        const uint32_t pixel = image.pixels[i];
        // Each pixel packs red in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x00FF8000
        // gives 255, 128, 0.
        rgb[i * 3] = static_cast<unsigned char>(pixel >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(pixel);
    }
    // Fl_RGB_Image draws from rgb in place, so that buffer is a member that lives as long as
    // picture.
    picture = std::make_unique<Fl_RGB_Image>(rgb.data(), image.width, image.height, 3);
    size(image.width, image.height);
    redraw();
}

void KesFltkPicture::draw() {
    if (picture)
        picture->draw(x(), y(), w(), h());
}

KesFltkProgress::KesFltkProgress(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
    box(FL_THIN_DOWN_BOX);
}

void KesFltkProgress::SetPercent(int value) {
    // Out-of-range values are pinned, e.g. 150 becomes 100 and -5 becomes 0; redraw happens only
    // on a change.
    value = std::clamp(value, 0, 100);
    if (value != percent) {
        percent = value;
        redraw();
    }
}

void KesFltkProgress::draw() {
    draw_box(box(), FL_BACKGROUND_COLOR);
    // The bar is drawn 2 pixels inside the sunken box; a box too small for that shows only the
    // well.
    const int left = x() + 2, top = y() + 2, width = w() - 4, height = h() - 4;
    if (width <= 0 || height <= 0)
        return;
    // Blocks are height*2/3 wide (at least 2) with 2-pixel gaps, the last one cut at the filled
    // edge: width 100, height 12, 45% gives filled 45 and blocks at 0, 10, 20, 30 (8 wide) and 40
    // (5 wide).
    const int filled = width * percent / 100;
    const int block = std::max(2, height * 2 / 3);
    fl_color(0, 0, 128);
    for (int at = 0; at < filled; at += block + 2)
        fl_rectf(left + at, top, std::min(block, filled - at), height);
}

Fl_Widget* KesFltkMakeControl(HWND control, KesFltkDriver& driver) {
    const std::string className = KesClassName(control);
    const DWORD style = StyleOf(control);
    Fl_Widget* widget = nullptr;
    if (className == "BUTTON") {
        const DWORD type = style & BS_TYPEMASK;
        // Only the two checkbox types get a checkbox; every other button style becomes a push
        // button, and both report presses through OnButton.
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
            widget = new KesFltkCheckBox(0, 0, 1, 1);
        else
            widget = new KesFltkPushButton(0, 0, 1, 1);
        widget->callback(OnButton, &driver);
    } else if (className == "EDIT") {
        widget = new KesFltkEdit(driver);
    } else if (className == PROGRESS_CLASSA) {
        widget = new KesFltkProgress(0, 0, 1, 1);
    } else if (className == "STATIC") {
        if ((style & SS_TYPEMASK) == SS_BLACKFRAME) {
            widget = new Fl_Box(FL_BORDER_FRAME, 0, 0, 1, 1, nullptr);
            widget->color(FL_BLACK);
        } else if ((style & SS_TYPEMASK) == SS_ETCHEDHORZ) {
            widget = new Fl_Box(FL_ENGRAVED_FRAME, 0, 0, 1, 1, nullptr);
        } else {
            widget = new KesFltkStatic(0, 0, 1, 1);
        }
    }
    // Any class not matched above yields null.
    return widget;
}

void KesFltkUpdateControl(Fl_Widget* widget, HWND control) {
    const DWORD style = StyleOf(control);
    const std::string text = KesWindowText(control);
    // Focus is read from the model's GetFocus, not from fltk's focus.
    const bool focused = GetFocus() == control;
    ApplyFont(widget, control);
    if (auto* box = dynamic_cast<KesFltkCheckBox*>(widget)) {
        box->SetText(text, (style & BS_MULTILINE) != 0);
        box->SetState(SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED, focused);
    } else if (auto* button = dynamic_cast<KesFltkPushButton*>(widget)) {
        button->SetText(text);
        // A button looks like the default one when its style says BS_DEFPUSHBUTTON.
        button->SetLook((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON, focused);
    } else if (auto* input = dynamic_cast<Fl_Input*>(widget)) {
        const std::string utf8 = kes::machine::Utf8FromAnsi(text);
        // An unchanged text leaves the input alone, so the caret the user placed is kept.
        if (utf8 != input->value()) {
            input->value(utf8.c_str());
            // The caret where the control has it: a text set anew shows its
            // start, as a long path shows its drive, and typing goes on at
            // the character typed.
            KesFltkShowSelection(widget, control);
        }
    } else if (auto* bar = dynamic_cast<KesFltkProgress*>(widget)) {
        bar->SetPercent(KesProgressBarPercent(control));
    } else if (auto* label = dynamic_cast<KesFltkStatic*>(widget)) {
        label->SetText(text, style);
    }
    widget->redraw();
}

void KesFltkShowSelection(Fl_Widget* widget, HWND control) {
    auto* input = dynamic_cast<Fl_Input*>(widget);
    if (!input)
        return;
    DWORD start = 0, end = 0;
    // EM_GETSEL fills start and end with character offsets into the Windows-1252 text.
    SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    const std::string text = KesWindowText(control);
    // The caret at the selection's end, the mark at its start.
    input->position(Utf8Offset(text, end), Utf8Offset(text, start));
}
