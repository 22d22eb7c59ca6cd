/*
 * Defines one dialog template in static data (OK as default, Cancel, a static, an edit, Browse and
 * a check box) and registers it as module resource kTestDialogId, so the tests can reach it
 * through the resource and dialog calls. The children's order here is the template order that the
 * tab tests walk.
 */
#include "KesTestDialogs.h"

#include <iterator>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const KesDialogItem kItems[] = {
    {"BUTTON", IDOK, "OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 43, 58, 50, 14},
    {"BUTTON", IDCANCEL, "Cancel", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 96, 58, 50, 14},
    {"STATIC", 1012, "Please insert disk %d", kChild | SS_LEFT, 0, 7, 7, 154, 13},
    {"EDIT", 1010, "", kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 0, 8, 32, 132, 13},
    {"BUTTON", 1011, "&Browse", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 141, 31, 36, 14},
    {"BUTTON", 1018, "Tick me", kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 8, 46, 100, 10},
};

const KesDialogTemplate kDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
    0,
    0,
    0,
    186,
    82,
    "Setup",
    8,
    "MS Sans Serif",
    kItems,
    static_cast<WORD>(std::size(kItems))};

const KesResource kResources[] = {{5, kTestDialogId, &kDialog, sizeof kDialog}};

}  // namespace

void KesRegisterTestDialogs() {
    // A function-local static runs its initializer only once, so repeated calls register nothing
    // more.
    static const bool registered = [] {
        KesRegisterModuleResources(kResources, std::size(kResources));
        return true;
    }();
    (void)registered;
}
