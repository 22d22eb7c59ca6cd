/*
 * Describes a top-level window as lines of text, each with a key. KesTakeSnapshot adds a header,
 * then walks the visible children depth-first. Dialog-class children (#32770, such as wizard
 * pages) are descended into rather than listed. Every other control becomes one KesControlLine
 * keyed by its handle, and a recorded picture adds a line before its window's controls. A wizard's
 * Back, Next, Finish and Cancel are left out of the walk and summed up in one buttons line, and a
 * focus line comes last, which Content leaves out. The remaining functions find controls by id,
 * read progress and search for shown text over the same window tree.
 */
#include "KesWindowSnapshot.h"

#include <cstdio>

#include "KesMachine.h"

namespace {

// The handle printed with %p gives a key that stays the same for as long as the window lives.
std::string Hex(HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(window));
    return text;
}

std::string WithoutMnemonics(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each '&' is dropped and the character after it kept, so "&&" shows one '&' and "Save
        // &As" shows "Save As". A trailing '&' is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

std::string IdPart(HWND control) {
    const int id = GetDlgCtrlID(control);
    // Ids 0 and 0xFFFF count as no id, so such controls show no number.
    return id == 0 || id == 0xFFFF ? std::string() : " " + std::to_string(id);
}

HWND FindVisibleProgress(HWND parent) {
    // Searches depth-first in z-order and returns the first visible progress bar. A hidden window
    // hides its whole subtree from the search.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        if (KesClassName(child) == PROGRESS_CLASSA)
            return child;
        if (HWND inner = FindVisibleProgress(child))
            return inner;
    }
    return nullptr;
}

bool IsWizardButton(int id) {
    return id == KES_IDC_WIZARD_BACK || id == KES_IDC_WIZARD_NEXT || id == KES_IDC_WIZARD_FINISH ||
           id == IDCANCEL;
}

void AddPicture(HWND window, const std::map<HWND, KesPictureInfo>& pictures,
                std::vector<KesSnapshotLine>& lines) {
    const auto picture = pictures.find(window);
    if (picture == pictures.end())
        return;
    const KesPictureInfo& info = picture->second;
    lines.push_back({"picture " + Hex(window),
                     "  picture " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                         " at (" + std::to_string(info.x) + ", " + std::to_string(info.y) + ")"});
}

void AddControls(HWND parent, bool wizard, const std::map<HWND, KesPictureInfo>& pictures,
                 std::vector<KesSnapshotLine>& lines) {
    AddPicture(parent, pictures, lines);
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        // Wizard buttons are skipped only when they are direct children of the wizard itself, so a
        // control with the same id inside a page is still listed.
        if (wizard && GetParent(child) == parent && IsWizardButton(GetDlgCtrlID(child)) &&
            KesIsWizard(parent))
            continue;
        // A dialog-class child adds no line of its own; its controls are listed in place. The
        // wizard-button filter is off inside it.
        if (KesClassName(child) == "#32770") {
            AddControls(child, false, pictures, lines);
            continue;
        }
        std::string line = KesControlLine(child);
        if (!line.empty())
            lines.push_back({KesControlKey(child), line});
    }
}

std::string WizardButtons(HWND wizard) {
    std::string line = "  buttons:";
    const std::pair<int, const char*> buttons[] = {{KES_IDC_WIZARD_BACK, "Back"},
                                                   {KES_IDC_WIZARD_NEXT, "Next"},
                                                   {KES_IDC_WIZARD_FINISH, "Finish"},
                                                   {IDCANCEL, "Cancel"}};
    for (const auto& [id, name] : buttons) {
        HWND button = GetDlgItem(wizard, id);
        if (!button || !IsWindowVisible(button))
            continue;
        // Enabled buttons appear in brackets and disabled ones in parentheses. Example: "buttons:
        // (Back) [Next] [Cancel]" for a first page with Finish hidden.
        line += IsWindowEnabled(button) ? std::string(" [") + name + "]"
                                        : std::string(" (") + name + ")";
    }
    return line;
}

bool ShowsTextBelow(HWND parent, const std::string& text) {
    // Matches a visible descendant's whole text, either as stored or without its mnemonic
    // ampersands.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        if (KesWindowText(child) == text || WithoutMnemonics(KesWindowText(child)) == text ||
            ShowsTextBelow(child, text))
            return true;
    }
    return false;
}

HWND FindControl(HWND parent, int id) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Looks through hidden windows too and returns the first match in depth-first order. A
        // dialog-class window with the id is searched into, never returned.
        if (GetDlgCtrlID(child) == id && KesClassName(child) != "#32770")
            return child;
        if (HWND inner = FindControl(child, id))
            return inner;
    }
    return nullptr;
}

bool Usable(HWND control) {
    if (!control || !IsWindowVisible(control))
        return false;
    // A control is usable only if it and each parent up to the first non-child window, that window
    // included, are enabled.
    for (HWND window = control; window; window = GetParent(window)) {
        if (!IsWindowEnabled(window))
            return false;
        if (!(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD))
            break;
    }
    return true;
}

// The control that has the keyboard focus, as the user tells it: its kind,
// its id (wizard buttons have none to the user) and a button's text.
std::string FocusLine(HWND topLevel) {
    const HWND focus = GetFocus();
    if (!focus || (focus != topLevel && !IsChild(topLevel, focus)))
        return "  focus: none";
    const std::string className = KesClassName(focus);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(focus, GWL_STYLE));
    const int id = GetDlgCtrlID(focus);
    // A wizard's own buttons get no id here and are told apart by their text, as in the buttons
    // line.
    const std::string idPart = IsWizardButton(id) && KesIsWizard(topLevel) ? "" : IdPart(focus);
    if (className == "BUTTON") {
        const DWORD type = style & BS_TYPEMASK;
        // Only plain and auto check boxes count as check boxes; radio and three-state buttons show
        // in the button form with their text.
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
            return "  focus: check box" + idPart;
        return "  focus: button" + idPart + " " + KesQuoted(WithoutMnemonics(KesWindowText(focus)));
    }
    if (className == "EDIT")
        return "  focus: edit" + idPart;
    return "  focus: " + className + idPart;
}

}  // namespace

std::string KesControlKey(HWND control) {
    return "control " + Hex(control);
}

std::string KesControlLine(HWND control) {
    const std::string className = KesClassName(control);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    const std::string id = IdPart(control);
    const std::string text = KesWindowText(control);
    const std::string disabled = IsWindowEnabled(control) ? "" : " (disabled)";
    if (className == "STATIC") {
        // Only text-style statics are listed, and not one that has neither id nor text.
        if (!KesIsTextStatic(style) || (id.empty() && text.empty()))
            return {};
        return "  text" + id + " " + KesQuoted(WithoutMnemonics(text));
    }
    if (className == "BUTTON") {
        const DWORD type = style & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            // Only BST_CHECKED shows as x; any other state reads as unticked.
            const bool ticked = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
            return std::string("  [") + (ticked ? "x" : " ") + "]" + id + " " +
                   KesQuoted(WithoutMnemonics(text)) + disabled;
        }
        return "  button" + id + " " + KesQuoted(WithoutMnemonics(text)) + disabled;
    }
    if (className == "EDIT")
        return "  edit" + id + " " + KesQuoted(text) + disabled;
    if (className == PROGRESS_CLASSA)
        return "  progress" + id + " " + std::to_string(KesProgressBarPercent(control)) + "%";
    // Any other class shows its class name and raw text.
    return "  " + className + id + " " + KesQuoted(text) + disabled;
}

bool KesIsTextStatic(DWORD style) {
    // Any other static type gives false, so those statics are left out of snapshots.
    switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case 0x0B:  // simple
    case 0x0C:  // left, no word wrap
        return true;
    default:
        return false;
    }
}

int KesProgressBarPercent(HWND bar) {
    PBRANGE range = {};
    SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    const long long position = SendMessageA(bar, PBM_GETPOS, 0, 0);
    const long long span = static_cast<long long>(range.iHigh) - range.iLow;
    // Gives the position above the range's low end as a truncated percentage. Example: range
    // 0..200 at 150 gives 150*100/200 = 75. An empty or inverted range gives 0, and long long
    // keeps the multiplication by 100 from overflowing an int.
    return span > 0 ? static_cast<int>((position - range.iLow) * 100 / span) : 0;
}

std::string KesWindowSnapshot::Content() const {
    std::string joined;
    // The focus line is left out, so two snapshots compare equal when only the focus moved.
    for (const auto& line : lines)
        if (line.key != "focus")
            joined += line.text + "\n";
    return joined;
}

KesWindowSnapshot KesTakeSnapshot(HWND topLevel, const std::map<HWND, KesPictureInfo>& pictures) {
    KesWindowSnapshot snapshot;
    snapshot.window = topLevel;
    const bool wizard = KesIsWizard(topLevel);
    snapshot.page = wizard ? KesWizardPage(topLevel) : nullptr;
    // Lines come in a fixed order: header, then pictures and controls as walked, then a wizard's
    // buttons line, then focus.
    snapshot.lines.push_back({"header", std::string(wizard ? "wizard " : "dialog ") +
                                            KesQuoted(KesWindowText(topLevel))});
    AddControls(topLevel, wizard, pictures, snapshot.lines);
    if (wizard)
        snapshot.lines.push_back({"buttons", WizardButtons(topLevel)});
    snapshot.lines.push_back({"focus", FocusLine(topLevel)});
    return snapshot;
}

bool KesIsWizard(HWND topLevel) {
    // A window counts as a wizard when GetDlgItem finds a child with the Next-button id.
    return GetDlgItem(topLevel, KES_IDC_WIZARD_NEXT) != nullptr;
}

HWND KesWizardPage(HWND topLevel) {
    return reinterpret_cast<HWND>(SendMessageA(topLevel, PSM_GETCURRENTPAGEHWND, 0, 0));
}

HWND KesFindUsableControl(HWND topLevel, int id) {
    // In a wizard the current page is searched first, so its control wins over a same-id control
    // elsewhere. If the page's control is not usable, the whole window is searched again.
    if (HWND page = KesIsWizard(topLevel) ? KesWizardPage(topLevel) : nullptr)
        if (HWND control = FindControl(page, id); Usable(control))
            return control;
    HWND control = FindControl(topLevel, id);
    return Usable(control) ? control : nullptr;
}

int KesProgressPercent(HWND topLevel) {
    HWND bar = FindVisibleProgress(topLevel);
    // -1 means no visible progress bar, which keeps it apart from a bar at 0%.
    return bar ? KesProgressBarPercent(bar) : -1;
}

bool KesShowsText(HWND topLevel, const std::string& text) {
    return KesWindowText(topLevel) == text || ShowsTextBelow(topLevel, text);
}

std::string KesWindowText(HWND window) {
    // Sized from the text length plus one for the terminator, then cut to what GetWindowTextA
    // copied. A failed call gives empty text.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(
        static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string KesClassName(HWND window) {
    char name[256];
    // A class name longer than the buffer comes back cut short, and a failed call gives an empty
    // name.
    return GetClassNameA(window, name, sizeof name) ? name : "";
}

std::string KesQuoted(const std::string& ansi) {
    std::string quoted = "\"";
    // The text is converted to UTF-8 first. Only newline, carriage return, tab and the double
    // quote are then escaped; backslashes pass through as they are.
    for (char c : kes::machine::Utf8FromAnsi(ansi)) {
        switch (c) {
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '"':
            quoted += "\\\"";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}
