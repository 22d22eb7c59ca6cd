/*
 * Shows the model's windows through fltk on an X display: each top-level model window gets a
 * KesFltkTopWindow, each child a widget from KesFltkMakeControl, and each drawn image a
 * KesFltkPicture, held in the maps tops, widgets and pictures keyed by the model's window. Model
 * notifications only mark the top-level window in dirty; SyncAll, run before each wait, poll and
 * dialog, copies positions, texts, visibility, enabled state and focus from the model into fltk.
 * Keys go back to the model through KesPostKeyStroke, and the acted flag ends WaitForInput.
 */
#include "KesFltkDriver.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "KesFltkDialogs.h"
#include "KesFltkKeys.h"
#include "KesFltkLook.h"
#include "KesFltkShownLog.h"
#include "KesFltkWidgets.h"
#include "KesFltkWindowManners.h"
#include "KesWindowSnapshot.h"
#include "KesXLibraries.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

bool IsTopLevel(HWND window) {
    // A window without WS_CHILD counts as top-level, whatever its owner.
    return !(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD);
}

// The client area's origin on the screen.
POINT ClientOrigin(HWND window) {
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

}  // namespace

std::unique_ptr<KesFltkDriver> KesFltkDriver::Open() {
    const char* name = std::getenv("DISPLAY");
    // With DISPLAY unset or empty there is no server to show on, and null is returned without
    // trying to connect.
    if (!name || !*name)
        return nullptr;
    // The X libraries are loaded at run time; when that fails the reason goes to standard error
    // and no driver is made.
    if (std::string why; !KesLoadXLibraries(why)) {
        std::cerr << "kessetup: " << why << "\n";
        return nullptr;
    }
    // The connection we tried is the one fltk keeps: closing it could let an
    // X server reset just as fltk opens its own.
    Display* connection = XOpenDisplay(name);
    if (!connection)
        return nullptr;
    // fltk is handed this connection instead of opening one of its own.
    fl_open_display(connection);
    KesFltkUseClassicLook();
    KesFltkUseWindowManners();
    return std::unique_ptr<KesFltkDriver>(new KesFltkDriver());
}

KesFltkDriver::~KesFltkDriver() {
    // Deleting a top window also deletes the widgets and pictures added to it, as an fltk group
    // owns its children.
    for (auto& [model, window] : tops)
        delete window;
}

HWND KesFltkDriver::TopOf(HWND window) const {
    // Climbs parents until a window without WS_CHILD; a chain that runs out first gives null.
    while (window && !IsTopLevel(window))
        window = GetParent(window);
    return window;
}

HWND KesFltkDriver::ControlOf(const Fl_Widget* widget) const {
    for (const auto& [control, shown] : widgets)
        if (shown == widget)
            return control;
    return nullptr;
}

void KesFltkDriver::WindowCreated(HWND window) {
    if (IsTopLevel(window)) {
        // The fltk window is not shown here; SyncTop shows it once the model's window is visible.
        tops[window] = new KesFltkTopWindow(window, *this);
    } else {
        MakeWidget(window);
    }
    // TopOf can give a window with no entry in tops; SyncAll skips such entries.
    dirty.insert(TopOf(window));
}

void KesFltkDriver::MakeWidget(HWND control) {
    const auto top = tops.find(TopOf(control));
    // A control whose top-level window has no fltk window gets no widget, and a null from
    // KesFltkMakeControl likewise leaves the control unshown.
    if (top == tops.end())
        return;
    if (Fl_Widget* widget = KesFltkMakeControl(control, *this)) {
        top->second->add(widget);
        widgets[control] = widget;
    }
}

void KesFltkDriver::WindowChanged(HWND window, KesWindowChange change) {
    // Widgets catch up when the user next gets to look.
    dirty.insert(TopOf(window));
    // Only a state change of an EDIT queues its selection, which SyncTop shows after the widget's
    // text has caught up.
    if (change == KesWindowChange::State && KesClassName(window) == "EDIT")
        selectionsDue.insert(window);
}

void KesFltkDriver::KeyPressed(HWND window) {
    const HWND top = TopOf(window);
    KesKeyStroke stroke;
    // Keys are dropped when there is no top-level window, it is disabled, or the fltk event is no
    // key stroke; a posted key counts as the user acting.
    if (!top || !IsWindowEnabled(top) || !KesFltkEventKeyStroke(stroke))
        return;
    KesPostKeyStroke(top, stroke);
    UserActed();
}

void KesFltkDriver::WindowDestroyed(HWND window) {
    // The window's own picture and widget are deleted first; for a top-level window its children's
    // entries are then only erased from the maps, since deleting the top window deletes them.
    if (const auto picture = pictures.find(window); picture != pictures.end()) {
        if (picture->second->parent())
            picture->second->parent()->remove(picture->second);
        delete picture->second;
        pictures.erase(picture);
        spots.erase(window);
    }
    selectionsDue.erase(window);
    if (const auto widget = widgets.find(window); widget != widgets.end()) {
        if (widget->second->parent())
            widget->second->parent()->remove(widget->second);
        delete widget->second;
        widgets.erase(widget);
    }
    if (const auto top = tops.find(window); top != tops.end()) {
        // Its widgets die with it; forget them first.
        for (auto it = widgets.begin(); it != widgets.end();)
            it = it->second->window() == top->second ? widgets.erase(it) : std::next(it);
        for (auto it = pictures.begin(); it != pictures.end();)
            it = it->second->window() == top->second ? pictures.erase(it) : std::next(it);
        top->second->hide();
        delete top->second;
        tops.erase(top);
        dirty.erase(window);
    }
}

void KesFltkDriver::DrawImage(HWND window, int x, int y, const KesImage& image) {
    const auto top = tops.find(TopOf(window));
    if (top == tops.end())
        return;
    // operator[] adds a null entry for a new window, filled at once by the new picture.
    auto& picture = pictures[window];
    if (!picture) {
        picture = new KesFltkPicture(image);
        top->second->add(picture);
    } else {
        picture->SetImage(image);
    }
    // The spot is kept in the window's client coordinates; SyncPicture turns it into the top
    // window's.
    spots[window] = {x, y};
    dirty.insert(top->first);
}

void KesFltkDriver::SyncPicture(HWND top, HWND window) {
    KesFltkPicture* picture = pictures[window];
    const POINT origin = ClientOrigin(window), topOrigin = ClientOrigin(top);
    const POINT spot = spots[window];
    // For a client origin of (110, 60) under a top whose client starts at (100, 40), and spot (5,
    // 5), the picture goes to (15, 25).
    picture->position(origin.x - topOrigin.x + spot.x, origin.y - topOrigin.y + spot.y);
    if (IsWindowVisible(window))
        picture->show();
    else
        picture->hide();
}

void KesFltkDriver::SyncControl(HWND top, HWND control) {
    Fl_Widget* widget = widgets[control];
    RECT rect = {};
    GetWindowRect(control, &rect);
    const POINT topOrigin = ClientOrigin(top);
    // GetWindowRect gives screen coordinates; less the top's client origin they place the widget
    // inside the fltk window, which covers the top's client area.
    widget->resize(rect.left - topOrigin.x, rect.top - topOrigin.y, rect.right - rect.left,
                   rect.bottom - rect.top);
    KesFltkUpdateControl(widget, control);
    if (IsWindowVisible(control))
        widget->show();
    else
        widget->hide();
    if (IsWindowEnabled(control))
        widget->activate();
    else
        widget->deactivate();
}

void KesFltkDriver::SyncTop(HWND top) {
    KesFltkTopWindow* window = tops[top];
    // syncing stays true for the whole time the widgets are brought up to the model.
    syncing = true;
    for (auto& [control, widget] : widgets)
        if (widget->window() == window)
            SyncControl(top, control);
    for (auto& [model, picture] : pictures)
        if (picture->window() == window)
            SyncPicture(top, model);
    KesFltkSetCaption(*window, window->caption, KesWindowText(top));
    RECT client = {};
    GetClientRect(top, &client);
    const POINT origin = ClientOrigin(top);
    // The fltk window takes the client area: positioned at the client origin on the screen, sized
    // as the client rectangle.
    window->resize(origin.x, origin.y, client.right, client.bottom);
    if (IsWindowVisible(top)) {
        if (!window->shown()) {
            window->show();
            // KesFltkFixCaption runs right after each show from hidden, not on every sync.
            KesFltkFixCaption(*window);
        }
    } else if (window->shown()) {
        window->hide();
    }
    PlaceFocus(top);
    // A selection waits until its control's widget is synced; entries for other tops, or for
    // controls with no widget, stay queued.
    for (auto due = selectionsDue.begin(); due != selectionsDue.end();) {
        const auto widget = widgets.find(*due);
        if (widget == widgets.end() || widget->second->window() != window) {
            ++due;
            continue;
        }
        KesFltkShowSelection(widget->second, *due);
        due = selectionsDue.erase(due);
    }
    window->redraw();
    syncing = false;
}

// Keys go where the model has its focus: an edit types them itself and
// takes fltk's focus; for anything else the window takes them to the model.
void KesFltkDriver::PlaceFocus(HWND top) {
    const auto found = tops.find(top);
    if (found == tops.end())
        return;
    KesFltkTopWindow* window = found->second;
    const HWND focus = GetFocus();
    // Nothing moves while the fltk window is hidden, the top is disabled, or the model's focus
    // lies outside this top.
    if (!window->shown() || !IsWindowEnabled(top) || !focus || !IsChild(top, focus))
        return;
    const auto widget = widgets.find(focus);
    if (auto* edit =
            widget != widgets.end() ? dynamic_cast<KesFltkEdit*>(widget->second) : nullptr) {
        if (Fl::focus() != edit)
            edit->take_focus();
    } else if (Fl::focus() != window) {
        Fl::focus(window);
    }
}

void KesFltkDriver::SyncAll() {
    // dirty is taken out first, so windows marked during the sync wait for the next SyncAll
    // instead of changing the set being walked.
    const std::set<HWND> due = std::move(dirty);
    dirty.clear();
    for (HWND top : due)
        if (tops.count(top))
            SyncTop(top);
}

bool KesFltkDriver::WaitForInput(HWND modalWindow) {
    SyncAll();
    // Keys go to the window the program waits on, as a modal window takes the
    // keyboard; without a window manager nobody else would move the focus.
    if (const auto modal = tops.find(modalWindow);
        modal != tops.end() && modal->second->shown() &&
        !(Fl::focus() && (Fl::focus() == modal->second || Fl::focus()->window() == modal->second)))
        Fl::focus(modal->second);
    PlaceFocus(modalWindow);
    // acted is cleared here and set when the user acts, which ends the loop.
    acted = false;
    // A signal ends the wait: it is taken on the way out of its handler.
    while (!acted && !KesCloseRequested()) {
        if (!Fl::first_window())
            return false;  // nothing left on the screen for the user to act on
        KesFltkNoteShownWindow(modalWindow);
        Fl::wait();
        SyncAll();
    }
    // When a close request ends the wait without an act, closer.Close gives the result for the
    // modal window.
    return acted || closer.Close(modalWindow);
}

void KesFltkDriver::PollInput() {
    SyncAll();
    Fl::check();
    // Asked to close while the program works: Cancel, once for each window.
    if (!KesCloseRequested())
        return;
    // closedWhileWorking keeps a window from being closed again on later polls; only visible,
    // enabled windows are closed.
    for (const auto& [model, shown] : tops)
        if (IsWindowVisible(model) && IsWindowEnabled(model) &&
            closedWhileWorking.insert(model).second)
            closer.Close(model);
}

void KesFltkDriver::ShowWaiting(const std::string& reason) {
    // The busy pointer over the program's windows, as long as the wait lasts.
    for (const auto& [model, window] : tops)
        window->cursor(reason.empty() ? FL_CURSOR_DEFAULT : FL_CURSOR_WAIT);
    Fl::check();
}

POINT KesFltkDriver::ScreenSize() const {
    return {Fl::w(), Fl::h()};
}

POINT KesFltkDriver::DialogBaseUnits(const std::string& /*faceName*/, int pointSize) const {
    // Every face a template names is shown in the same sans serif.
    const KesFltkFont font = {KesFltkDialogFont().face,
                              KesFltkSansSerifPixels(KesFltkPixelsForPoints(pointSize))};
    fl_font(font.face, font.size);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The average letter width rounded: the 52 letters' width plus 26, divided by 52, so 364
    // pixels gives 390/52 = 7.
    const int width = static_cast<int>(fl_width(alphabet) + 26) / 52;
    return {width, fl_height()};
}

int KesFltkDriver::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                              UINT type) {
    // The model's windows are synced first so the ones behind the message box show what the model
    // holds.
    SyncAll();
    return KesFltkRunMessageBox(text, caption, type);
}

bool KesFltkDriver::BrowseForFolder(HWND /*owner*/, const std::string& title,
                                    KesFolderChoice& choice) {
    SyncAll();
    return KesFltkRunFolderBrowser(title, choice);
}
