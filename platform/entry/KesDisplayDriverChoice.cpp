// Which display driver runs: KES_UI, with the headless driver's settings from
// KES_UI_SCRIPT and KES_UI_TRANSCRIPT.
#include "KesDisplayDriverChoice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "KesFltkDriver.h"
#include "KesHeadlessDriver.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whatever goes to the null device is read by nobody: the transcript is
// then not even made (lines for every file of a large product).
bool IsNullDevice(const struct stat& device) {
    struct stat null {};
    return S_ISCHR(device.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           device.st_rdev == null.st_rdev;
}

bool NobodyReads(const std::string& path) {
    struct stat device {};
    return stat(path.c_str(), &device) == 0 && IsNullDevice(device);
}

bool NobodyReadsStandardError() {
    struct stat device {};
    return fstat(STDERR_FILENO, &device) == 0 && IsNullDevice(device);
}

std::unique_ptr<KesDisplayDriver> MakeHeadless() {
    std::string script;
    if (const std::string path = Environment("KES_UI_SCRIPT"); !path.empty()) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            std::cerr << "kessetup: cannot read the UI script " << path
                      << "; the user accepts every default\n";
        std::ostringstream text;
        text << in.rdbuf();
        script = text.str();
    }
    std::shared_ptr<std::ostream> transcript(&std::cerr, [](std::ostream*) {});
    if (const std::string path = Environment("KES_UI_TRANSCRIPT"); !path.empty()) {
        if (NobodyReads(path))
            return std::make_unique<KesHeadlessDriver>(script, nullptr);
        auto file = std::make_shared<std::ofstream>(path, std::ios::binary | std::ios::trunc);
        if (*file)
            transcript = file;
        else
            std::cerr << "kessetup: cannot write the UI transcript " << path
                      << "; it goes to standard error\n";
    } else if (NobodyReadsStandardError()) {
        transcript.reset();
    }
    return std::make_unique<KesHeadlessDriver>(script, transcript);
}

}  // namespace

std::unique_ptr<KesDisplayDriver> KesChooseDisplayDriver() {
    const std::string name = Environment("KES_UI");
    if (name == "fltk" || name.empty()) {
        if (auto driver = KesFltkDriver::Open())
            return driver;
        if (name == "fltk")
            std::cerr << "kessetup: no display for KES_UI=fltk; using headless\n";
    } else if (name != "headless") {
        std::cerr << "kessetup: KES_UI=" << name << " names no display driver; using headless\n";
    }
    return MakeHeadless();
}
