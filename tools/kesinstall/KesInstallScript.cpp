#include "KesInstallScript.h"

#include <algorithm>

#include "KesMachine.h"

namespace {

// Disks a script asks for at most: as many as a package can be made with.
constexpr int kMostDisks = 999;

std::string Utf8(const std::string& ansi) {
    return kes::machine::Utf8FromAnsi(ansi);
}

// An "on" address cannot hold the end of its own quotes or a line's end.
bool CanAddress(const std::string& text) {
    return text.find("\":") == std::string::npos && text.find('\n') == std::string::npos &&
           text.find('\r') == std::string::npos;
}

}  // namespace

std::string KesInstallScript(const KesInstallOptions& options, const KesInstallPackage& package,
                             const std::string& destination, const std::string& disks) {
    std::string script = "# Written by kesinstall: the answers of an unattended install.\n";
    // Questions that may come are answered when they come ("maybe"); the
    // setup's own texts tell them apart, all under the caption "Setup".
    const std::string again =
        package.productName + " is already installed.  Do you want to re-install?";
    if (CanAddress(again))
        script += "maybe on \"" + Utf8(again) + "\": answer " +
                  (options.reinstall || package.interrupted ? "yes" : "no") + "\n";
    script += "maybe on \"Setup\": answer no\n";
    if (!disks.empty()) {
        for (int disk = 2; disk <= std::min(package.diskCount, kMostDisks); ++disk) {
            const std::string prompt =
                "maybe on \"Please insert disk " + std::to_string(disk) + "\": ";
            script += prompt + "type 1010 \"" + Utf8(disks) + "\"\n";
            script += prompt + "ok\n";
        }
    }
    script += "next\n";
    if (package.animation) {
        if (!destination.empty())
            script += "type 1013 \"" + Utf8(destination) + "\"\n";
        script += "next\n";
    }
    if (!options.finish || options.noFinish)
        script += "untick 1018\n";
    script += "finish\n";
    return script;
}
