// The fltk display driver: every top-level window of the model becomes a real
// window, every control a widget in it. The model stays the source of truth:
// widgets are brought up to date from it before the user gets to act, and
// what the user does goes back to the model as posted messages.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "KesDisplayDriver.h"
#include "KesWindowCloser.h"

class Fl_Widget;
class KesFltkTopWindow;
class KesFltkPicture;

class KesFltkDriver : public KesDisplayDriver {
public:
    ~KesFltkDriver() override;

    // The driver on the display that DISPLAY names; null when it cannot be opened.
    static std::unique_ptr<KesFltkDriver> Open();

    void WindowCreated(HWND window) override;
    void WindowChanged(HWND window, KesWindowChange change) override;
    void WindowDestroyed(HWND window) override;
    void DrawImage(HWND window, int x, int y, const KesImage& image) override;
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool BrowseForFolder(HWND owner, const std::string& title, KesFolderChoice& choice) override;
    bool WaitForInput(HWND modalWindow) override;
    void PollInput() override;
    void ShowWaiting(const std::string& reason) override;
    POINT ScreenSize() const override;
    POINT DialogBaseUnits(const std::string& faceName, int pointSize) const override;

    // Called by the widgets: the user did something the model must hear of.
    void UserActed() { acted = true; }
    // The user typed the key of the current fltk event into the window of
    // the model that this window belongs to.
    void KeyPressed(HWND window);
    // The control a widget stands for; null once the control is gone.
    HWND ControlOf(const Fl_Widget* widget) const;
    // Widgets must not echo the model's own updates back to it.
    bool Syncing() const { return syncing; }

private:
    KesFltkDriver() = default;
    void MakeWidget(HWND control);
    void SyncAll();
    void SyncTop(HWND top);
    void SyncControl(HWND top, HWND control);
    void SyncPicture(HWND top, HWND window);
    void PlaceFocus(HWND top);
    HWND TopOf(HWND window) const;

    std::map<HWND, KesFltkTopWindow*> tops;
    std::map<HWND, Fl_Widget*> widgets;
    std::map<HWND, KesFltkPicture*> pictures;
    std::map<HWND, POINT> spots;  // where in its window each picture was drawn
    std::set<HWND> dirty;
    std::set<HWND> selectionsDue;  // edits whose selection the model set
    bool acted = false;
    bool syncing = false;
    KesWindowCloser closer;
    std::set<HWND> closedWhileWorking;  // cancelled since the program was asked to close
};
