/*
 * Checks a setup description against the setup's rules and collects every fault found, each with
 * its rule, a message and a 0-based record index (-1 for the header). The product name is checked
 * first. One pass over the files then looks for repeated main files, a repeated uninstaller and
 * names used twice in one destination. The faults are stable-sorted by record, so header faults
 * come first. KesRefusedDescriptionFaults drops only the product-name faults.
 */
#include "KesDescriptionRules.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr size_t kMaxProductName = 255;  // the longest registry key name
constexpr char kNameRule[] = "product name";

// Names in an archive and on a drive match with ASCII letters folded.
std::string Folded(std::string_view name) {
    // Only A to Z are folded; any other byte is compared as it is.
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::string NameOf(const KesSetupFile& file) {
    // The length comes from GetLength, not from a terminator.
    return std::string(file.strName, file.strName.GetLength());
}

bool IsMain(const KesSetupFile& file) {
    return file.iRole == KesRoleMainFile || file.iRole == KesRoleMainFileAlt;
}

}  // namespace

bool KesIsValidProductName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxProductName &&
           name.find('\\') == std::string_view::npos;
}

std::vector<KesDescriptionFault> KesDescriptionFaults(const KesSetupDescription& description) {
    std::vector<KesDescriptionFault> faults;
    const KesString& product = description.info.strProductName;
    if (!KesIsValidProductName({product, product.GetLength()}))
        faults.push_back({kNameRule,
                          "the product name must be 1 to " + std::to_string(kMaxProductName) +
                              " characters without a backslash (it names the product's "
                              "uninstall key); it has " +
                              std::to_string(product.GetLength()),
                          -1});
    int mainRecord = -1;
    int uninstallerRecord = -1;
    std::map<std::pair<std::string, int>, int> named;
    const auto& files = description.files;
    // Keeps the first record of a kind that may be there once; every further
    // one is a fault.
    const auto once = [&](int& first, int record, const char* rule, const char* what) {
        // The first record of a kind is remembered, and every later one is reported against it.
        if (first < 0) {
            first = record;
            return;
        }
        faults.push_back({rule,
                          std::string("a second ") + what + ", " +
                              NameOf(files[static_cast<size_t>(record)]) + " (the first is " +
                              NameOf(files[static_cast<size_t>(first)]) + ")",
                          record});
    };
    for (int i = 0; i < static_cast<int>(files.size()); ++i) {
        const KesSetupFile& file = files[static_cast<size_t>(i)];
        const std::string name = NameOf(file);
        if (IsMain(file))
            once(mainRecord, i, "one main file", "main file");
        if (file.iRole == KesRoleUninstaller)
            once(uninstallerRecord, i, "one uninstaller", "uninstaller");
        // The key is the folded name with its destination, so one name may appear in different
        // destinations. "Readme.txt" and "README.TXT" in the same destination collide, and the
        // second is reported.
        const auto [at, added] = named.try_emplace({Folded(name), file.iDestination}, i);
        if (!added)
            faults.push_back({"each file named once",
                              name + " is listed twice for the same folder (first as record " +
                                  std::to_string(at->second + 1) + ")",
                              i});
    }
    if (mainRecord < 0)
        faults.push_back({"one main file", "no main file: one file must be main or main-alt", -1});
    // A stable sort keeps faults about the same record in the order they were found.
    std::stable_sort(faults.begin(), faults.end(),
                     [](const KesDescriptionFault& a, const KesDescriptionFault& b) {
                         return a.record < b.record;
                     });
    return faults;
}

std::vector<KesDescriptionFault> KesRefusedDescriptionFaults(
    const KesSetupDescription& description) {
    std::vector<KesDescriptionFault> faults = KesDescriptionFaults(description);
    // Faults are matched by their rule text, the one the product-name fault uses.
    std::erase_if(faults, [](const KesDescriptionFault& fault) { return fault.rule == kNameRule; });
    return faults;
}
