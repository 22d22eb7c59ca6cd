// What a user sees of a top-level window, as lines of text: a header, one
// line for each visible control, the wizard's buttons, the focused control.
// Read through the window calls; the lines are UTF-8, as the transcript takes
// them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KesWindows.h"

struct KesSnapshotLine {
    std::string key;  // the same control gives the same key
    std::string text;
};

struct KesPictureInfo {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

struct KesWindowSnapshot {
    HWND window = nullptr;
    HWND page = nullptr;  // the wizard page shown, if any
    std::vector<KesSnapshotLine> lines;

    // The lines joined, but for the focus: what the window shows, which a
    // click that only moves the focus leaves as it was.
    std::string Content() const;
};

KesWindowSnapshot KesTakeSnapshot(HWND topLevel, const std::map<HWND, KesPictureInfo>& pictures);

// The key and the text of a control's line in a snapshot (the text is empty
// for a control that shows no line).
std::string KesControlKey(HWND control);
std::string KesControlLine(HWND control);

// Helpers for reading the model as a user would.
bool KesIsWizard(HWND topLevel);
HWND KesWizardPage(HWND topLevel);
// A control the user can reach by id: on the wizard's page first, then anywhere
// in the window; null when it is hidden, disabled or missing.
HWND KesFindUsableControl(HWND topLevel, int id);
// Statics that show their text (not frames or pictures).
bool KesIsTextStatic(DWORD style);
// The percentage a progress bar shows.
int KesProgressBarPercent(HWND bar);
// The percentage a visible progress bar in the window shows, or -1.
int KesProgressPercent(HWND topLevel);
bool KesShowsText(HWND topLevel, const std::string& text);
std::string KesWindowText(HWND window);
std::string KesClassName(HWND window);
// "\"...\"" in UTF-8 with control characters escaped.
std::string KesQuoted(const std::string& ansi);
