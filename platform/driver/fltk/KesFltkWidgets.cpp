#include "KesFltkWidgets.h"

#include <algorithm>

#include "KesComctl32.h"
#include "KesFltkDriver.h"
#include "KesFltkLook.h"
#include "KesMachine.h"
#include "KesWindowSnapshot.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>

namespace {

DWORD StyleOf(HWND control) {
    return static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
}

// The user pressed a button: the model hears of it as a click.
void OnButton(Fl_Widget* widget, void* data) {
    auto* driver = static_cast<KesFltkDriver*>(data);
    HWND control = driver->ControlOf(widget);
    if (!control)
        return;
    if (auto* box = dynamic_cast<Fl_Check_Button*>(widget))  // the model decides the tick
        box->value(SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
    PostMessageA(control, BM_CLICK, 0, 0);
    driver->UserActed();
}

void OnEdit(Fl_Widget* widget, void* data) {
    auto* driver = static_cast<KesFltkDriver*>(data);
    HWND control = driver->ControlOf(widget);
    if (driver->Syncing() || !control)
        return;
    const std::string text = kes::machine::AnsiFromUtf8(static_cast<Fl_Input*>(widget)->value());
    if (text != KesWindowText(control))
        SetWindowTextA(control, text.c_str());
    driver->UserActed();
}

// The faces here are a little wider than the bitmap font the templates were
// laid out for: a label that would overflow its control is set a size or two
// smaller rather than clipped.
void FitLabel(Fl_Widget* widget, int textWidth) {
    if (!widget->label() || !*widget->label())
        return;
    for (int size = widget->labelsize(); size > 8; --size) {
        fl_font(widget->labelfont(), size);
        int width = textWidth, height = 0;
        fl_measure(widget->label(), width, height, 0);
        if (width <= textWidth && height <= widget->h())
            return;
        widget->labelsize(size - 1);
    }
}

void ApplyFont(Fl_Widget* widget, HWND control) {
    KesFltkFont font = KesFltkDialogFont();
    LOGFONTA logical = {};
    if (HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
        handle && GetObjectA(handle, sizeof logical, &logical) == static_cast<int>(sizeof logical))
        font = KesFltkFontFor(logical);
    widget->labelfont(font.face);
    widget->labelsize(font.size);
    if (auto* input = dynamic_cast<Fl_Input*>(widget)) {
        input->textfont(font.face);
        input->textsize(font.size);
    }
}

}  // namespace

KesFltkTopWindow::KesFltkTopWindow(HWND window, KesFltkDriver& owner)
    : Fl_Double_Window(0, 0, 1, 1), model(window), driver(owner) {
    end();
    callback(OnClose, this);
}

// The close box is the model's WM_CLOSE.
void KesFltkTopWindow::OnClose(Fl_Widget* widget, void* /*data*/) {
    auto* window = static_cast<KesFltkTopWindow*>(widget);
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
    // Escape presses Cancel where there is one, else it is the close box.
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::event_key() == FL_Escape) {
        if (HWND cancel = KesFindUsableControl(model, IDCANCEL))
            PostMessageA(cancel, BM_CLICK, 0, 0);
        else
            PostMessageA(model, WM_CLOSE, 0, 0);
        driver.UserActed();
        return 1;
    }
    return Fl_Double_Window::handle(event);
}

KesFltkPicture::KesFltkPicture(const KesImage& image) : Fl_Widget(0, 0, image.width, image.height) {
    SetImage(image);
}

void KesFltkPicture::SetImage(const KesImage& image) {
    rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    for (size_t i = 0; i < image.pixels.size() && i * 3 + 2 < rgb.size(); ++i) {
        const uint32_t pixel = image.pixels[i];
        rgb[i * 3] = static_cast<unsigned char>(pixel >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(pixel);
    }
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
    value = std::clamp(value, 0, 100);
    if (value != percent) {
        percent = value;
        redraw();
    }
}

void KesFltkProgress::draw() {
    draw_box(box(), FL_BACKGROUND_COLOR);
    const int left = x() + 2, top = y() + 2, width = w() - 4, height = h() - 4;
    if (width <= 0 || height <= 0)
        return;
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
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            widget = new Fl_Check_Button(0, 0, 1, 1);
        } else {
            auto* button = new Fl_Button(0, 0, 1, 1);
            button->box(FL_UP_BOX);
            if (type == BS_DEFPUSHBUTTON)
                button->shortcut(FL_Enter);
            widget = button;
        }
        widget->callback(OnButton, &driver);
    } else if (className == "EDIT") {
        auto* input = new Fl_Input(0, 0, 1, 1);
        input->box(FL_DOWN_BOX);
        input->when(FL_WHEN_CHANGED);
        input->callback(OnEdit, &driver);
        widget = input;
    } else if (className == PROGRESS_CLASSA) {
        widget = new KesFltkProgress(0, 0, 1, 1);
    } else if (className == "STATIC") {
        auto* box = new Fl_Box(0, 0, 1, 1);
        if ((style & SS_TYPEMASK) == SS_BLACKFRAME) {
            box->box(FL_BORDER_FRAME);
            box->color(FL_BLACK);
        } else if ((style & SS_TYPEMASK) == SS_ETCHEDHORZ) {
            box->box(FL_ENGRAVED_FRAME);
        } else {
            box->box(FL_NO_BOX);
        }
        widget = box;
    }
    return widget;
}

void KesFltkUpdateControl(Fl_Widget* widget, HWND control) {
    const std::string className = KesClassName(control);
    const DWORD style = StyleOf(control);
    const std::string text = KesWindowText(control);
    ApplyFont(widget, control);
    if (auto* box = dynamic_cast<Fl_Check_Button*>(widget)) {
        box->copy_label(KesFltkLabel(text, KesFltkAmpersand::Mnemonic).c_str());
        box->value(SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
        box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP |
                   (style & BS_MULTILINE ? FL_ALIGN_WRAP : 0));
        FitLabel(box, box->w() - box->h());
    } else if (auto* button = dynamic_cast<Fl_Button*>(widget)) {
        button->copy_label(KesFltkLabel(text, KesFltkAmpersand::Mnemonic).c_str());
    } else if (auto* input = dynamic_cast<Fl_Input*>(widget)) {
        const std::string utf8 = kes::machine::Utf8FromAnsi(text);
        if (utf8 != input->value())
            input->value(utf8.c_str());
    } else if (auto* bar = dynamic_cast<KesFltkProgress*>(widget)) {
        bar->SetPercent(KesProgressBarPercent(control));
    } else if (className == "STATIC" && KesIsTextStatic(style)) {
        const auto ampersand =
            style & SS_NOPREFIX ? KesFltkAmpersand::Literal : KesFltkAmpersand::Prefix;
        widget->copy_label(KesFltkLabel(text, ampersand).c_str());
        Fl_Align align = FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP;
        const DWORD type = style & SS_TYPEMASK;
        align |= type == SS_CENTER  ? FL_ALIGN_CENTER
                 : type == SS_RIGHT ? FL_ALIGN_RIGHT
                                    : FL_ALIGN_LEFT;
        widget->align(align);
        FitLabel(widget, widget->w() - 6);
    }
    widget->redraw();
}
