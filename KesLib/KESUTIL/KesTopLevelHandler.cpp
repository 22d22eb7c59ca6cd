/*
 * Runs the setup body inside one try block and turns each kind of escaping exception into a
 * message for the user. Captions and fallback texts come from the registered application's string
 * table or, when no application is registered, from the executable's own.
 */
#include "KesTopLevelHandler.h"

#include <exception>
#include <memory>

#include "KesApp.h"
#include "KesException.h"
#include "KesKernel32.h"
#include "KesNewFailException.h"
#include "KesString.h"
#include "KesUser32.h"

namespace {

constexpr UINT kCaptionText = 2;
constexpr UINT kUnknownExceptionText = 3;
constexpr unsigned kMessageLimit = 1023;

HINSTANCE ResourceModule() {
    KesApp* app = KesGetApp();
    return app ? app->GetInstance() : GetModuleHandleA(nullptr);
}

// The message is shown as it is: it is data, never a format.
void ShowWarning(const char* message) {
    KesString text;
    // Texts longer than 1023 characters are cut there before display.
    text.Assign(message, kMessageLimit);
    KesString caption;
    caption.LoadText(ResourceModule(), kCaptionText);
    MessageBoxA(nullptr, text, caption, MB_ICONEXCLAMATION);
}

}  // namespace

void KesRunWithTopLevelHandler(const std::function<void()>& run) {
    try {
        run();
    } catch (KesNewFailException& failure) {
        failure.Report();
    } catch (KesException* thrown) {
        // The holder deletes the object after Report, even when Report throws; a thrown null
        // pointer is only released.
        const std::unique_ptr<KesException> failure(thrown);
        if (failure) {
            failure->Report();
        }
    } catch (KesException& failure) {
        failure.Report();
    } catch (const std::exception& failure) {
        ShowWarning(failure.what());
    } catch (...) {
        KesString text;
        text.LoadText(ResourceModule(), kUnknownExceptionText);
        ShowWarning(text);
    }
}
