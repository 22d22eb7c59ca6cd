// The wizard property sheet driven through the headless driver: the
// notifications pages receive, the Cancel rule, and an installation that runs
// inside a page's Next handler while the user presses Cancel.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "KesHeadlessFixture.h"
#include "KesWindows.h"

namespace {

constexpr int kPageCount = 5;
// Dialog resource ids of the five pages: page i's template is kFirstTemplate + i, so 9201 to 9205,
// and MakePage and the jump test rely on that.
constexpr WORD kFirstTemplate = 9201;
constexpr DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT;

const KesDialogItem kWelcome[] = {{"STATIC", 1020, "Welcome", kText, 0, 76, 8, 191, 25}};
const KesDialogItem kChoose[] = {
    {"STATIC", 1020, "Choose", kText, 0, 76, 8, 191, 25},
    {"EDIT", 1013, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 80, 76, 144, 15}};
const KesDialogItem kProgress[] = {
    {"STATIC", 1020, "Installing", kText, 0, 78, 8, 190, 21},
    {"STATIC", 1015, "", kText, 0, 75, 37, 175, 23},
    {PROGRESS_CLASSA, 1017, "Progress1", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 76, 71, 179, 16}};
const KesDialogItem kComplete[] = {{"STATIC", 1020, "Complete", kText, 0, 78, 8, 190, 22}};
const KesDialogItem kFailed[] = {{"STATIC", 1020, "Failed", kText, 0, 78, 8, 190, 21}};

// All pages share one 275 by 153 dialog-unit frame with an 8-point font; the item count comes from
// the array length N.
template <size_t N>
constexpr KesDialogTemplate Page(const KesDialogItem (&items)[N]) {
    return {WS_CHILD | DS_SETFONT, 0, 0, 0, 275, 153, "", 8, "MS Sans Serif", items,
            static_cast<WORD>(N)};
}

const KesDialogTemplate kPages[kPageCount] = {Page(kWelcome), Page(kChoose), Page(kProgress),
                                              Page(kComplete), Page(kFailed)};
// Type 5 is the Win32 RT_DIALOG number, the type PageTemplate asks FindResourceA for, and the
// names follow kFirstTemplate + index.
const KesResource kResources[kPageCount] = {
    {5, kFirstTemplate + 0, &kPages[0], sizeof(KesDialogTemplate)},
    {5, kFirstTemplate + 1, &kPages[1], sizeof(KesDialogTemplate)},
    {5, kFirstTemplate + 2, &kPages[2], sizeof(KesDialogTemplate)},
    {5, kFirstTemplate + 3, &kPages[3], sizeof(KesDialogTemplate)},
    {5, kFirstTemplate + 4, &kPages[4], sizeof(KesDialogTemplate)}};

// One observed step: the page index and the notification or init name. The defaulted == lets whole
// event lists be compared, and the << below lets gtest print mismatched events.
struct Event {
    int page;
    std::string what;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& event) {
    return out << event.page << " " << event.what;
}

// What the test pages do, and what they saw.
struct Wizard {
    std::vector<Event> events;
    // Buttons each page asks for on PSN_SETACTIVE; the progress page 2 asks for none, so neither
    // Next nor Finish is usable there.
    DWORD buttons[kPageCount] = {PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT, 0, PSWIZB_FINISH,
                                 PSWIZB_FINISH};
    // The reply each page gives to PSN_WIZNEXT: 0 lets the sheet move on, -1 keeps it where it is,
    // and a template id sends it to that page, as the tests below check.
    LRESULT nextAnswer[kPageCount] = {};
    // The reply to PSN_QUERYCANCEL: nonzero refuses the cancel.
    LRESULT cancelAnswer[kPageCount] = {};
    bool installOnNext = false;  // page 0's Next runs an installation
    bool cancelled = false;
    int positionAtCancel = -1;
    int position = 0;
    HWND sheet = nullptr;
    // Page windows by index, filled on WM_INITDIALOG, so a page that was never created stays null.
    HWND windows[kPageCount] = {};
};

// The dialog and sheet callbacks are plain functions, so they reach the fixture's Wizard through
// this pointer, which SetUp sets and TearDown clears.
Wizard* gWizard = nullptr;
HWND* gEndOnNext = nullptr;  // a sheet that page 0 ends from its Next handler

const char* NotificationName(UINT code) {
    switch (code) {
    case PSN_SETACTIVE:
        return "setactive";
    case PSN_KILLACTIVE:
        return "killactive";
    case PSN_APPLY:
        return "apply";
    case PSN_RESET:
        return "reset";
    case PSN_WIZBACK:
        return "wizback";
    case PSN_WIZNEXT:
        return "wiznext";
    case PSN_WIZFINISH:
        return "wizfinish";
    case PSN_QUERYCANCEL:
        return "querycancel";
    default:
        return "other";
    }
}

// Runs an installation from inside page 0's Next handler. It switches the sheet to page 2, steps
// the bar by tens and empties the message queue after each step, so a scripted Cancel is handled
// mid-loop. Once PSN_QUERYCANCEL sets cancelled, the loop stops and the sheet is sent to the
// failed page 4; otherwise it goes to the complete page 3.
void Install(Wizard& wizard) {
    SendMessageA(wizard.sheet, PSM_SETCURSEL, 2, 0);
    HWND page = wizard.windows[2];
    // With a cancel at 40%, the handler records 40 during the pump, then the increment makes
    // position 50 before the loop test stops it.
    for (wizard.position = 0; wizard.position <= 100 && !wizard.cancelled; wizard.position += 10) {
        SendDlgItemMessageA(page, 1017, PBM_SETPOS, static_cast<WPARAM>(wizard.position), 0);
        SetDlgItemTextA(page, 1015, "Copying");
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    SendMessageA(wizard.sheet, PSM_SETCURSEL, wizard.cancelled ? 4 : 3, 0);
}

INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    Wizard& wizard = *gWizard;
    if (message == WM_INITDIALOG) {
        const auto* record = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        // The index is stored plus one so that 0, the unset user data, marks a window that has not
        // had WM_INITDIALOG yet; messages before it are ignored below.
        SetWindowLongPtrA(window, GWLP_USERDATA, record->lParam + 1);
        wizard.windows[record->lParam] = window;
        wizard.events.push_back({static_cast<int>(record->lParam), "init"});
        return FALSE;
    }
    const LONG_PTR slot = GetWindowLongPtrA(window, GWLP_USERDATA);
    if (slot == 0 || message != WM_NOTIFY)
        return FALSE;
    const int page = static_cast<int>(slot - 1);
    const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    wizard.events.push_back({page, NotificationName(code)});
    LRESULT result = 0;
    switch (code) {
    case PSN_SETACTIVE:
        // Each activation sets that page's buttons on its parent, the sheet.
        SendMessageA(GetParent(window), PSM_SETWIZBUTTONS, 0,
                     static_cast<LPARAM>(wizard.buttons[page]));
        return FALSE;
    case PSN_WIZNEXT:
        result = wizard.nextAnswer[page];
        // The sheet is ended before the reply reaches it; AWizardEndedDuringNextShowsNoFurtherPage
        // expects no further page to be shown then.
        if (page == 0 && gEndOnNext)
            EndDialog(*gEndOnNext, 7);
        if (page == 0 && wizard.installOnNext) {
            Install(wizard);
            // Install has already chosen the next page with PSM_SETCURSEL, so -1 keeps the sheet
            // from moving again.
            result = -1;
        }
        break;
    case PSN_QUERYCANCEL:
        result = wizard.cancelAnswer[page];
        // Cancel on the progress page only tells Install to stop: the sheet is kept, and Install
        // then moves it to the failed page.
        if (page == 2) {
            wizard.cancelled = true;
            wizard.positionAtCancel = wizard.position;
            result = 1;
        }
        break;
    case PSN_WIZBACK:
    case PSN_WIZFINISH:
        break;
    default:
        return FALSE;
    }
    // A dialog procedure answers WM_NOTIFY through DWLP_MSGRESULT and a TRUE return; notifications
    // that return FALSE above answer nothing.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
}

int CALLBACK SheetCallback(HWND window, UINT message, LPARAM) {
    // Keeps the sheet window so that Install can send it PSM_SETCURSEL.
    if (message == PSCB_INITIALIZED)
        gWizard->sheet = window;
    return 0;
}

class KesWizard : public KesHeadlessFixture {
protected:
    void SetUp() override {
        KesHeadlessFixture::SetUp();
        // Registers the page templates once per process, however many tests set up the fixture.
        static const bool registered = [] {
            KesRegisterModuleResources(kResources, std::size(kResources));
            return true;
        }();
        (void)registered;
        gWizard = &wizard;
    }
    void TearDown() override {
        gWizard = nullptr;
        KesHeadlessFixture::TearDown();
    }

    // size lets a test hand in a record size that the page functions must refuse.
    HPROPSHEETPAGE MakePage(int index, DWORD size = PROPSHEETPAGEA_V2_SIZE) {
        PROPSHEETPAGEA record = {};
        record.dwSize = size;
        record.hInstance = GetModuleHandleA(nullptr);
        record.pszTemplate = MAKEINTRESOURCEA(kFirstTemplate + index);
        record.pfnDlgProc = PageProc;
        record.lParam = index;
        return CreatePropertySheetPageA(&record);
    }

    // Makes five fresh pages and runs them as a wizard; the return is PropertySheetA's, 1 when the
    // wizard finished and 0 when it was cancelled in these tests.
    INT_PTR Run() {
        HPROPSHEETPAGE pages[kPageCount];
        for (int i = 0; i < kPageCount; ++i)
            pages[i] = MakePage(i);
        PROPSHEETHEADERA header = {};
        header.dwSize = PROPSHEETHEADERA_V2_SIZE;
        header.dwFlags = PSH_WIZARD | PSH_USECALLBACK;
        header.hInstance = GetModuleHandleA(nullptr);
        header.pszCaption = "Install";
        header.nPages = kPageCount;
        header.phpage = pages;
        header.pfnCallback = SheetCallback;
        return PropertySheetA(&header);
    }

    Wizard wizard;
};

TEST_F(KesWizard, NextBackAndFinishSendTheNotificationsInOrder) {
    // Next on page 0, Back to page 0, then Next twice to page 3; page 3 offers only Finish, which
    // the default user then presses.
    UseScript("next\nback\nnext\nnext\n");
    // Page 2 normally offers no Next; here the script must be able to leave it.
    wizard.buttons[2] = PSWIZB_BACK | PSWIZB_NEXT;
    EXPECT_EQ(Run(), 1);  // the default user finishes on the last page
    const std::vector<Event> expected = {
        {0, "init"},       {0, "setactive"}, {0, "wiznext"},    {0, "killactive"}, {1, "init"},
        {1, "setactive"},  {1, "wizback"},   {1, "killactive"}, {0, "setactive"},  {0, "wiznext"},
        {0, "killactive"}, {1, "setactive"}, {1, "wiznext"},    {1, "killactive"}, {2, "init"},
        {2, "setactive"},  {2, "wiznext"},   {2, "killactive"}, {3, "init"},       {3, "setactive"},
        {3, "wizfinish"}};
    EXPECT_EQ(wizard.events, expected);
    EXPECT_FALSE(IsWindow(wizard.sheet));
    EXPECT_FALSE(IsWindow(wizard.windows[0]));
}

TEST_F(KesWizard, APageThatAnswersMinusOneKeepsTheWizardWhereItIs) {
    UseScript("next\ncancel\n");
    // Page 0 refuses to move, so there is no killactive and no page 1, and the scripted Cancel is
    // allowed, so page 0 is reset.
    wizard.nextAnswer[0] = -1;
    EXPECT_EQ(Run(), 0);
    const std::vector<Event> expected = {
        {0, "init"}, {0, "setactive"}, {0, "wiznext"}, {0, "querycancel"}, {0, "reset"}};
    EXPECT_EQ(wizard.events, expected);
}

TEST_F(KesWizard, APageCanAnswerTheTemplateOfThePageToGoTo) {
    UseScript("next\ncancel\n");
    // Replying with page 3's template skips pages 1 and 2, so page 1 is never created.
    wizard.nextAnswer[0] = kFirstTemplate + 3;
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(std::find(wizard.events.begin(), wizard.events.end(), Event{3, "setactive"}),
              wizard.events.end());
    EXPECT_EQ(std::find(wizard.events.begin(), wizard.events.end(), Event{1, "init"}),
              wizard.events.end());
}

TEST_F(KesWizard, CancelAndTheCloseBoxCloseOnlyWhenThePageAllows) {
    for (const char* how : {"cancel", "close"}) {
        UseScript(std::string(how) + "\n");
        wizard = Wizard();
        // With no Next, the default user's ladder is only Cancel and the close box, so once both
        // are refused the user walks away and PropertySheetA returns 0.
        wizard.buttons[0] = 0;
        wizard.cancelAnswer[0] = 1;  // every press is refused
        EXPECT_EQ(Run(), 0);
        // The scripted press, then the default user's Cancel and close box.
        const std::vector<Event> expected = {{0, "init"},
                                             {0, "setactive"},
                                             {0, "querycancel"},
                                             {0, "querycancel"},
                                             {0, "querycancel"}};
        EXPECT_EQ(wizard.events, expected) << how;
        EXPECT_NE(Transcript().find("the user walks away from \"Install\""), std::string::npos)
            << Transcript();
    }
    // Allowed: every page made so far hears that the sheet is reset.
    UseScript("next\ncancel\n");
    wizard = Wizard();
    EXPECT_EQ(Run(), 0);
    const std::vector<Event> tail(wizard.events.end() - 3, wizard.events.end());
    // Page 1 was asked whether to cancel, then both pages made so far were reset in index order.
    EXPECT_EQ(tail, (std::vector<Event>{{1, "querycancel"}, {0, "reset"}, {1, "reset"}}));
}

TEST_F(KesWizard, CancelDuringTheInstallationReachesTheProgressPageAndTheSheetStays) {
    // Page 0's Next runs Install; the script cancels once the bar shows 40%, page 2 refuses the
    // cancel, and the default user finishes on the failed page, so Run returns 1.
    UseScript("cancel at 40%\n");
    wizard.installOnNext = true;
    EXPECT_EQ(Run(), 1);  // finished on the failed page
    EXPECT_TRUE(wizard.cancelled);
    EXPECT_EQ(wizard.positionAtCancel, 40);
    EXPECT_EQ(std::count(wizard.events.begin(), wizard.events.end(), Event{2, "querycancel"}), 1);
    EXPECT_EQ(wizard.events.back(), (Event{4, "wizfinish"}));
    const std::string transcript = Transcript();
    EXPECT_NE(transcript.find("  text 1020 \"Installing\"\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("  progress 1017 40%\n> cancel at 40%\n"), std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("  buttons: (Back) (Next) [Cancel]\n"), std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("  text 1020 \"Failed\"\n"), std::string::npos) << transcript;
    // Cancel pressed takes the focus; the failed page hands it to Finish.
    EXPECT_NE(transcript.find("> cancel at 40%\n  focus: button \"Cancel\"\n"), std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("  buttons: (Back) [Finish] [Cancel]\n  focus: button \"Finish\"\n"
                              "> finish (default)\n"),
              std::string::npos)
        << transcript;
}

TEST_F(KesWizard, AWizardEndedDuringNextShowsNoFurtherPage) {
    // The callback is a captureless lambda, so the sheet it records must be static.
    static HWND sheet = nullptr;
    UseScript("next\n");
    HPROPSHEETPAGE page = MakePage(0);
    HPROPSHEETPAGE second = MakePage(1);
    HPROPSHEETPAGE pages[] = {page, second};
    PROPSHEETHEADERA header = {};
    header.dwSize = PROPSHEETHEADERA_V2_SIZE;
    header.dwFlags = PSH_WIZARD | PSH_USECALLBACK;
    header.nPages = 2;
    header.phpage = pages;
    header.pfnCallback = [](HWND window, UINT message, LPARAM) -> int {
        if (message == PSCB_INITIALIZED)
            sheet = window;
        return 0;
    };
    // The first page ends the wizard from its Next handler, then lets it move.
    gEndOnNext = &sheet;
    // PropertySheetA returns the value given to EndDialog, 7.
    EXPECT_EQ(PropertySheetA(&header), 7);
    gEndOnNext = nullptr;
    EXPECT_EQ(std::find(wizard.events.begin(), wizard.events.end(), Event{1, "init"}),
              wizard.events.end());
}

TEST_F(KesWizard, TheDefaultUserInstallsToTheEnd) {
    // With no script, the default user presses Next, the installation runs to 100%, and the user
    // then presses Finish on the complete page.
    wizard.installOnNext = true;
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(wizard.cancelled);
    EXPECT_EQ(wizard.events.back(), (Event{3, "wizfinish"}));
    const std::string transcript = Transcript();
    EXPECT_NE(transcript.find("wizard \"Install\"\n  text 1020 \"Welcome\"\n"
                              "  buttons: (Back) [Next] [Cancel]\n  focus: button \"Next >\"\n"
                              "> next (default)\n"),
              std::string::npos)
        << transcript;
    // Nothing to press on the progress page: nothing has the focus.
    EXPECT_NE(transcript.find("  buttons: (Back) (Next) [Cancel]\n  focus: none\n"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("  progress 1017 100%\n"), std::string::npos) << transcript;
}

TEST_F(KesWizard, BadHeadersAndPageRecordsAreRefused) {
    PROPSHEETHEADERA header = {};
    header.dwSize = PROPSHEETHEADERA_V2_SIZE;
    // A non-wizard header, a null header and a header of size 39 are refused with -1; a page
    // record of size 39 is refused with ERROR_INVALID_PARAMETER, and a page can be destroyed only
    // once.
    header.dwFlags = PSH_USECALLBACK;  // not a wizard
    EXPECT_EQ(PropertySheetA(&header), -1);
    EXPECT_EQ(PropertySheetA(nullptr), -1);
    header.dwFlags = PSH_WIZARD;
    header.dwSize = 39;
    EXPECT_EQ(PropertySheetA(&header), -1);
    SetLastError(0);
    EXPECT_EQ(MakePage(0, 39), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HPROPSHEETPAGE page = MakePage(0);
    EXPECT_TRUE(DestroyPropertySheetPage(page));
    EXPECT_FALSE(DestroyPropertySheetPage(page));
}

TEST_F(KesWizard, ARecordOfTheFirstSizeLeavesTheHeaderTextsOut) {
    // Statics, because the captureless lambda below cannot capture them.
    static const PROPSHEETPAGEA* seen = nullptr;
    static std::string headerTitle = "unset";
    PROPSHEETPAGEA record = {};
    record.dwSize = PROPSHEETPAGEA_V1_SIZE;
    record.hInstance = GetModuleHandleA(nullptr);
    record.pszTemplate = MAKEINTRESOURCEA(kFirstTemplate);
    record.pfnDlgProc = [](HWND, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            seen = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
            headerTitle = seen->pszHeaderTitle ? seen->pszHeaderTitle : "";
        }
        return FALSE;
    };
    // This member lies beyond the first-size part of the record, so CreatePropertySheetPageA does
    // not copy it and the page must see null.
    record.pszHeaderTitle = "not part of a first-size record";
    HPROPSHEETPAGE page = CreatePropertySheetPageA(&record);
    ASSERT_NE(page, nullptr);
    PROPSHEETHEADERA header = {};
    header.dwSize = PROPSHEETHEADERA_V1_SIZE;
    header.dwFlags = PSH_WIZARD;
    header.nPages = 1;
    header.phpage = &page;
    UseScript("cancel\n");
    EXPECT_EQ(PropertySheetA(&header), 0);
    EXPECT_NE(seen, &record);  // the page sees the sheet's copy
    EXPECT_EQ(headerTitle, "");
}

}  // namespace
