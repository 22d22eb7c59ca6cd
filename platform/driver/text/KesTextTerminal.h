// The terminal the text driver draws on: curses started on standard input
// and output, colours where the terminal has them (and NO_COLOR is not set),
// line characters where the locale has them, and the terminal put back as it
// was on every way out: the end of the run, a second TERM, INT or HUP (the
// first asks the program to close), and a crash.
#pragma once

#include <memory>
#include <string>

// How a cell is drawn; each look stays readable without colour.
enum class KesTextLook {
    Desktop,    // around the windows
    Window,     // a window's face and texts
    Caption,    // the caption bar
    Focused,    // the control with the focus
    Default,    // the default push button's label
    Disabled,   // a control that takes no input
    Field,      // an edit's box
    Selection,  // an edit's selected text
    Bar,        // the filled part of a progress bar
};

class KesTextTerminal {
public:
    static constexpr int kMinColumns = 80;
    static constexpr int kMinLines = 24;

    // Null when standard input and output are not both a terminal curses can
    // drive, or it is smaller than 80x24; why says which.
    static std::unique_ptr<KesTextTerminal> Open(std::string& why);
    ~KesTextTerminal();
    KesTextTerminal(const KesTextTerminal&) = delete;
    KesTextTerminal& operator=(const KesTextTerminal&) = delete;

    int Columns() const;
    int Lines() const;
    bool LineCharacters() const { return lineCharacters; }
    bool CanShow(wchar_t character) const;

    void Clear();
    // Text at (row, column), cut at the screen's edges.
    void Put(int row, int column, const std::wstring& text, KesTextLook look,
             bool underlined = false);
    void Fill(int row, int column, int width, KesTextLook look);
    // Where the cursor waits; hidden without a spot.
    void PlaceCursor(int row, int column);
    void HideCursor();
    void Show();

    // The next key within timeoutMs: true with the key and whether it is a
    // function key (KEY_...), false when none came.
    bool ReadKey(int timeoutMs, unsigned& key, bool& functionKey);

    // Puts the terminal back as it was; nothing is drawn after it.
    void Restore();
    bool Restored() const { return restored; }

private:
    KesTextTerminal() = default;
    bool lineCharacters = false;
    bool colours = false;
    bool restored = false;
    bool cursorShown = false;
    int cursorRow = 0;
    int cursorColumn = 0;
};
