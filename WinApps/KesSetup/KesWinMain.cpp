// The program's entry: one setup object for the whole run, the package path
// from the command line (or the program itself), the run inside the top-level
// handler, and how it ended told to the user's side.
#include <cstring>

#include "KesSetup.h"
#include "KesTopLevelHandler.h"

namespace {

constexpr DWORD kPathSize = 1024;

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR commandLine, int /*show*/) {
    KesSetup setup(instance);
    // Taken verbatim, quotes and blanks included; an empty command line means
    // the package appended to this executable.
    char path[kPathSize] = {};
    if (commandLine && *commandLine) {
        std::strncpy(path, commandLine, kPathSize - 1);
    } else {
        GetModuleFileNameA(nullptr, path, kPathSize);
        path[kPathSize - 1] = '\0';
    }
    // A run that ended in the top-level handler failed.
    KesRunResult result = KesRunResult::Failed;
    KesRunWithTopLevelHandler([&] {
        setup.Run(path);
        result = setup.eResult;
    });
    KesReportRunResult(KesRunResultName(result));
    return 0;
}
