// The process entry: installs the display driver the environment chooses,
// makes the program's command line from the arguments and hands over to
// WinMain, as the system's start-up code does.
#include <signal.h>

#include <string>
#include <string_view>

#include "KesAnsiText.h"
#include "KesDisplayDriverChoice.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesUser32.h"

namespace {

// The command line is Windows-1252 text, as every string the program handles.
// An argument that is not UTF-8 is taken to be Windows-1252 already.
std::string AnsiArgument(std::string_view argument) {
    return kes::kernel32::IsValidUtf8(argument) ? kes::machine::AnsiFromUtf8(argument)
                                                : std::string(argument);
}

void AskToClose(int /*signal*/) {
    KesRequestClose();
}

// TERM, INT and HUP ask the program to close, as a user's Cancel would, so
// that it cleans up; the same signal again ends it at once. A signal the
// process was started to ignore stays ignored.
void CatchCloseSignals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = AskToClose;
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CatchCloseSignals();
    KesSetDisplayDriver(KesChooseDisplayDriver());
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        commandLine += AnsiArgument(argv[i]);
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), 1 /* SW_SHOWNORMAL */);
}
