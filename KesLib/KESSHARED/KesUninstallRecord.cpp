/*
 * Builds and reads a product's record under UnInstall: its key path, its File<n> value names and
 * its uninstall string. A key is classed by the marker values it holds. Around the product's key,
 * the per-user screensaver switch is kept at install and put back at uninstall:
 * KesKeepScreenSaveActive stores the prior "ScreenSaveActive" text in the product key, and
 * KesRestoreScreenSaverSetting reads it back into Control Panel\Desktop.
 */
#include "KesUninstallRecord.h"

#include "KesAdvapi32.h"
#include "KesDescriptionRules.h"
#include "KesKernel32.h"
#include "KesRegistryText.h"

namespace {

constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kScreenSaverValue[] = "SCRNSAVE.EXE";
constexpr char kActiveValue[] = "ScreenSaveActive";

// The product's key under an open UnInstall key, to read; none when absent.
HKEY OpenToQuery(HKEY uninstallKey, const std::string& productName) {
    // A name refused by KesIsValidProductName never reaches RegOpenKeyExA. Query access is all
    // that HasValue needs.
    HKEY product = nullptr;
    if (!KesIsValidProductName(productName) ||
        RegOpenKeyExA(uninstallKey, productName.c_str(), 0, KEY_QUERY_VALUE, &product) !=
            ERROR_SUCCESS)
        return nullptr;
    return product;
}

bool HasValue(HKEY key, const char* valueName) {
    // Null data and size pointers ask only whether the value exists, whatever its type.
    return RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace

std::string KesProductKeyPath(const std::string& productName) {
    return std::string(kKesUninstallKey) + "\\" + productName;
}

std::string KesFileValueName(unsigned number) {
    return "File" + std::to_string(number);
}

bool KesParseFileValueName(const std::string& valueName, unsigned& number) {
    // "File" and at most nine digits, so that the number fits.
    if (valueName.size() < 5 || valueName.size() > 13)
        return false;
    // kPrefix[i] - 'a' + 'A' is the upper-case letter, so each of the four letters matches in
    // either case, as in "fIlE003".
    static constexpr char kPrefix[] = "file";
    for (size_t i = 0; i < 4; ++i) {
        const char c = valueName[i];
        if (c != kPrefix[i] && c != kPrefix[i] - 'a' + 'A')
            return false;
    }
    unsigned value = 0;
    for (size_t i = 4; i < valueName.size(); ++i) {
        const char c = valueName[i];
        if (c < '0' || c > '9')
            return false;
        // Leading zeros are allowed: "fIlE003" gives 3. At most nine digits keep the value below
        // 1,000,000,000, within a 32-bit unsigned.
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    number = value;
    return true;
}

std::string KesComposeUninstallString(const std::string& uninstallerPath,
                                      const std::string& productName) {
    // The name is put in quotes as it is, with no escaping.
    return uninstallerPath + " \"" + productName + "\"";
}

std::string KesUninstallerPathOf(const std::string& uninstallString) {
    // Taking the first blank-and-quote still finds the path when the name itself holds quotes.
    // When there is none, npos keeps the whole text.
    return uninstallString.substr(0, uninstallString.find(" \""));
}

KesProductState KesReadProductState(HKEY uninstallKey, const std::string& productName) {
    HKEY product = OpenToQuery(uninstallKey, productName);
    if (!product)
        return KesProductState::Absent;
    // Either marker is enough, and the registry matches the value names in any letter case.
    const bool complete = HasValue(product, kKesUninstallStringValue) ||
                          HasValue(product, kKesInstallCompleteValue);
    RegCloseKey(product);
    return complete ? KesProductState::Installed : KesProductState::Interrupted;
}

bool KesProductNamesUninstaller(HKEY uninstallKey, const std::string& productName) {
    HKEY product = OpenToQuery(uninstallKey, productName);
    if (!product)
        return false;
    // Only "UninstallString" counts here, so a product marked just "InstallComplete" gives false.
    const bool names = HasValue(product, kKesUninstallStringValue);
    RegCloseKey(product);
    return names;
}

KesProductState KesReadProductState(const std::string& productName) {
    HKEY uninstall = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKesUninstallKey, 0, KEY_READ, &uninstall) !=
        ERROR_SUCCESS)
        return KesProductState::Absent;
    const KesProductState state = KesReadProductState(uninstall, productName);
    RegCloseKey(uninstall);
    return state;
}

void KesKeepScreenSaveActive(const std::string& productName) {
    HKEY product = nullptr;
    if (!KesIsValidProductName(productName) ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, KesProductKeyPath(productName).c_str(), 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, &product) != ERROR_SUCCESS)
        return;
    std::string kept;
    // An existing kept value, even an empty one, is left alone, so a re-install keeps what the
    // first install stored.
    if (!KesReadTextValue(product, kKesPriorScreenSaveActiveValue, kept)) {
        std::string active;
        HKEY desktop = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_QUERY_VALUE, &desktop) ==
            ERROR_SUCCESS) {
            KesReadTextValue(desktop, kActiveValue, active);
            RegCloseKey(desktop);
        }
        // With no Desktop key or no value, active stays empty, and the empty text records that
        // there was none.
        KesWriteTextValue(product, kKesPriorScreenSaveActiveValue, active);
    }
    RegCloseKey(product);
}

std::string KesCurrentScreenSaver() {
    HKEY desktop = nullptr;
    std::string path;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_QUERY_VALUE, &desktop) !=
        ERROR_SUCCESS)
        return path;
    // path stays empty when the value is missing or not text.
    KesReadTextValue(desktop, kScreenSaverValue, path);
    RegCloseKey(desktop);
    return path;
}

void KesRestoreScreenSaverSetting(HKEY productKey) {
    HKEY desktop = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      &desktop) != ERROR_SUCCESS)
        return;
    // The current screensaver is removed whether or not anything was kept.
    RegDeleteValueA(desktop, kScreenSaverValue);
    std::string kept;
    // A kept text that is empty or missing means the machine had no "ScreenSaveActive", so the
    // value is deleted rather than written.
    if (KesReadTextValue(productKey, kKesPriorScreenSaveActiveValue, kept) && !kept.empty())
        KesWriteTextValue(desktop, kActiveValue, kept);
    else
        RegDeleteValueA(desktop, kActiveValue);
    RegCloseKey(desktop);
}
