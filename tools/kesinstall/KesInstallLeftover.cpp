/*
 * Decides whether a product's uninstall key under HKEY_LOCAL_MACHINE exists yet holds no value
 * that records an install. IsInstallRecord recognises such a value by its name alone;
 * KesIsLeftoverProductKey enumerates the key's values and stops at the first one that is a record
 * or that cannot be read.
 */
#include "KesInstallLeftover.h"

#include <cctype>

#include "KesWindows.h"

namespace {

// A record is UninstallString, or File or file followed by one or more digits and nothing else:
// File1 and file12 count, while File, FILE1 and File1a do not.
bool IsInstallRecord(const char* name, DWORD length) {
    const std::string value(name, length);
    if (value == "UninstallString")
        return true;
    if (value.size() < 5 || (value.compare(0, 4, "File") != 0 && value.compare(0, 4, "file") != 0))
        return false;
    for (size_t i = 4; i < value.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(value[i])))
            return false;
    return true;
}

}  // namespace

bool KesIsLeftoverProductKey(const std::string& productName) {
    const std::string path =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\" + productName;
    HKEY key = nullptr;
    // An empty name or one with a backslash is answered false before any key is opened.
    if (productName.empty() || productName.find('\\') != std::string::npos ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool leftover = true;
    // leftover turns false at the first record or at any enumeration error other than the end, so
    // a key with no values at all counts as leftover.
    for (DWORD index = 0; leftover; ++index) {
        char name[16384];
        // size is reset on every pass because RegEnumValueA overwrites it with the length of the
        // name it returned.
        DWORD size = sizeof name;
        const LONG listed =
            RegEnumValueA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (listed == ERROR_NO_MORE_ITEMS)
            break;
        leftover = listed == ERROR_SUCCESS && !IsInstallRecord(name, size);
    }
    RegCloseKey(key);
    return leftover;
}
