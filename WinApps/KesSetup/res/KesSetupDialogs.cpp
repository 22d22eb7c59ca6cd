// The program's dialogs and its side picture, linked into the main module at
// static initialisation: the insert-disk dialog 104 and the wizard pages 107
// to 113 (English, United Kingdom; dialog units; Windows-1252 texts).
#include <iterator>

#include "KesSideBitmap.h"
#include "KesWindows.h"

namespace {

constexpr WORD kBitmapType = 2;  // RT_BITMAP as the number the table stores
constexpr WORD kDialogType = 5;  // RT_DIALOG
// Shares the number 108 with the progress dialog; the two entries differ in type, so they do not
// clash.
constexpr WORD kSidePictureId = 108;

// Controls without an id carry -1, as resource compilers store it.
constexpr WORD kNoId = 0xFFFF;
// Every page's black frame, at x 7 and 62 by 142 dialog units, carries this one id.
constexpr WORD kFrameId = 1016;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Pages are caption-less child windows; DS_SETFONT makes them use the size and face given in the
// template.
constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT;

// Statics start a group but get no WS_TABSTOP, so Tab reaches only the edits and buttons.
constexpr KesDialogItem LeftText(WORD id, const char* text, SHORT x, SHORT y, SHORT cx, SHORT cy) {
    return {"STATIC", id, text, kChild | SS_LEFT | WS_GROUP, 0, x, y, cx, cy};
}
// Only the frame's top differs between pages: 6 on the progress page, 7 on the others.
constexpr KesDialogItem PictureFrame(SHORT y) {
    return {"STATIC", kFrameId, "", kChild | SS_BLACKFRAME, 0, 7, y, 62, 142};
}
constexpr KesDialogItem Edit(WORD id, SHORT x, SHORT y, SHORT cx, SHORT cy) {
    return {"EDIT", id, "", kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, x, y, cx, cy};
}
// kind picks the button style: push, default push or check box.
constexpr KesDialogItem Button(WORD id, const char* text, DWORD kind, SHORT x, SHORT y, SHORT cx,
                               SHORT cy) {
    return {"BUTTON", id, text, kChild | kind | WS_TABSTOP, 0, x, y, cx, cy};
}
// BS_MULTILINE lets a long label wrap inside its box, as on the screensaver's finished page, whose
// box is 20 units high.
constexpr KesDialogItem CheckBox(WORD id, const char* text, SHORT x, SHORT y, SHORT cx, SHORT cy) {
    return Button(id, text, BS_AUTOCHECKBOX | BS_MULTILINE, x, y, cx, cy);
}

// Every page shares one 275 by 153 dialog-unit size, 8-point MS Sans Serif and an empty title; the
// count N comes from the array's size, cast to WORD.
template <size_t N>
constexpr KesDialogTemplate Page(const KesDialogItem (&items)[N]) {
    return {kPageStyle, 0, 0, 0, 275, 153, "", 8, "MS Sans Serif", items, static_cast<WORD>(N)};
}

// The location first in the tab order: the dialog opens with it focused and
// selected, so that typing replaces it; OK stays the default button.
const KesDialogItem kInsertDiskItems[] = {
    LeftText(1012, "Please insert disk %d", 7, 7, 154, 13),
    LeftText(kNoId, "Location:", 7, 20, 82, 11),
    Edit(1010, 8, 32, 132, 13),
    Button(1011, "&Browse", BS_PUSHBUTTON, 141, 31, 36, 14),
    Button(IDOK, "OK", BS_DEFPUSHBUTTON, 43, 58, 50, 14),
    Button(IDCANCEL, "Cancel", BS_PUSHBUTTON, 96, 58, 50, 14),
};
// The only popup template: its system menu gives it the close box that the tests expect to end it
// with IDCANCEL, and the %d in control 1012's text becomes the disk number.
const KesDialogTemplate kInsertDisk = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0,
    0,
    0,
    186,
    82,
    "Setup",
    8,
    "MS Sans Serif",
    kInsertDiskItems,
    static_cast<WORD>(std::size(kInsertDiskItems)),
};

// Id 1020 holds each page's heading and 1015 a text with a %s or a step's text, so page code can
// reach them by the same number on every page.
const KesDialogItem kWelcomeScreensaverItems[] = {
    PictureFrame(7),
    LeftText(1015, "%s\n", 77, 34, 191, 10),
    LeftText(1017,
             "This program will install your screensaver to the appropriate Windows directory. "
             "It can easily be removed afterwards if you wish.",
             77, 73, 191, 59),
    LeftText(1020, "Screensaver Installation", 76, 8, 191, 25),
    LeftText(kNoId, "A Corvalo Screensaver", 77, 46, 110, 10),
};

// Id 1017 is a progress bar here but a static text on the welcome pages.
const KesDialogItem kProgressItems[] = {
    PictureFrame(6),
    {"msctls_progress32", 1017, "Progress1", kChild | WS_BORDER, 0, 76, 71, 179, 16},
    LeftText(1015, "", 75, 37, 175, 23),
    LeftText(1020, "Installing", 78, 8, 190, 21),
};

// Check box 1018 appears on both finished pages; only its label and placement differ.
const KesDialogItem kFinishedScreensaverItems[] = {
    PictureFrame(7),
    LeftText(1020, "Installation Complete", 78, 8, 190, 22),
    CheckBox(1018, "Set this screensaver as the current Windows screensaver.", 88, 59, 180, 20),
    LeftText(1015, "%s screensaver has been installed successfully.", 77, 41, 191, 10),
    // The sub-heading's box holds a line of its 24-pixel font, as wide as
    // the text below it.
    LeftText(1021, "Uninstalling Your Screensaver", 77, 86, 191, 16),
    LeftText(kNoId,
             "If you need to remove this screensaver for any reason, simply go to the "
             "Add/Remove Programs section of the Control Panel. Select the screensaver's name "
             "in the drop down list provided, and click the remove button.",
             77, 102, 191, 35),
};

// The failed page has neither 1015 nor 1017; its message sits in 1019.
const KesDialogItem kFailedItems[] = {
    PictureFrame(7),
    LeftText(1019, "Click on Finish to exit the program.", 78, 41, 190, 60),
    LeftText(1020, "Installation Failed", 78, 8, 190, 21),
};

// The destination edit and its Browse button use 1013 and 1014, not the insert-disk ids 1010 and
// 1011.
const KesDialogItem kDestinationItems[] = {
    PictureFrame(7),
    LeftText(kNoId,
             "The animation will be installed to the directory in the box below. If you would "
             "like to select a different directory please use the Browse button to specify an "
             "alternative location.",
             81, 35, 142, 38),
    Edit(1013, 80, 76, 144, 15),
    Button(1014, "&Browse", BS_PUSHBUTTON, 225, 76, 43, 14),
    LeftText(1020, "Select Destination", 78, 8, 190, 22),
};

// Same layout as the screensaver welcome page, apart from the texts and the heading's x and
// height: 77 and 26 here, against 76 and 25.
const KesDialogItem kWelcomeAnimationItems[] = {
    PictureFrame(7),
    LeftText(1015, "%s\n", 77, 34, 191, 10),
    LeftText(1017,
             "This program will install your animation onto your computer. It can easily be "
             "removed afterwards if you wish.",
             77, 73, 191, 59),
    LeftText(1020, "Animation Installation", 77, 8, 191, 26),
    LeftText(kNoId, "A Corvalo Animation", 77, 46, 110, 10),
};

// Items are listed in tab order, so the check box comes before the texts, including the one at y
// 65 that explains it.
const KesDialogItem kFinishedAnimationItems[] = {
    PictureFrame(7),
    LeftText(1020, "Installation Complete", 78, 8, 190, 22),
    CheckBox(1018, "Run the animation now.", 88, 52, 180, 11),
    LeftText(1015, "%s animation has been installed successfully.", 77, 34, 191, 16),
    LeftText(1021, "Uninstalling Your Animation", 77, 94, 191, 16),
    LeftText(kNoId,
             "If you need to remove this animation for any reason, simply go to the Add/Remove "
             "Programs section of the Control Panel. Select the animation's name in the drop "
             "down list provided, and click the remove button.",
             77, 111, 191, 35),
    LeftText(kNoId,
             "If you want to watch this animation now, leave this box ticked. If you want to try "
             "your new animation some other time, click this box so that it is not ticked.",
             87, 65, 181, 26),
};

// Each template points at its item array and takes its count from the array's size, so editing an
// array needs no other change.
const KesDialogTemplate kWelcomeScreensaver = Page(kWelcomeScreensaverItems);
const KesDialogTemplate kProgress = Page(kProgressItems);
const KesDialogTemplate kFinishedScreensaver = Page(kFinishedScreensaverItems);
const KesDialogTemplate kFailed = Page(kFailedItems);
const KesDialogTemplate kDestination = Page(kDestinationItems);
const KesDialogTemplate kWelcomeAnimation = Page(kWelcomeAnimationItems);
const KesDialogTemplate kFinishedAnimation = Page(kFinishedAnimationItems);

// The entry holds a pointer to the template and the size of the struct, so the template must
// outlive the registration; the namespace-scope constants do.
KesResource Dialog(WORD id, const KesDialogTemplate& dialog) {
    return {kDialogType, id, &dialog, static_cast<DWORD>(sizeof dialog)};
}

// The lambda runs during this file's static initialisation; the array is static so that the
// entries it registers stay alive after the lambda returns.
const bool registered = [] {
    static const KesResource resources[] = {
        Dialog(104, kInsertDisk),
        Dialog(107, kWelcomeScreensaver),
        Dialog(108, kProgress),
        Dialog(109, kFinishedScreensaver),
        Dialog(110, kFailed),
        Dialog(111, kDestination),
        Dialog(112, kWelcomeAnimation),
        Dialog(113, kFinishedAnimation),
        {kBitmapType, kSidePictureId, kSideBitmap, kSideBitmapSize},
    };
    // std::size gives nine entries: eight dialogs and the side bitmap.
    KesRegisterModuleResources(resources, std::size(resources));
    return true;
}();

}  // namespace
