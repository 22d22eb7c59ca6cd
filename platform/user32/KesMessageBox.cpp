// MessageBoxA: the display driver shows the box and gives the answer.
#include <algorithm>

#include "KesDisplayDriver.h"
#include "KesMessageBoxButtons.h"
#include "KesWindowModel.h"

using namespace kes::user32;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const std::vector<int> buttons = KesMessageBoxButtons(type);
    if (buttons.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (owner && !FindWindowOrFail(owner))
        return 0;
    // The owner takes no input while the box is up, and has its focus back
    // when the box is gone.
    HWND ownerWindow = TopLevelOf(owner);
    const bool disableOwner = ownerWindow && IsWindowEnabled(ownerWindow);
    const HWND ownerFocus = GetFocus();
    if (disableOwner)
        EnableWindow(ownerWindow, FALSE);
    int answer = KesCurrentDisplayDriver().MessageBox(owner, text ? text : "",
                                                      caption ? caption : "Error", type);
    if (disableOwner)
        EnableWindow(ownerWindow, TRUE);
    if (!GetFocus() && ownerFocus && IsWindow(ownerFocus))
        SetFocus(ownerFocus);
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
        answer = KesMessageBoxDefault(type);
    return answer;
}
