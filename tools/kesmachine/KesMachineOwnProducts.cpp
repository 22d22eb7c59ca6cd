/*
 * Decides whether an uninstall key has the shape the setup writes. If the key has an
 * UninstallString, it must equal what KesComposeUninstallString builds from its own uninstaller
 * path and the key name. That uninstaller's folder must also be the Windows folder. Every value
 * name must then be one of the setup's fixed names or a File value name; a key lacking
 * UninstallString skips only the first two checks.
 */
#include "KesMachineOwnProducts.h"

#include "KesAnsiText.h"
#include "KesMachineKeys.h"
#include "KesMachineLocations.h"
#include "KesUninstallRecord.h"

namespace {

// number only receives KesParseFileValueName's output; the name alone decides the match. Fixed
// names compare without letter case.
bool IsSetupValueName(const std::string& name) {
    unsigned number = 0;
    const auto same = [&name](const char* other) {
        return kes::kernel32::EqualNoCaseAnsi(name, other);
    };
    return same(kKesDisplayNameValue) || same(kKesUninstallStringValue) ||
           same(kKesInstallCompleteValue) || same(kKesPriorScreenSaveActiveValue) ||
           KesParseFileValueName(name, number);
}

}  // namespace

bool KesIsSetupProduct(HKEY product, const std::string& name) {
    std::string uninstallString;
    if (KesReadTextValue(product, kKesUninstallStringValue, uninstallString)) {
        const std::string uninstaller = KesUninstallerPathOf(uninstallString);
        if (KesComposeUninstallString(uninstaller, name) != uninstallString ||
            !KesSamePath(KesParentFolder(KesCanonicalPath(uninstaller)), KesWindowsFolder()))
            return false;
    }
    // Any enumeration error, not only a foreign value name, makes the key count as not the
    // setup's.
    for (DWORD index = 0;; ++index) {
        char valueName[16384];
        DWORD size = sizeof valueName;
        const LONG listed =
            RegEnumValueA(product, index, valueName, &size, nullptr, nullptr, nullptr, nullptr);
        if (listed == ERROR_NO_MORE_ITEMS)
            return true;
        if (listed != ERROR_SUCCESS || !IsSetupValueName(std::string(valueName, size)))
            return false;
    }
}
