/*
 * Draws the program's windows as character cells. KesPaintScreen clears the terminal, then either
 * explains that it is too small or hands each visible top-level window, in list order, to a
 * WindowPainter, so later windows cover earlier ones. A WindowPainter centres a frame sized from
 * the client area and draws the border and caption. It then walks the child windows once,
 * recording two lists: the controls it paints, and the cells each one's content occupies. Painting
 * waits for the walk because an overflowing static text checks the second list to find free cells
 * to spill into. The cursor ends where the last focused control placed it, and Show puts it there.
 */
#include "KesTextPainter.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "KesTextLines.h"
#include "KesTextTerminal.h"
#include "KesWindowSnapshot.h"

namespace {

// A rectangle in terminal cells, with row and column counted from the screen's top-left corner.
struct Cells {
    int row = 0;
    int column = 0;
    int width = 0;
    int height = 0;
};

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

POINT ClientOrigin(HWND window) {
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

// Rounds a pixel offset to the nearest column: x 5 gives (5+2)/4 = 1, and x 6 gives 2.
int ColumnOf(int x) {
    return (x + kKesTextPixelsPerColumn / 2) / kKesTextPixelsPerColumn;
}

// Rounds to the nearest line: y 11 gives 15/8 = 1, and y 12 gives 2. It is used for a control's
// bottom and the client height.
int LineOf(int y) {
    return (y + kKesTextPixelsPerLine / 2) / kKesTextPixelsPerLine;
}

// A control's first line: the one its top falls in, so that a control just
// under a line (the wizard's buttons under their rule) keeps to the next.
int TopLineOf(int y) {
    // Floors rather than truncating toward zero, so a control starting just above the client area
    // still lands on the line above: y -1 gives -1, and y -9 gives -2.
    return y >= 0 ? y / kKesTextPixelsPerLine
                  : -((-y + kKesTextPixelsPerLine - 1) / kKesTextPixelsPerLine);
}

class WindowPainter {
public:
    WindowPainter(KesTextTerminal& screen, HWND window) : terminal(screen), top(window) {}

    // The frame comes first, then the collection, then the painting. CellsOf reads frame, so frame
    // must be set before CollectControls runs.
    void Paint() {
        RECT client = {};
        GetClientRect(top, &client);
        // Two extra columns and lines hold the border. A client of 200 by 160 pixels gives 52 by
        // 22 cells, which on an 80 by 24 screen starts at row 1, column 14. Only the height is
        // capped at the screen size; a wider frame starts at a negative column, which Put clips.
        const int width = ColumnOf(client.right) + 2;
        const int height = std::min(LineOf(client.bottom) + 2, terminal.Lines());
        frame = {(terminal.Lines() - height) / 2, (terminal.Columns() - width) / 2, width, height};
        for (int row = 0; row < height; ++row)
            terminal.Fill(frame.row + row, frame.column, width, KesTextLook::Window);
        DrawFrame();
        CollectControls(top);
        for (const auto& [control, cells] : controls)
            PaintControl(control, cells);
    }

private:
    // Converts window text for the terminal, telling the conversion which characters the
    // terminal's locale can encode.
    std::wstring Shown(const std::string& ansi) const {
        return KesTerminalText(ansi, [this](wchar_t c) { return terminal.CanShow(c); });
    }

    // Picks the box-drawing character when the locale is UTF-8, and the ASCII one otherwise.
    wchar_t Line(wchar_t lineCharacter, wchar_t ascii) const {
        return terminal.LineCharacters() ? lineCharacter : ascii;
    }

    void DrawFrame() {
        // Counts the columns between the two corners, kept at zero or more so the string gets a
        // valid size.
        const auto inner = static_cast<size_t>(std::max(0, frame.width - 2));
        const std::wstring horizontal(inner, Line(L'\u2500', L'-'));
        terminal.Put(frame.row, frame.column,
                     Line(L'\u250C', L'+') + horizontal + Line(L'\u2510', L'+'),
                     KesTextLook::Window);
        for (int row = 1; row < frame.height - 1; ++row) {
            terminal.Put(frame.row + row, frame.column, {Line(L'\u2502', L'|')},
                         KesTextLook::Window);
            terminal.Put(frame.row + row, frame.column + frame.width - 1, {Line(L'\u2502', L'|')},
                         KesTextLook::Window);
        }
        terminal.Put(frame.row + frame.height - 1, frame.column,
                     Line(L'\u2514', L'+') + horizontal + Line(L'\u2518', L'+'),
                     KesTextLook::Window);
        if (const std::string caption = KesWindowText(top); !caption.empty()) {
            std::wstring shown = L" " + Shown(caption) + L" ";
            // The caption, padded by a blank on each side, is cut to leave two border columns:
            // with 50 inner columns it shows at most 48 characters, starting two columns in.
            shown.resize(std::min(shown.size(), inner > 2 ? inner - 2 : 0));
            terminal.Put(frame.row, frame.column + 2, shown, KesTextLook::Caption);
        }
    }

    // The visible controls that show something, in the order made, each
    // with the cells it draws in: a box's rows that its text leaves empty,
    // and those of a one-line control beside its line, are free for others.
    void CollectControls(HWND parent) {
        for (HWND child = GetWindow(parent, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child))
                continue;
            // A control that draws nothing, such as a picture, takes no cells in drawn, but its
            // children are still walked.
            const Cells cells = CellsOf(child);
            if (const int lines = LinesDrawn(child, cells))
                drawn.emplace_back(
                    child, Cells{cells.row + (lines < 0 ? (cells.height - 1) / 2 : 0), cells.column,
                                 cells.width, lines < 0 ? 1 : std::min(lines, cells.height)});
            if (IsDrawn(child))
                controls.emplace_back(child, cells);
            // The walk is depth-first, so a group's children come after the group and paint over
            // it.
            CollectControls(child);
        }
    }

    // Among statics, only texts and etched horizontal rules are drawn; buttons, edits and progress
    // bars always are.
    static bool IsDrawn(HWND control) {
        const std::string className = KesClassName(control);
        const DWORD style = StyleOf(control);
        if (className == "STATIC")
            return KesIsTextStatic(style) || (style & SS_TYPEMASK) == SS_ETCHEDHORZ;
        return className == "BUTTON" || className == "EDIT" || className == "msctls_progress32";
    }

    // The lines a control draws from its top; -1: one line in its middle
    // (push buttons, progress bars); 0: none.
    static int LinesDrawn(HWND control, const Cells& cells) {
        // Texts are wrapped exactly as the painters wrap them, so the counted lines match what is
        // drawn. A check box loses 4 columns to its "[x] " prefix. Every other button type counts
        // as one middle line, and etched rules and edits count as one line.
        if (!IsDrawn(control))
            return 0;
        const std::string className = KesClassName(control);
        const DWORD style = StyleOf(control);
        if (className == "STATIC" && KesIsTextStatic(style)) {
            const std::string text = KesWindowText(control);
            const std::string shown = style & SS_NOPREFIX ? text : KesStripMnemonic(text).text;
            return static_cast<int>(KesWrapWords(shown, cells.width).size());
        }
        if (className == "BUTTON") {
            const DWORD type = style & BS_TYPEMASK;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
                return static_cast<int>(
                    KesWrapWords(KesStripMnemonic(KesWindowText(control)).text, cells.width - 4)
                        .size());
            return -1;
        }
        if (className == "msctls_progress32")
            return -1;
        return 1;
    }

    // Reports whether this column can take the given row span without touching another control's
    // drawn cells. The control's own cells never block it.
    bool ColumnIsFree(HWND owner, int column, int row, int height) const {
        for (const auto& [control, cells] : drawn)
            if (control != owner && column >= cells.column && column < cells.column + cells.width &&
                row < cells.row + cells.height && cells.row < row + height)
                return false;
        return true;
    }

    // Whether a row of the window's client area is free in these columns.
    bool RowIsFree(HWND owner, int row, int column, int width) const {
        // The frame's bottom border row, and anything below it, is never free.
        if (row >= frame.row + frame.height - 1)
            return false;
        for (const auto& [control, cells] : drawn)
            if (control != owner && row >= cells.row && row < cells.row + cells.height &&
                column < cells.column + cells.width && cells.column < column + width)
                return false;
        return true;
    }

    Cells CellsOf(HWND control) const {
        RECT rect = {};
        GetWindowRect(control, &rect);
        const POINT origin = ClientOrigin(top);
        const int left = ColumnOf(rect.left - origin.x);
        const int right = ColumnOf(rect.right - origin.x);
        const int upper = TopLineOf(rect.top - origin.y);
        const int lower = LineOf(rect.bottom - origin.y);
        return {frame.row + 1 + upper, frame.column + 1 + left, std::max(1, right - left),
                std::max(1, lower - upper)};
    }

    void PaintControl(HWND control, const Cells& cells) {
        const std::string className = KesClassName(control);
        if (className == "STATIC")
            PaintStatic(control, cells);
        else if (className == "BUTTON")
            PaintButton(control, cells);
        else if (className == "EDIT")
            PaintEdit(control, cells);
        else if (className == "msctls_progress32")
            PaintProgress(control, cells);
    }

    // A disabled control gets the disabled look even when it has the focus.
    KesTextLook LookOf(HWND control) const {
        if (!IsWindowEnabled(control))
            return KesTextLook::Disabled;
        return GetFocus() == control ? KesTextLook::Focused : KesTextLook::Window;
    }

    void PaintStatic(HWND control, const Cells& cells) {
        const DWORD style = StyleOf(control);
        const DWORD type = style & SS_TYPEMASK;
        // An etched rule is a single row of horizontal characters across the top of its box.
        if (type == SS_ETCHEDHORZ) {
            terminal.Put(cells.row, cells.column,
                         std::wstring(static_cast<size_t>(cells.width), Line(L'\u2500', L'-')),
                         KesTextLook::Window);
            return;
        }
        if (!KesIsTextStatic(style))
            return;
        const std::string text = KesWindowText(control);
        const std::string shown = style & SS_NOPREFIX ? text : KesStripMnemonic(text).text;
        // Lines are cut to the box's width and height here; this kind of text never spills.
        if (type == 0x0C) {  // no word wrap: cut at the right edge
            PutStaticLines(control, cells, KesWrapWords(shown, 0x7FFF), cells.height);
            return;
        }
        // Too many lines for the box: wider, over free columns to the right,
        // then longer, over free rows below and then above.
        Cells room = cells;
        std::vector<std::string> lines = KesWrapWords(shown, room.width);
        if (static_cast<int>(lines.size()) > room.height) {
            // Widens one column at a time while the next column is free over the box's rows. It
            // stops at frame.column + frame.width - 3, leaving one blank column before the right
            // border.
            int wider = room.width;
            while (room.column + wider < frame.column + frame.width - 2 &&
                   ColumnIsFree(control, room.column + wider, room.row, room.height))
                ++wider;
            std::vector<std::string> widened = KesWrapWords(shown, wider);
            // The wider box is kept only if it saves a line; otherwise the text keeps its own
            // width.
            if (widened.size() < lines.size()) {
                room.width = wider;
                lines = std::move(widened);
            }
        }
        const int needed = static_cast<int>(lines.size());
        // Each added row must be free across the whole width chosen above.
        while (room.height < needed &&
               RowIsFree(control, room.row + room.height, room.column, room.width))
            ++room.height;
        // Still short: up into free rows above, where the page has a gap.
        while (room.height < needed && room.row > frame.row + 1 &&
               RowIsFree(control, room.row - 1, room.column, room.width)) {
            --room.row;
            ++room.height;
        }
        // If neither direction frees enough rows, the last lines are left out.
        PutStaticLines(control, room, lines, room.height);
    }

    void PutStaticLines(HWND control, const Cells& cells, const std::vector<std::string>& lines,
                        int height) {
        const DWORD type = StyleOf(control) & SS_TYPEMASK;
        const KesTextLook look =
            IsWindowEnabled(control) ? KesTextLook::Window : KesTextLook::Disabled;
        // Draws only as many lines as the height allows, each cut to the width and placed by
        // alignment. With width 20 and an 8-character line, a centred line starts 6 columns in and
        // a right-aligned one 12.
        for (int i = 0; i < height && i < static_cast<int>(lines.size()); ++i) {
            std::wstring line = Shown(lines[static_cast<size_t>(i)]);
            line.resize(std::min(line.size(), static_cast<size_t>(cells.width)));
            int column = cells.column;
            const int room = cells.width - static_cast<int>(line.size());
            if (type == SS_CENTER)
                column += room / 2;
            else if (type == SS_RIGHT)
                column += room;
            terminal.Put(cells.row + i, column, line, look);
        }
    }

    // A label with its mnemonic underlined; the cursor goes to its first
    // letter when the control has the focus.
    void PutLabel(HWND control, int row, int column, const KesLabel& label, KesTextLook look,
                  int width) {
        std::wstring shown = Shown(label.text);
        shown.resize(std::min(shown.size(), static_cast<size_t>(std::max(0, width))));
        terminal.Put(row, column, shown, look);
        // The mnemonic is an index into the text. A negative index, or one cut off by the width,
        // is not underlined.
        if (label.mnemonic >= 0 && label.mnemonic < static_cast<int>(shown.size()))
            terminal.Put(row, column + label.mnemonic,
                         shown.substr(static_cast<size_t>(label.mnemonic), 1), look, true);
        // control is null for continuation lines, which never take the cursor.
        if (control && GetFocus() == control)
            terminal.PlaceCursor(row, column);
    }

    // [ Next > ] enabled, [[ Next > ]] the default, ( < Back ) disabled;
    // the blanks go first when the box is narrow.
    void PaintButton(HWND control, const Cells& cells) {
        const DWORD style = StyleOf(control);
        const DWORD type = style & BS_TYPEMASK;
        const KesLabel label = KesStripMnemonic(KesWindowText(control));
        const KesTextLook look = LookOf(control);
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            // The brackets take only the enabled or disabled look; the label takes the focused
            // look.
            const bool ticked = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
            terminal.Put(cells.row, cells.column, ticked ? L"[x]" : L"[ ]",
                         IsWindowEnabled(control) ? KesTextLook::Window : KesTextLook::Disabled);
            const int textColumn = cells.column + 4;
            const std::vector<std::string> lines = KesWrapWords(label.text, cells.width - 4);
            for (int i = 0; i < cells.height && i < static_cast<int>(lines.size()); ++i) {
                KesLabel line = {lines[static_cast<size_t>(i)], -1};
                // The mnemonic index belongs to the whole label, so it is kept only on the first
                // wrapped line and only when it falls inside that line.
                if (i == 0 && label.mnemonic < static_cast<int>(line.text.size()))
                    line.mnemonic = label.mnemonic;
                PutLabel(i == 0 ? control : nullptr, cells.row + i, textColumn, line, look,
                         cells.width - 4);
            }
            // Placed after the labels, this overrides PutLabel's placement, so the cursor rests
            // between the brackets.
            if (GetFocus() == control)
                terminal.PlaceCursor(cells.row, cells.column + 1);
            return;
        }
        const bool enabled = IsWindowEnabled(control);
        // A disabled default button is drawn like any other disabled button.
        const bool isDefault = type == BS_DEFPUSHBUTTON && enabled;
        std::string open = enabled ? (isDefault ? "[[ " : "[ ") : "( ";
        std::string close = enabled ? (isDefault ? " ]]" : " ]") : " )";
        const auto fits = [&] {
            return static_cast<int>(open.size() + label.text.size() + close.size()) <= cells.width;
        };
        // Trims once: "[ " becomes "[" and " ]" becomes "]". The label "Next >" needs 10 columns;
        // in 9 it becomes "[Next >]", taking 8. If it is still too long, length is cut to the
        // width below and the label loses its end.
        if (!fits()) {
            open.pop_back();
            close.erase(0, 1);
        }
        const int length =
            std::min(cells.width, static_cast<int>(open.size() + label.text.size() + close.size()));
        // Centres across the box and on its middle row: width 12 and length 8 start 2 columns in.
        const int column = cells.column + (cells.width - length) / 2;
        const int row = cells.row + (cells.height - 1) / 2;
        // The default look replaces only the plain look, so a focused default button still shows
        // its focus.
        const KesTextLook frameLook =
            look == KesTextLook::Window && isDefault ? KesTextLook::Default : look;
        terminal.Put(row, column, Shown(open), frameLook);
        const int textWidth = length - static_cast<int>(open.size() + close.size());
        PutLabel(control, row, column + static_cast<int>(open.size()), label, frameLook,
                 std::max(0, textWidth));
        terminal.Put(row, column + length - static_cast<int>(close.size()), Shown(close),
                     frameLook);
    }

    void PaintEdit(HWND control, const Cells& cells) {
        const std::wstring text = Shown(KesWindowText(control));
        DWORD start = 0, end = 0;
        SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        const bool focused = GetFocus() == control;
        const auto width = static_cast<size_t>(cells.width);
        // The caret is the selection's end, clamped to the text length.
        const size_t caret = std::min<size_t>(end, text.size());
        // The caret stays in sight: the text scrolls left under it.
        const size_t first = caret >= width ? caret - width + 1 : 0;
        std::wstring shown = text.substr(std::min(first, text.size()));
        // Padded with blanks so the field's look covers the whole box.
        shown.resize(width, L' ');
        const KesTextLook look =
            IsWindowEnabled(control) ? KesTextLook::Field : KesTextLook::Disabled;
        terminal.Put(cells.row, cells.column, shown, look);
        if (focused && end > start) {
            // The selection is clipped to the visible span; a start before first begins at column
            // 0.
            const size_t from = std::max<size_t>(start, first) - first;
            const size_t to = std::min<size_t>(end - first, width);
            if (to > from)
                terminal.Put(cells.row, cells.column + static_cast<int>(from),
                             shown.substr(from, to - from), KesTextLook::Selection);
        }
        if (focused)
            terminal.PlaceCursor(cells.row, cells.column + static_cast<int>(caret - first));
    }

    void PaintProgress(HWND control, const Cells& cells) {
        // Integer division rounds the filled part down: width 30 at 45 percent gives 13 filled
        // cells and 17 empty ones.
        const int filled = cells.width * std::clamp(KesProgressBarPercent(control), 0, 100) / 100;
        const auto done = static_cast<size_t>(filled);
        const auto left = static_cast<size_t>(cells.width - filled);
        const int row = cells.row + (cells.height - 1) / 2;
        terminal.Put(row, cells.column, std::wstring(done, Line(L'\u2588', L'#')),
                     KesTextLook::Bar);
        terminal.Put(row, cells.column + filled, std::wstring(left, Line(L'\u2591', L'.')),
                     KesTextLook::Window);
    }

    KesTextTerminal& terminal;
    HWND top;
    Cells frame;
    // The controls to paint, in walk order, each with its box.
    std::vector<std::pair<HWND, Cells>> controls;
    // The cells each control's content occupies, read by ColumnIsFree and RowIsFree. A text static
    // whose text wraps to no lines is absent here.
    std::vector<std::pair<HWND, Cells>> drawn;
};

// Shown instead of all windows when the terminal is below the minimum size. The text wraps to the
// terminal's width, starting at the top-left corner.
void PaintTooSmall(KesTextTerminal& terminal) {
    const std::string lines[] = {
        "The setup needs a terminal of at least " + std::to_string(KesTextTerminal::kMinColumns) +
            " columns and " + std::to_string(KesTextTerminal::kMinLines) + " lines;",
        "this one has " + std::to_string(terminal.Columns()) + " and " +
            std::to_string(terminal.Lines()) + ". Make it larger to go on.",
    };
    int row = 0;
    for (const std::string& text : lines)
        for (const std::string& line : KesWrapWords(text, terminal.Columns()))
            terminal.Put(row++, 0, KesTerminalText(line, [](wchar_t) { return false; }),
                         KesTextLook::Desktop);
    terminal.PlaceCursor(0, 0);
}

}  // namespace

void KesPaintScreen(KesTextTerminal& terminal, const std::vector<HWND>& topLevels) {
    // The cursor is hidden first, so a screen with no focused control shows none; a painter that
    // places it later wins.
    terminal.Clear();
    terminal.HideCursor();
    if (terminal.Columns() < KesTextTerminal::kMinColumns ||
        terminal.Lines() < KesTextTerminal::kMinLines) {
        PaintTooSmall(terminal);
    } else {
        for (HWND top : topLevels)
            if (IsWindowVisible(top))
                WindowPainter(terminal, top).Paint();
    }
    // Nothing reaches the terminal until Show is called.
    terminal.Show();
}
