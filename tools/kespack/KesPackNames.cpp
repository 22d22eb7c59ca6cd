/*
 * Holds manifest texts to what the setup can use. KesPackAnsi converts UTF-8 to Windows-1252
 * exactly. The checks test the converted names against the archive reader's own entry-name rules,
 * through KesZipResolveEntryPath and KesZipEntryNameFault, and they throw std::runtime_error
 * showing the manifest's UTF-8 form.
 */
#include "KesPackNames.h"

#include <stdexcept>

#include "KesMachine.h"
#include "KesZipEntryPath.h"

namespace {

// The archive reader's own rule for an entry's name.
bool Writable(const std::string& name, KesZipEntryPath& path) {
    return KesZipResolveEntryPath(name.c_str(), 0, false, false, path);
}

bool IsOneFolderName(const std::string& name) {
    KesZipEntryPath path;
    // A folder name is one the reader resolves unchanged: no folders split off and the file part
    // equal to the whole name, so a name holding a separator, or one the reader would alter,
    // fails.
    return Writable(name, path) && path.folders.empty() && path.file == name;
}

}  // namespace

std::string KesPackAnsi(const std::string& utf8, const char* what) {
    std::string ansi;
    if (!kes::machine::AnsiFromUtf8Exact(utf8, ansi))
        throw std::runtime_error(std::string(what) + " '" + utf8 +
                                 "' holds a character that Windows-1252 cannot hold");
    // A zero byte is refused even when the exact conversion accepted it.
    if (ansi.find('\0') != std::string::npos)
        throw std::runtime_error(std::string(what) + " holds a zero byte");
    return ansi;
}

void KesPackCheckFileName(const std::string& name, const std::string& shown) {
    const std::string fault = KesZipEntryNameFault(name.c_str(), 0);
    if (!fault.empty())
        throw std::runtime_error("file name '" + shown + "' is not one the setup can write: " +
                                 kes::machine::Utf8FromAnsi(fault));
}

void KesPackCheckProductName(const std::string& name, const std::string& shown) {
    // Its length is a rule of descriptions (KesDescriptionRules.h).
    if (!IsOneFolderName(name))
        throw std::runtime_error("product name '" + shown +
                                 "' is not one Windows folder name (it names the product's "
                                 "uninstall key and its default folder)");
}

void KesPackCheckDestination(const std::string& folder, const std::string& shown) {
    if (folder.empty())
        return;
    std::string rest = folder;
    // An optional drive letter and colon are dropped first. The rest is split at either slash and
    // empty parts are passed over, so 'C:\Program Files\Kes' tests only 'Program Files' and 'Kes',
    // after an empty first part.
    const bool drive = rest.size() >= 2 && rest[1] == ':' &&
                       ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'));
    if (drive)
        rest.erase(0, 2);
    size_t start = 0;
    // After a trailing slash, start reaches rest.size(); the empty part there is skipped, and npos
    // ends the loop.
    while (start <= rest.size()) {
        const size_t end = rest.find_first_of("\\/", start);
        const std::string part =
            rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && !IsOneFolderName(part))
            throw std::runtime_error("destination '" + shown + "' is not a Windows folder path ('" +
                                     kes::machine::Utf8FromAnsi(part) + "')");
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}
