/*
 * Wraps curses for the text driver. Open checks that both standard streams are terminals, takes
 * the locale's character set, saves the terminal modes, starts curses and refuses a screen under
 * the minimum size. It then sets input modes and colours, builds the bytes that leave full-screen
 * mode, and only last marks the terminal live and installs the signal handlers. Drawing calls
 * write to curses's buffer, and Show sends that buffer along with the cursor. Restore and the
 * handlers share gLive: whichever puts the terminal back first clears it, and a handler restores
 * only while it is set.
 */
#include "KesTextTerminal.h"

#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "KesUser32.h"

// Enables curses's wide-character calls, such as get_wch and mvaddnwstr; it must come before the
// include.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

// What a signal handler needs to put the terminal back: the modes it had,
// and the bytes that leave the full-screen mode, both made before any
// signal can come.
struct termios gSavedModes {};
bool gModesSaved = false;
char gLeaveSequence[256] = {};
size_t gLeaveLength = 0;
// Set to 1 at the end of Open and cleared by Restore or by a restoring handler; the handlers read
// it to know whether curses is running.
volatile sig_atomic_t gLive = 0;
// Set by the first close signal, so the next one ends the program.
volatile sig_atomic_t gCloseSignals = 0;

void AppendCapability(const char* name) {
    // tigetstr gives null for an unknown name and (char*)-1 for a name that is not a string
    // capability; both are skipped.
    const char* value = tigetstr(const_cast<char*>(name));
    if (!value || value == reinterpret_cast<const char*>(-1))
        return;
    const size_t length = std::strlen(value);
    // A capability that would not fit is left out, so the buffer is never overrun and the
    // capabilities already stored stay whole.
    if (gLeaveLength + length >= sizeof gLeaveSequence)
        return;
    std::memcpy(gLeaveSequence + gLeaveLength, value, length);
    gLeaveLength += length;
}

// Only calls that are safe in a signal handler.
void RestoreFromSignal() {
    if (!gLive)
        return;
    // Cleared first, so a later signal finds nothing to restore.
    gLive = 0;
    if (gLeaveLength)
        (void)!write(STDOUT_FILENO, gLeaveSequence, gLeaveLength);
    if (gModesSaved)
        tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
}

void EndBySignal(int signal) {
    RestoreFromSignal();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// The first TERM, INT or HUP asks the program to close as a user's Cancel
// would; the next one ends it at once, with the terminal put back.
void CloseBySignal(int signal) {
    const bool first = gCloseSignals == 0;
    gCloseSignals = 1;
    // Once the terminal has been put back, even a first signal ends the program.
    if (first && gLive) {
        KesRequestClose();
        return;
    }
    EndBySignal(signal);
}

void CatchSignals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        // A signal the process was started to ignore stays ignored.
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = CloseBySignal;
        // SA_RESTART resumes calls the signal interrupts, such as a key read.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    // Crash signals are caught even when ignored, only to put the terminal back before the default
    // action runs.
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action {};
        action.sa_handler = EndBySignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    // Both spellings of the UTF-8 codeset name are accepted.
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Colour pairs, one for each look that has its own colours.
enum Pair : short { kDesktop = 1, kWindow, kCaption, kField, kSelection, kBar };

// Without colours, each look maps to a video attribute so that caption, focus, selection, default,
// disabled and field stay distinct; Desktop, Window and Bar stay plain.
attr_t Attributes(KesTextLook look, bool colours) {
    if (!colours) {
        switch (look) {
        case KesTextLook::Caption:
        case KesTextLook::Focused:
        case KesTextLook::Selection:
            return A_REVERSE;
        case KesTextLook::Default:
            return A_BOLD;
        case KesTextLook::Disabled:
            return A_DIM;
        case KesTextLook::Field:
            return A_UNDERLINE;
        default:
            return A_NORMAL;
        }
    }
    switch (look) {
    case KesTextLook::Desktop:
        return COLOR_PAIR(kDesktop);
    case KesTextLook::Caption:
        return COLOR_PAIR(kCaption) | A_BOLD;
    case KesTextLook::Focused:
        return COLOR_PAIR(kWindow) | A_REVERSE;
    case KesTextLook::Default:
        return COLOR_PAIR(kWindow) | A_BOLD;
    case KesTextLook::Disabled:
        return COLOR_PAIR(kWindow) | A_DIM;
    case KesTextLook::Field:
        return COLOR_PAIR(kField);
    case KesTextLook::Selection:
        return COLOR_PAIR(kSelection);
    case KesTextLook::Bar:
        return COLOR_PAIR(kBar);
    default:
        return COLOR_PAIR(kWindow);
    }
}

}  // namespace

std::unique_ptr<KesTextTerminal> KesTextTerminal::Open(std::string& why) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        why = "standard input and output are not a terminal";
        return nullptr;
    }
    // The character set only: numbers and messages stay as the program makes them.
    std::setlocale(LC_CTYPE, "");
    // Saved before newterm changes the modes, so the handlers can restore what the shell had.
    gModesSaved = tcgetattr(STDIN_FILENO, &gSavedModes) == 0;
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        const char* term = std::getenv("TERM");
        why = std::string("the terminal type ") + (term && *term ? term : "(TERM is not set)") +
              " is unknown";
        return nullptr;
    }
    // The size is checked only after curses starts, because curses is what measures it; the screen
    // is ended and freed before returning.
    if (COLS < kMinColumns || LINES < kMinLines) {
        endwin();
        delscreen(screen);
        why = "the terminal has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) +
              " lines; the setup needs at least " + std::to_string(kMinColumns) + " by " +
              std::to_string(kMinLines);
        return nullptr;
    }
    std::unique_ptr<KesTextTerminal> terminal(new KesTextTerminal());
    cbreak();  // Ctrl+C stays INT, Ctrl+Z stops
    noecho();
    // nonl stops the translation between Return and newline.
    nonl();
    keypad(stdscr, TRUE);
    // A lone Escape is reported after 50 ms, instead of waiting out curses's longer default for an
    // escape sequence.
    set_escdelay(50);
    terminal->lineCharacters = LocaleIsUtf8();
    // NO_COLOR set: the user wants none, whatever the terminal has.
    const char* noColour = std::getenv("NO_COLOR");
    if (!(noColour && *noColour) && has_colors() && start_color() == OK) {
        terminal->colours = true;
        init_pair(kDesktop, COLOR_WHITE, COLOR_CYAN);
        init_pair(kWindow, COLOR_BLACK, COLOR_WHITE);
        init_pair(kCaption, COLOR_WHITE, COLOR_BLUE);
        init_pair(kField, COLOR_BLACK, COLOR_CYAN);
        init_pair(kSelection, COLOR_WHITE, COLOR_BLUE);
        init_pair(kBar, COLOR_BLUE, COLOR_WHITE);
    }
    // Stores sequences that reset attributes, restore the normal cursor, leave keypad mode and
    // leave the alternate screen, so a handler can send them without calling curses.
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"})
        AppendCapability(name);
    // Set only once the sequence is complete, so no handler can write a partial one.
    gLive = 1;
    CatchSignals();
    return terminal;
}

KesTextTerminal::~KesTextTerminal() {
    Restore();
}

void KesTextTerminal::Restore() {
    // Runs at most once, so the destructor does nothing after an earlier call.
    if (restored)
        return;
    restored = true;
    // Cleared before endwin, so a signal from this point on does not restore the terminal again.
    gLive = 0;
    curs_set(1);
    endwin();
}

int KesTextTerminal::Columns() const {
    return COLS;
}

int KesTextTerminal::Lines() const {
    return LINES;
}

bool KesTextTerminal::CanShow(wchar_t character) const {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    // wcrtomb returns (size_t)-1 when the locale's character set cannot encode the character; the
    // converted bytes themselves are discarded.
    return std::wcrtomb(bytes, character, &state) != static_cast<size_t>(-1);
}

void KesTextTerminal::Clear() {
    // Cells that erase clears take the desktop look.
    bkgdset(' ' | Attributes(KesTextLook::Desktop, colours));
    erase();
}

void KesTextTerminal::Put(int row, int column, const std::wstring& text, KesTextLook look,
                          bool underlined) {
    if (row < 0 || row >= LINES || column >= COLS)
        return;
    std::wstring shown = text;
    // Clips on the left: column -3 with "abcdef" puts "def" at column 0. The cut at the right edge
    // follows.
    if (column < 0) {
        shown.erase(0, std::min(shown.size(), static_cast<size_t>(-column)));
        column = 0;
    }
    shown.resize(std::min(shown.size(), static_cast<size_t>(COLS - column)));
    // Attributes are reset after each write, so later curses output starts plain.
    attrset(Attributes(look, colours) | (underlined ? A_UNDERLINE : A_NORMAL));
    mvaddnwstr(row, column, shown.c_str(), static_cast<int>(shown.size()));
    attrset(A_NORMAL);
}

void KesTextTerminal::Fill(int row, int column, int width, KesTextLook look) {
    if (width > 0)
        Put(row, column, std::wstring(static_cast<size_t>(width), L' '), look);
}

void KesTextTerminal::PlaceCursor(int row, int column) {
    // A spot off the screen hides the cursor.
    cursorShown = row >= 0 && row < LINES && column >= 0 && column < COLS;
    cursorRow = row;
    cursorColumn = column;
}

void KesTextTerminal::HideCursor() {
    cursorShown = false;
}

void KesTextTerminal::Show() {
    // After Restore, nothing is drawn over the shell.
    if (restored)
        return;
    if (cursorShown) {
        move(cursorRow, cursorColumn);
        curs_set(1);
    } else {
        curs_set(0);
    }
    refresh();
}

bool KesTextTerminal::ReadKey(int timeoutMs, unsigned& key, bool& functionKey) {
    if (restored)
        return false;
    // The timeout is in milliseconds; a negative value waits until a key comes.
    timeout(timeoutMs);
    wint_t read = 0;
    const int kind = get_wch(&read);
    if (kind == ERR)
        return false;
    key = static_cast<unsigned>(read);
    // KEY_CODE_YES marks a curses key code such as KEY_UP; any other success is a character.
    functionKey = kind == KEY_CODE_YES;
    return true;
}
