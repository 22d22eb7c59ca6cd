#include "KesSystemClasses.h"

namespace kes::user32 {

void RegisterSystemClasses(WindowModel& model) {
    model.AddClass({kDialogClass, DialogWindowProc, DLGWINDOWEXTRA, nullptr});
    model.AddClass({"STATIC", StaticProc, 0, nullptr});
    // Button: check state, Space held down on it.
    model.AddClass({"BUTTON", ButtonProc, 2 * static_cast<int>(sizeof(LONG)), nullptr});
    // Edit: selection start, selection end, text limit.
    model.AddClass({"EDIT", EditProc, 3 * static_cast<int>(sizeof(LONG)), nullptr});
}

}  // namespace kes::user32
