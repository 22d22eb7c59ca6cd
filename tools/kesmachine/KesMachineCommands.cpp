/*
 * Carries out the path, reg export and products commands against the modelled machine. Each
 * command takes its UTF-8 argument to Windows-1252 through AnsiArgument, asks the machine layer,
 * and writes the result to standard output. A failure is one "kesmachine:" line on standard error
 * with exit status 1. The caller is expected to have already checked the argument count and the
 * machine root.
 */
#include "KesMachineCommands.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "KesAnsiText.h"
#include "KesMachine.h"
#include "KesMachineKeys.h"
#include "KesMachineOwnProducts.h"
#include "KesRegExport.h"
#include "KesUninstallRecord.h"
#include "KesWindows.h"

namespace {

int Failure(const std::string& message) {
    std::fprintf(stderr, "kesmachine: %s\n", message.c_str());
    return kExitFailed;
}

}  // namespace

// A valid UTF-8 argument is converted; any other bytes are passed on unchanged.
std::string AnsiArgument(const std::string& argument) {
    return kes::kernel32::IsValidUtf8(argument) ? kes::machine::AnsiFromUtf8(argument) : argument;
}

int PrintHostPath(const std::string& windowsPath) {
    const auto host = kes::machine::ToHost(AnsiArgument(windowsPath));
    if (host.empty())
        return Failure("no drive of this machine holds " + windowsPath);
    std::error_code error;
    // The error_code overload turns a filesystem error into "no such file" instead of an
    // exception.
    if (!std::filesystem::exists(host, error))
        return Failure("no such file or folder: " + windowsPath + " (it would be " +
                       host.string() + ")");
    std::printf("%s\n", host.string().c_str());
    return kExitDone;
}

int ExportKey(const std::string& key) {
    kes::registry::KeyPath path;
    if (!kes::registry::ParseKeyPath(AnsiArgument(key), path))
        return Failure("not a registry key: " + key +
                       " (start it with HKEY_LOCAL_MACHINE, HKLM, HKEY_CURRENT_USER or HKCU)");
    std::string text;
    if (const LONG result = kes::registry::ExportRegedit4(path, text); result != ERROR_SUCCESS)
        return Failure(KesDescribeRegistryError(result) + ": " + key);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitDone;
}

int ListProducts() {
    KesOpenKey uninstall;
    const LONG opened =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKesUninstallKey, 0, KEY_READ, &uninstall.handle);
    if (opened != ERROR_SUCCESS)
        return Failure(KesDescribeRegistryError(opened) + ": HKEY_LOCAL_MACHINE\\" + kKesUninstallKey);
    // Enumerates subkeys until ERROR_NO_MORE_ITEMS ends the listing with success; any other
    // enumeration error stops with a failure after the lines already printed. size is reset for
    // each index because the call overwrites it with the name's length.
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD size = sizeof name;
        const LONG listed =
            RegEnumKeyExA(uninstall.handle, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (listed == ERROR_NO_MORE_ITEMS)
            return kExitDone;
        if (listed != ERROR_SUCCESS)
            return Failure(KesDescribeRegistryError(listed) + ": HKEY_LOCAL_MACHINE\\" +
                           kKesUninstallKey);
        const std::string productName(name, size);
        KesOpenKey product;
        std::string displayName;
        // The state is read through the parent key and the name, so it is known even when the
        // product key itself fails to open; such a key is still listed, with an empty display
        // name.
        const bool interrupted = KesReadProductState(uninstall.handle, productName) ==
                                 KesProductState::Interrupted;
        bool ours = false;
        if (RegOpenKeyExA(uninstall.handle, name, 0, KEY_READ, &product.handle) == ERROR_SUCCESS) {
            KesReadTextValue(product.handle, kKesDisplayNameValue, displayName);
            ours = KesIsSetupProduct(product.handle, productName);
        }
        // A prefix holds other programs' keys too: each line says which can go.
        const char* mark = interrupted                ? "\tinterrupted"
                           : !kes::machine::Prefix() ? ""
                           : ours                    ? "\tremovable"
                                                     : "\tnot installed by the setup";
        std::printf("%s\t%s%s\n", kes::machine::Utf8FromAnsi(productName).c_str(),
                    kes::machine::Utf8FromAnsi(displayName).c_str(), mark);
    }
}
