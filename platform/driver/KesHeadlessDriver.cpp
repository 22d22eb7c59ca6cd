/*
 * Plays the user of a headless UI from a script and writes what that user sees to a transcript.
 * The constructor parses the script into a queue of pending actions, and the window layer calls in
 * as windows are created, changed, drawn and destroyed, which keeps the top-level list and marks
 * what changed. When the program waits for input or polls while working, the driver writes the
 * active window's lines that differ from those last shown, then performs the first queued action
 * that applies by posting messages. With none, a default user goes on through a wizard and, while
 * the window stays the same, escalates to Cancel, the close box and walking away. Message boxes
 * and folder browsers are answered from the same queue, and an action count caps the run.
 */
#include "KesHeadlessDriver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "KesMachine.h"
#include "KesMessageBoxButtons.h"

namespace {

using Kind = KesUiAction::Kind;

// A user who keeps acting without end has lost the thread; after this many
// actions the headless user gives up and every window is abandoned.
constexpr int kMaxActions = 1000;

// Bracketed icon tag for a message box line; icon bits outside the four named ones give no tag.
const char* IconName(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return " [error]";
    case MB_ICONQUESTION:
        return " [question]";
    case MB_ICONEXCLAMATION:
        return " [warning]";
    case MB_ICONINFORMATION:
        return " [information]";
    default:
        return "";
    }
}

// The user looks at the screen through the window calls, some of which set
// the last error; the program's own last error must survive that.
class KeepLastError {
public:
    KeepLastError() : saved(GetLastError()) {}
    ~KeepLastError() { SetLastError(saved); }
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;

private:
    DWORD saved;
};

// A window counts as top-level when it lacks WS_CHILD, whatever its owner.
bool IsTopLevel(HWND window) {
    return !(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD);
}

// Climbs parents to the first window without WS_CHILD, or returns null when the chain ends first.
HWND TopLevelOfOwner(HWND window) {
    while (window && !IsTopLevel(window))
        window = GetParent(window);
    return window;
}

// Posted, not sent: the click runs when the program next pumps its queue, after the driver call
// has returned.
void Click(HWND control) {
    PostMessageA(control, BM_CLICK, 0, 0);
}

std::string DisplayNameOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 3 && trimmed.back() == '\\')
        trimmed.pop_back();
    if (trimmed.size() <= 3 && trimmed.size() >= 2 && trimmed[1] == ':')
        return "Local Disk (" + trimmed.substr(0, 2) + ")";
    const size_t slash = trimmed.find_last_of('\\');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

KesHeadlessDriver::KesHeadlessDriver(std::string_view script,
                                     std::shared_ptr<std::ostream> transcriptStream,
                                     POINT screenSize)
    : transcript(std::move(transcriptStream)), screen(screenSize) {
    // Parse errors go to the transcript first, before anything the user sees.
    std::vector<std::string> errors;
    for (const KesUiAction& action : KesParseUiScript(script, errors))
        pending.push_back(action);
    for (const std::string& error : errors)
        Write("script " + error);
}

KesHeadlessDriver::~KesHeadlessDriver() {
    ListUnusedActions();
}

// Clearing afterwards means the list is written once, whether RunEnded or the destructor comes
// first.
void KesHeadlessDriver::ListUnusedActions() {
    if (pending.empty())
        return;
    Write("unused script actions:");
    for (const KesUiAction& action : pending)
        Write("  line " + std::to_string(action.line) + ": " +
              kes::machine::Utf8FromAnsi(action.Describe()));
    pending.clear();
}

void KesHeadlessDriver::RunEnded(const std::string& result) {
    ListUnusedActions();
    Write("result: " + result);
}

// Returns the first pending action that fits. An action that does not fit stops the search unless
// it is marked maybe, so the script keeps its order: with maybe A, B, C, where A and B do not fit,
// C is not reached even if it fits.
std::deque<KesUiAction>::iterator KesHeadlessDriver::NextAction(
    const std::function<bool(const KesUiAction&)>& fits) {
    for (auto at = pending.begin(); at != pending.end(); ++at) {
        if (fits(*at))
            return at;
        if (!at->maybe)
            break;
    }
    return pending.end();
}

// onlyChangedControl names a window only while every change since the last report was a one-line
// change of that one window. The first change sets it, and a change of another window or of the
// whole layout clears it. Text on X then state on X keeps X; text on Y after that gives null.
void KesHeadlessDriver::NoteChange(HWND window, bool ofOneLine) {
    onlyChangedControl =
        ofOneLine && (!modelChanged || onlyChangedControl == window) ? window : nullptr;
    modelChanged = true;
}

void KesHeadlessDriver::WindowCreated(HWND window) {
    const KeepLastError keep;
    NoteChange(window, false);
    if (IsTopLevel(window))
        topLevels.push_back(window);
}

void KesHeadlessDriver::WindowChanged(HWND window, KesWindowChange change) {
    // The transcript is taken when the user looks: when the program waits for
    // input or empties its queue.
    NoteChange(window, change == KesWindowChange::Text || change == KesWindowChange::State);
}

void KesHeadlessDriver::WindowDestroyed(HWND window) {
    NoteChange(window, false);
    std::erase(topLevels, window);
    pictures.erase(window);
    images.erase(window);
    // Forgetting what was shown makes the next report of a window print it whole.
    if (window == shownWindow) {
        shownWindow = nullptr;
        shownPage = nullptr;
        shownLines.clear();
    }
}

void KesHeadlessDriver::DrawImage(HWND window, int x, int y, const KesImage& image) {
    NoteChange(window, false);
    // pictures keeps the size and place for snapshots, and images keeps the pixels for LastImage.
    pictures[window] = {image.width, image.height, x, y};
    images[window] = image;
}

const KesImage* KesHeadlessDriver::LastImage(HWND window) const {
    const auto found = images.find(window);
    return found == images.end() ? nullptr : &found->second;
}

POINT KesHeadlessDriver::ScreenSize() const {
    return screen;
}

POINT KesHeadlessDriver::DialogBaseUnits(const std::string& /*faceName*/, int /*pointSize*/) const {
    // The base units of the 8-point dialog font that every template names.
    return {6, 13};
}

// bTranscriptLost makes the stderr notice appear once, however many writes fail after it.
void KesHeadlessDriver::Write(const std::string& utf8Line) {
    if (transcript) {
        *transcript << utf8Line << '\n';
        transcript->flush();
        // A full device or a vanished medium: what the user saw is not kept,
        // and whoever reads the transcript must hear of it.
        if (!*transcript && !bTranscriptLost) {
            bTranscriptLost = true;
            std::fprintf(stderr, "kessetup: the UI transcript cannot be written: %s\n",
                         std::strerror(errno));
        }
    }
}

void KesHeadlessDriver::LogAction(const KesUiAction& action, bool byDefault) {
    // What the user does unasked once the program is to close is the way out.
    const char* why = !byDefault ? "" : KesCloseRequested() ? " (closing)" : " (default)";
    Write("> " + kes::machine::Utf8FromAnsi(action.Describe()) + why);
}

// The newest visible and enabled top-level window; a window disabled beneath a modal one is passed
// over.
HWND KesHeadlessDriver::ActiveWindow() const {
    for (auto at = topLevels.rbegin(); at != topLevels.rend(); ++at)
        if (IsWindowVisible(*at) && IsWindowEnabled(*at))
            return *at;
    return nullptr;
}

// Once the limit is passed, gaveUp stays set and every later call returns false without writing
// again.
bool KesHeadlessDriver::CountAction() {
    if (gaveUp)
        return false;
    if (++actionCount > kMaxActions) {
        gaveUp = true;
        Write("the user gives up after " + std::to_string(kMaxActions) + " actions");
        return false;
    }
    return true;
}

// Prints the window when it is new to the user, else the lines that changed.
void KesHeadlessDriver::Report(HWND window) {
    if (!window || !transcript)
        return;
    // Checked before the flags are reset, since ReportOneControl reads them.
    const bool oneControl = ReportOneControl(window);
    modelChanged = false;
    onlyChangedControl = nullptr;
    if (oneControl)
        return;
    const KesWindowSnapshot snapshot = KesTakeSnapshot(window, pictures);
    // A new window, or a wizard that shows another page, starts from an empty record, so all of
    // its lines are written.
    const bool fresh = window != shownWindow || snapshot.page != shownPage;
    if (fresh) {
        shownWindow = window;
        shownPage = snapshot.page;
        shownLines.clear();
    }
    linesOfLastSnapshot.clear();
    for (const KesSnapshotLine& line : snapshot.lines) {
        linesOfLastSnapshot.insert(line.key);
        // A key not shown before starts as an empty string, so its line is written unless its text
        // is empty.
        auto& shown = shownLines[line.key];
        if (shown != line.text)
            Write(line.text);
        shown = line.text;
    }
}

// The same lines as a whole snapshot when one shown control alone changed.
bool KesHeadlessDriver::ReportOneControl(HWND window) {
    if (!modelChanged || !onlyChangedControl || window != shownWindow)
        return false;
    const std::string key = KesControlKey(onlyChangedControl);
    if (!linesOfLastSnapshot.contains(key))
        return false;
    const auto shown = shownLines.find(key);
    std::string line = KesControlLine(onlyChangedControl);
    if (line.empty())
        return false;
    if (line != shown->second)
        Write(line);
    shown->second = std::move(line);
    return true;
}

bool KesHeadlessDriver::Applies(const KesUiAction& action, HWND window) const {
    // A when text limits the action to windows that show that text.
    if (!action.when.empty() && !KesShowsText(window, action.when))
        return false;
    const bool wizard = KesIsWizard(window);
    switch (action.kind) {
    case Kind::Next:
        return wizard && KesFindUsableControl(window, KES_IDC_WIZARD_NEXT);
    case Kind::Back:
        return wizard && KesFindUsableControl(window, KES_IDC_WIZARD_BACK);
    case Kind::Finish:
        return wizard && KesFindUsableControl(window, KES_IDC_WIZARD_FINISH);
    case Kind::Ok:
        return KesFindUsableControl(window, IDOK) != nullptr;
    case Kind::Cancel:
    case Kind::Close:
        return IsWindowEnabled(window) != FALSE;
    case Kind::Click:
        return KesClassName(KesFindUsableControl(window, action.id)) == "BUTTON";
    case Kind::Tick:
    case Kind::Untick:
        return KesClassName(KesFindUsableControl(window, action.id)) == "BUTTON";
    case Kind::Type:
        return KesClassName(KesFindUsableControl(window, action.id)) == "EDIT";
    // Holds back until the window's progress reaches the percent, so 40 waits for a bar showing at
    // least 40%.
    case Kind::CancelAtPercent:
        return wizard && KesFindUsableControl(window, IDCANCEL) &&
               KesProgressPercent(window) >= action.percent;
    case Kind::Key:
        return IsWindowEnabled(window) != FALSE;
    // Message box answers and folder choices are taken only by MessageBox and BrowseForFolder,
    // never against a window.
    case Kind::Answer:
    case Kind::ChooseFolder:
    case Kind::ChooseVirtual:
    case Kind::CancelBrowser:
        return false;
    }
    return false;
}

void KesHeadlessDriver::Perform(const KesUiAction& action, HWND window) {
    switch (action.kind) {
    case Kind::Next:
        Click(KesFindUsableControl(window, KES_IDC_WIZARD_NEXT));
        break;
    case Kind::Back:
        Click(KesFindUsableControl(window, KES_IDC_WIZARD_BACK));
        break;
    case Kind::Finish:
        Click(KesFindUsableControl(window, KES_IDC_WIZARD_FINISH));
        break;
    case Kind::Ok:
        Click(KesFindUsableControl(window, IDOK));
        break;
    case Kind::Cancel:
    case Kind::CancelAtPercent:
        // Without a usable Cancel button, the window's close box is used instead.
        if (HWND cancel = KesFindUsableControl(window, IDCANCEL))
            Click(cancel);
        else
            PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    case Kind::Close:
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    case Kind::Click:
        Click(KesFindUsableControl(window, action.id));
        break;
    case Kind::Tick:
    case Kind::Untick: {
        HWND box = KesFindUsableControl(window, action.id);
        const bool ticked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        // Clicks only when the box is not already in the state asked for; a ticked box under Tick
        // is left alone.
        if (ticked != (action.kind == Kind::Tick))
            Click(box);
        break;
    }
    case Kind::Type: {
        // Click into the edit (the focus may be elsewhere, on a button whose
        // mnemonics the letters would press), select everything, rub it
        // out, then type key by key.
        HWND edit = KesFindUsableControl(window, action.id);
        PostMessageA(edit, WM_LBUTTONDOWN, 0, 0);
        PostMessageA(edit, EM_SETSEL, 0, -1);
        PostMessageA(edit, WM_CHAR, '\b', 0);
        for (char c : action.text)
            PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
        break;
    }
    case Kind::Key:
        KesPostKeyStroke(window, action.key);
        break;
    case Kind::Answer:
    case Kind::ChooseFolder:
    case Kind::ChooseVirtual:
    case Kind::CancelBrowser:
        break;
    }
}

// Called when the program waits on modalWindow. True means an action was posted; false means the
// user gave up or walked away from the window.
bool KesHeadlessDriver::WaitForInput(HWND modalWindow) {
    const KeepLastError keep;
    Report(modalWindow);
    if (!CountAction())
        return false;

    // Asked to close, the user takes no more script actions: only the way out.
    const auto next =
        KesCloseRequested()
            ? pending.end()
            : NextAction([&](const KesUiAction& action) { return Applies(action, modalWindow); });
    if (next != pending.end()) {
        const KesUiAction action = *next;
        pending.erase(next);
        LogAction(action, false);
        Perform(action, modalWindow);
        // A scripted action breaks any run of default actions, so the escalation starts over.
        lastIdleSnapshot.clear();
        lastIdleByDefault = false;
        return true;
    }

    // The default user goes on, else out. When the window does not change,
    // the user tries Cancel, then the close box, then walks away.
    const std::string snapshot = KesTakeSnapshot(modalWindow, pictures).Content();
    // escalation grows only while default actions leave the window content unchanged. A wizard
    // with Next has the ladder Next, Cancel, Close: an unchanged window gets Next, then Cancel,
    // then Close, and at escalation 3 the user walks away.
    escalation = snapshot == lastIdleSnapshot && lastIdleByDefault ? escalation + 1 : 0;
    lastIdleSnapshot = snapshot;
    lastIdleByDefault = true;

    // On a wizard: Next, else Finish, else Cancel; in a dialog: Cancel.
    Kind byDefault = Kind::Cancel;
    if (KesIsWizard(modalWindow) && !KesCloseRequested())
        byDefault = KesFindUsableControl(modalWindow, KES_IDC_WIZARD_NEXT)     ? Kind::Next
                    : KesFindUsableControl(modalWindow, KES_IDC_WIZARD_FINISH) ? Kind::Finish
                                                                               : Kind::Cancel;
    std::vector<Kind> ladder = {byDefault};
    if (byDefault != Kind::Cancel)
        ladder.push_back(Kind::Cancel);
    ladder.push_back(Kind::Close);
    if (static_cast<size_t>(escalation) >= ladder.size()) {
        Write("the user walks away from " + KesQuoted(KesWindowText(modalWindow)));
        // Reset so that the next window starts its own ladder.
        escalation = 0;
        lastIdleSnapshot.clear();
        return false;
    }
    KesUiAction action;
    action.kind = ladder[static_cast<size_t>(escalation)];
    LogAction(action, true);
    Perform(action, modalWindow);
    return true;
}

void KesHeadlessDriver::PollInput() {
    const KeepLastError keep;
    HWND window = ActiveWindow();
    // Called while the program works; after giving up, the user does nothing more.
    if (!window || gaveUp)
        return;
    if (modelChanged || window != shownWindow)
        Report(window);
    // Asked to close while the program works: Cancel, once for each window.
    if (KesCloseRequested() && closedWhileWorking.insert(window).second) {
        KesUiAction action;
        action.kind = Kind::Cancel;
        if (!CountAction())
            return;
        LogAction(action, true);
        Perform(action, window);
        return;
    }
    // While the program waits for another, the user may give the wait up.
    const auto next = NextAction([&](const KesUiAction& action) {
        // Other scripted actions wait for WaitForInput; only a cancel at a percent, or a Cancel
        // while a wait is shown, is taken here.
        return (action.kind == Kind::CancelAtPercent || (waiting && action.kind == Kind::Cancel)) &&
               Applies(action, window);
    });
    if (next != pending.end()) {
        const KesUiAction action = *next;
        pending.erase(next);
        if (!CountAction())
            return;
        LogAction(action, false);
        Perform(action, window);
    }
}

void KesHeadlessDriver::ShowWaiting(const std::string& reason) {
    const KeepLastError keep;
    // Writes only when the state flips: a reason while already waiting, or an empty reason when
    // not waiting, writes nothing.
    if (reason.empty() == !waiting)
        return;
    waiting = !reason.empty();
    Write(waiting
              ? "waiting for " + kes::machine::Utf8FromAnsi(reason) + ", held by another program"
              : "waiting over");
}

// Answers a message box. When the user has given up or the program is closing, it returns the
// box's withdrawal answer. Otherwise it takes the first queued answer that names an offered button
// and whose when text is empty, the caption or the text, and failing that, the box's default.
int KesHeadlessDriver::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                                  UINT type) {
    const KeepLastError keep;
    // The owning top-level window is reported first, so the transcript shows what the box sits
    // over.
    Report(owner ? TopLevelOfOwner(owner) : ActiveWindow());
    Write("message box " + KesQuoted(caption) + IconName(type) + ": " + KesQuoted(text));
    std::string buttons = "  buttons:";
    for (int answer : KesMessageBoxButtons(type))
        buttons += std::string(" [") + KesMessageBoxButtonName(answer) + "]";
    Write(buttons);

    KesUiAction action;
    action.kind = Kind::Answer;
    if (!CountAction() || KesCloseRequested()) {
        action.answer = KesMessageBoxWithdrawal(type);
        LogAction(action, true);
        return action.answer;
    }
    const std::vector<int> offered = KesMessageBoxButtons(type);
    const auto next = NextAction([&](const KesUiAction& candidate) {
        return candidate.kind == Kind::Answer &&
               std::find(offered.begin(), offered.end(), candidate.answer) != offered.end() &&
               (candidate.when.empty() || candidate.when == caption || candidate.when == text);
    });
    if (next != pending.end()) {
        action = *next;
        pending.erase(next);
        LogAction(action, false);
        return action.answer;
    }
    action.answer = KesMessageBoxDefault(type);
    LogAction(action, true);
    return action.answer;
}

// Chooses a folder from the script; with no fitting action, or after giving up, the browser is
// cancelled and false is returned.
bool KesHeadlessDriver::BrowseForFolder(HWND owner, const std::string& title,
                                        KesFolderChoice& choice) {
    const KeepLastError keep;
    Report(owner ? TopLevelOfOwner(owner) : ActiveWindow());
    Write("folder browser " + KesQuoted(title));
    KesUiAction action;
    action.kind = Kind::CancelBrowser;
    if (!CountAction()) {
        LogAction(action, true);
        return false;
    }
    const auto next = NextAction([&](const KesUiAction& candidate) {
        return (candidate.kind == Kind::ChooseFolder || candidate.kind == Kind::ChooseVirtual ||
                candidate.kind == Kind::CancelBrowser) &&
               (candidate.when.empty() || candidate.when == title);
    });
    if (next == pending.end()) {
        LogAction(action, true);
        return false;
    }
    action = *next;
    pending.erase(next);
    LogAction(action, false);
    if (action.kind == Kind::CancelBrowser)
        return false;
    if (action.kind == Kind::ChooseVirtual) {
        // A virtual choice has no file system path, only the display name given in the script.
        choice = {"", action.text};
        return true;
    }
    // A browser shows only folders that exist.
    const DWORD attributes = GetFileAttributesA(action.text.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Write("  no such folder: the browser is cancelled");
        return false;
    }
    // The browser hands out the folder's Windows path, whichever way it was named.
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(action.text.c_str(), sizeof full, full, nullptr);
    // GetFullPathNameA returns the needed size when the buffer is too small, so a length of
    // MAX_PATH or more, or 0 on failure, keeps the text as it was typed.
    const std::string path = length > 0 && length < sizeof full ? full : action.text;
    choice = {path, DisplayNameOf(path)};
    return true;
}
