#include "KesInstallOutcome.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// A quoted transcript text back to what was shown, on one line. The
// transcript leaves a backslash as it is: only a quote and a line feed (which
// no path of a report starts a name with as often as \t or \r) are taken for
// escapes, so that the paths the reports name keep their separators.
std::string Unquoted(const std::string& quoted) {
    std::string text;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        const char next = i + 2 < quoted.size() ? quoted[i + 1] : '\0';
        if (quoted[i] == '\\' && (next == 'n' || next == '"')) {
            text += next == 'n' ? ' ' : next;
            ++i;
        } else {
            text += quoted[i];
        }
    }
    return text;
}

}  // namespace

KesInstallOutcome KesReadInstallOutcome(const std::string& transcript, const std::string& product) {
    const std::string warning = "message box \"Setup\" [warning]: ";
    const std::string diskPrompt = "  text 1012 \"Please insert disk ";
    std::string result;
    std::string reports;
    bool askedToRecord = false;
    int askedDisk = 0;    // the disk whose dialog the user faces
    int missingDisk = 0;  // a disk whose dialog was cancelled for want of it
    for (const std::string& line : Lines(transcript)) {
        if (StartsWith(line, "result: ")) {
            result = line.substr(8);
        } else if (StartsWith(line, warning)) {
            reports += (reports.empty() ? "" : "; ") + Unquoted(line.substr(warning.size()));
        } else if (StartsWith(line, "message box \"Setup\" [question]: \"Could not create")) {
            askedToRecord = true;
        } else if (StartsWith(line, diskPrompt)) {
            askedDisk = std::atoi(line.c_str() + diskPrompt.size());
        } else if (line == "> cancel (default)" && askedDisk > 0) {
            missingDisk = askedDisk;
        } else if (!line.empty() && line[0] != ' ' && line[0] != '>') {
            askedDisk = 0;  // another window
        }
    }
    if (result == "installed")
        return {kInstallDone, "installed " + product};
    if (result == "declined")
        return {kInstallDeclined, askedToRecord
                                      ? product +
                                            " was not installed: the setup could not record it "
                                            "for uninstalling" +
                                            (reports.empty() ? std::string() : " (" + reports + ")")
                                      : product +
                                            " is already installed; nothing was changed "
                                            "(--reinstall installs it again)"};
    if (result == "cancelled" && missingDisk > 0)
        return {kInstallDiskMissing, product + " was not installed: disk " +
                                         std::to_string(missingDisk) + " was not found"};
    if (result == "cancelled")
        return {kInstallCancelled, "the installation of " + product + " was cancelled"};
    if (result == "failed")
        return {kInstallFailed, product + " was not installed" +
                                    (reports.empty() ? std::string() : ": " + reports)};
    return {kInstallFailed,
            "the setup program ended without telling how (no result in its "
            "transcript)"};
}
