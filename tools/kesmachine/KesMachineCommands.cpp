#include "KesMachineCommands.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "KesAnsiText.h"
#include "KesMachine.h"
#include "KesRegExport.h"
#include "KesWindows.h"

namespace {

// An argument that is not UTF-8 is taken to be Windows-1252 already, as the
// process entry takes the command line.
std::string AnsiArgument(const std::string& argument) {
    return kes::kernel32::IsValidUtf8(argument) ? kes::machine::AnsiFromUtf8(argument) : argument;
}

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall";

int Failure(const std::string& message) {
    std::fprintf(stderr, "kesmachine: %s\n", message.c_str());
    return kExitFailed;
}

// Closes a key on every way out.
struct Key {
    Key() = default;
    ~Key() {
        if (handle != nullptr)
            RegCloseKey(handle);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY handle = nullptr;
};

// A text value without its terminator; empty when it cannot be read.
std::string ReadText(HKEY key, const char* name) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    std::string text(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                         &size) != ERROR_SUCCESS)
        return {};
    text.resize(size);
    return text.substr(0, text.find('\0'));
}

// A registry result as a reader-friendly phrase.
std::string DescribeRegistryError(LONG result) {
    switch (result) {
    case ERROR_FILE_NOT_FOUND:
        return "no such key";
    case ERROR_BAD_PATHNAME:
        return "malformed key path";
    case ERROR_REGISTRY_CORRUPT:
        return "the registry store is damaged";
    case ERROR_LOCK_VIOLATION:
        return "the registry store stayed locked by another process";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    default:
        return "registry error " + std::to_string(result);
    }
}

}  // namespace

int PrintHostPath(const std::string& windowsPath) {
    const auto host = kes::machine::ToHost(AnsiArgument(windowsPath));
    if (host.empty())
        return Failure("no drive of this machine holds " + windowsPath);
    std::error_code error;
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
        return Failure(DescribeRegistryError(result) + ": " + key);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitDone;
}

int ListProducts() {
    Key uninstall;
    const LONG opened =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &uninstall.handle);
    if (opened != ERROR_SUCCESS)
        return Failure(DescribeRegistryError(opened) + ": HKEY_LOCAL_MACHINE\\" + kUninstallKey);
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD size = sizeof name;
        const LONG listed =
            RegEnumKeyExA(uninstall.handle, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (listed == ERROR_NO_MORE_ITEMS)
            return kExitDone;
        if (listed != ERROR_SUCCESS)
            return Failure(DescribeRegistryError(listed) + ": HKEY_LOCAL_MACHINE\\" +
                           kUninstallKey);
        Key product;
        std::string displayName;
        if (RegOpenKeyExA(uninstall.handle, name, 0, KEY_READ, &product.handle) == ERROR_SUCCESS)
            displayName = ReadText(product.handle, "DisplayName");
        std::printf("%s\t%s\n", kes::machine::Utf8FromAnsi(std::string(name, size)).c_str(),
                    kes::machine::Utf8FromAnsi(displayName).c_str());
    }
}
