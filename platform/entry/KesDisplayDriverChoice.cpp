// Which display driver runs: KES_UI, with the headless driver's settings from
// KES_UI_SCRIPT and KES_UI_TRANSCRIPT.
#include "KesDisplayDriverChoice.h"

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
        auto file = std::make_shared<std::ofstream>(path, std::ios::binary | std::ios::trunc);
        if (*file)
            transcript = file;
        else
            std::cerr << "kessetup: cannot write the UI transcript " << path
                      << "; it goes to standard error\n";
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
