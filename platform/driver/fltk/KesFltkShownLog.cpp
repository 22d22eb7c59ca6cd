#include "KesFltkShownLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "KesWindowSnapshot.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>
#include <FL/x.H>

namespace {

const char* LogPath() {
    static const char* const path = std::getenv("KES_FLTK_SHOWN_LOG");
    return path && *path ? path : nullptr;
}

}  // namespace

void KesFltkNoteShownWindow(HWND window) {
    if (!LogPath())
        return;
    std::string line;
    for (const KesSnapshotLine& part : KesTakeSnapshot(window, {}).lines) {
        const std::string text =
            part.text.substr(std::min(part.text.find_first_not_of(' '), part.text.size()));
        line += line.empty() ? text : " | " + text;
    }
    KesFltkNoteShown(line);
}

void KesFltkNoteShown(const std::string& utf8Line) {
    static std::string last;
    if (!LogPath() || utf8Line == last)
        return;
    // Whoever reads the line may photograph the screen at once: the
    // drawing must have reached the server, not just left the program.
    Fl::flush();
    // A window just shown is drawn once the server has exposed it; the line
    // waits for that (the exposure wakes the loop that calls again).
    if (Fl::damage())
        return;
    XSync(fl_display, False);
    last = utf8Line;
    if (FILE* file = std::fopen(LogPath(), "a")) {
        std::fprintf(file, "%s\n", utf8Line.c_str());
        std::fclose(file);
    }
}
