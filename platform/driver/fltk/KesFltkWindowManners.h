// How the driver's windows present themselves on the desktop: the program's
// window class and icon, and the caption in both title properties
// (_NET_WM_NAME in UTF-8, WM_NAME in Latin-1 or compound text), which
// fltk alone would write as UTF-8 into both.
#pragma once

#include <string>

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl_Window.H>

// Once, before the first window shows: WM_CLASS "kessetup", "Kessetup" and
// the program's icon for every window.
void KesFltkUseWindowManners();

// Sets a window's caption from Windows-1252 text; `storage` keeps the text
// for as long as the window shows it. Call again after show() (fltk writes
// the title properties when the window is mapped).
void KesFltkSetCaption(Fl_Window& window, std::string& storage, const std::string& ansi);
void KesFltkFixCaption(Fl_Window& window);
