/*
 * Turns the keys curses reports into the keystrokes the model takes. KesReadTextKey reads one key
 * and reports a resize on its own. It folds an Escape followed at once by a printable ASCII key
 * into that key with Alt held. KesTextKeyStroke maps function keys and control characters to named
 * strokes, and other characters to their Windows-1252 form, dropping any key with no such stroke.
 */
#include "KesTextKeys.h"

#include "KesAnsiText.h"
#include "KesTextTerminal.h"

// This must come before curses.h so that the wide-character calls, such as unget_wch, are
// declared.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

constexpr unsigned kEscape = 0x1B;

bool NamedStroke(const char* name, KesKeyStroke& stroke) {
    return KesParseKeyStroke(name, stroke);
}

bool FunctionKeyStroke(unsigned key, KesKeyStroke& stroke) {
    switch (key) {
    case KEY_BTAB:
        return NamedStroke("shift+Tab", stroke);
    case KEY_ENTER:
        return NamedStroke("Return", stroke);
    case KEY_BACKSPACE:
        return NamedStroke("BackSpace", stroke);
    case KEY_DC:
        return NamedStroke("Delete", stroke);
    case KEY_LEFT:
        return NamedStroke("Left", stroke);
    case KEY_RIGHT:
        return NamedStroke("Right", stroke);
    case KEY_UP:
        return NamedStroke("Up", stroke);
    case KEY_DOWN:
        return NamedStroke("Down", stroke);
    case KEY_HOME:
        return NamedStroke("Home", stroke);
    case KEY_END:
        return NamedStroke("End", stroke);
    default:
        return false;
    }
}

}  // namespace

bool KesTextKeyStroke(unsigned key, bool functionKey, KesKeyStroke& stroke) {
    if (functionKey)
        return FunctionKeyStroke(key, stroke);
    switch (key) {
    case '\t':
        return NamedStroke("Tab", stroke);
    case '\r':
    case '\n':
        return NamedStroke("Return", stroke);
    case kEscape:
        return NamedStroke("Escape", stroke);
    case 0x7F:
    case '\b':
        return NamedStroke("BackSpace", stroke);
    case ' ':
        return NamedStroke("space", stroke);
    default:
        break;
    }
    // Control characters not named above have no stroke.
    if (key < 0x20)
        return false;
    char ansi = 0;
    // A character with no Windows-1252 form is dropped.
    if (!kes::kernel32::AnsiFromUnicode(static_cast<char32_t>(key), ansi))
        return false;
    // An ASCII character is parsed as the key of that name. Above ASCII, the stroke carries only
    // the character, with no key.
    if (key < 0x7F)
        return KesParseKeyStroke(std::string(1, ansi), stroke);
    stroke = {};
    stroke.character = ansi;
    return true;
}

KesTextKey KesReadTextKey(KesTextTerminal& terminal, int timeoutMs, KesKeyStroke& stroke) {
    unsigned key = 0;
    bool functionKey = false;
    if (!terminal.ReadKey(timeoutMs, key, functionKey))
        return KesTextKey::None;
    if (functionKey && key == KEY_RESIZE)
        return KesTextKey::Resize;
    if (!functionKey && key == kEscape) {
        // A key right behind Escape is the key with Alt held.
        unsigned next = 0;
        bool nextFunction = false;
        // A timeout of 0 takes only a key already waiting, so an Escape pressed alone is not held
        // up.
        if (terminal.ReadKey(0, next, nextFunction)) {
            // Space and other non-printing keys do not count as Alt combinations.
            if (!nextFunction && next > ' ' && next < 0x7F &&
                KesTextKeyStroke(next, false, stroke)) {
                stroke.alt = true;
                return KesTextKey::Stroke;
            }
            // Not an Alt key: Escape now, the other key next time.
            if (nextFunction)
                ungetch(static_cast<int>(next));
            else
                unget_wch(static_cast<wchar_t>(next));
        }
    }
    // A function key not in the table, such as a key curses names but the model has no use for,
    // gives None.
    return KesTextKeyStroke(key, functionKey, stroke) ? KesTextKey::Stroke : KesTextKey::None;
}
