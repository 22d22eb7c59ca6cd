#include "KesFltkKeys.h"

#include <string>

#include "KesMachine.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>

namespace {

struct FltkKey {
    int key;
    int virtualKey;
    char character;
};

constexpr FltkKey kFltkKeys[] = {
    {FL_Tab, VK_TAB, 0},       {FL_Enter, VK_RETURN, 0}, {FL_KP_Enter, VK_RETURN, 0},
    {FL_Escape, VK_ESCAPE, 0}, {' ', VK_SPACE, ' '},     {FL_BackSpace, VK_BACK, '\b'},
    {FL_Delete, VK_DELETE, 0}, {FL_Left, VK_LEFT, 0},    {FL_Right, VK_RIGHT, 0},
    {FL_Up, VK_UP, 0},         {FL_Down, VK_DOWN, 0},    {FL_Home, VK_HOME, 0},
    {FL_End, VK_END, 0},
};

}  // namespace

bool KesFltkEventKeyStroke(KesKeyStroke& stroke) {
    stroke = {};
    const int state = Fl::event_state();
    stroke.shift = (state & FL_SHIFT) != 0;
    stroke.control = (state & FL_CTRL) != 0;
    stroke.alt = (state & FL_ALT) != 0;
    const int key = Fl::event_key();
    for (const FltkKey& known : kFltkKeys) {
        if (known.key == key) {
            stroke.virtualKey = known.virtualKey;
            stroke.character = known.character;
            return true;
        }
    }
    // Letters and digits are their own keys; with Alt or Control the text
    // fltk gives may be empty, so the character comes from the key.
    if ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9')) {
        stroke.virtualKey = key >= 'a' ? key - 'a' + 'A' : key;
        stroke.character = static_cast<char>(stroke.shift && key >= 'a' ? key - 'a' + 'A' : key);
        return true;
    }
    // Any other key that types a character the code page holds.
    const std::string typed = kes::machine::AnsiFromUtf8(Fl::event_text());
    if (typed.size() != 1 || static_cast<unsigned char>(typed[0]) < ' ')
        return false;
    stroke.character = typed[0];
    return true;
}

bool KesFltkIsDialogKey(const KesKeyStroke& stroke) {
    return stroke.alt || stroke.virtualKey == VK_TAB || stroke.virtualKey == VK_RETURN ||
           stroke.virtualKey == VK_ESCAPE;
}
