/*
 * Runs a modal loop over the shared message queue. Each turn looks the window up again, because a
 * dispatched message may have destroyed it. The loop stops on EndDialog's flag or when the window
 * is gone. Otherwise it passes one message through IsDialogMessageA or dispatch, or waits on the
 * display driver.
 */
#include "KesModalLoop.h"

#include "KesDisplayDriver.h"
#include "KesWindowModel.h"

namespace kes::user32 {

INT_PTR RunModalLoop(HWND handle, INT_PTR abandonedResult) {
    for (;;) {
        auto window = WindowModel::Current().Find(handle);
        if (!window)
            return abandonedResult;
        if (window->modalEnded)
            return window->modalResult;
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(handle, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else if (!KesCurrentDisplayDriver().WaitForInput(handle)) {
            return abandonedResult;
        }
    }
}

bool ModalEnded(HWND handle) {
    auto window = WindowModel::Current().Find(handle);
    return !window || window->modalEnded;
}

}  // namespace kes::user32
