#include "KesFltkWindowManners.h"

#include "KesFltkIcons.h"
#include "KesMachine.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>
#include <FL/x.H>

void KesFltkUseWindowManners() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Fl_Window::default_xclass("kessetup");
    const Fl_RGB_Image* icons[] = {KesFltkProgramIcon(32), KesFltkProgramIcon(16)};
    Fl_Window::default_icons(icons, 2);
}

void KesFltkSetCaption(Fl_Window& window, std::string& storage, const std::string& ansi) {
    const std::string utf8 = kes::machine::Utf8FromAnsi(ansi);
    if (window.label() && storage == utf8)
        return;
    storage = utf8;
    // The icon's name is the whole caption too, not the part after a '/'.
    window.label(storage.c_str(), storage.c_str());
    KesFltkFixCaption(window);
}

void KesFltkFixCaption(Fl_Window& window) {
    if (!window.shown() || !fl_xid(&window))
        return;
    // The legacy properties hold Latin-1 (STRING), or compound text for
    // characters beyond it; fltk put the UTF-8 bytes there.
    char* list[] = {const_cast<char*>(window.label() ? window.label() : "")};
    XTextProperty property;
    if (Xutf8TextListToTextProperty(fl_display, list, 1, XStdICCTextStyle, &property) != Success)
        return;
    XSetWMName(fl_display, fl_xid(&window), &property);
    XSetWMIconName(fl_display, fl_xid(&window), &property);
    XFree(property.value);
}
