// kesmachine: inspects the modelled Windows machine at $KES_ROOT.
#include <cstdio>
#include <string>
#include <vector>

#include "KesMachineCommands.h"
#include "KesMachineUninstall.h"

namespace {

const char kUsage[] =
    "Usage: kesmachine COMMAND [ARGUMENT...]\n"
    "Inspects the modelled Windows machine at $KES_ROOT\n"
    "(default ~/.local/share/kessetup/machine).\n"
    "\n"
    "Commands:\n"
    "  path WINPATH     print the host path of a Windows path, such as C:\\WINDOWS\n"
    "  reg export KEY   print KEY and every key below it as REGEDIT4 .reg text;\n"
    "                   KEY starts with HKEY_LOCAL_MACHINE (HKLM), HKEY_CURRENT_USER\n"
    "                   (HKCU), HKEY_CLASSES_ROOT (HKCR) or HKEY_USERS (HKU)\n"
    "  products         list the installed products, one a line: the key name under\n"
    "                   HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall,\n"
    "                   a tab, and its DisplayName\n"
    "  uninstall [--yes] NAME\n"
    "                   remove the product NAME (as 'products' lists it): its files,\n"
    "                   the folders they leave empty, its part of the shared\n"
    "                   uninstaller and its uninstall key; on a terminal it asks\n"
    "                   first unless --yes (-y)\n"
    "  --help           show this help\n"
    "\n"
    "Exit status: 0 on success, 1 when the path, key or product does not exist,\n"
    "the registry cannot be read or an uninstall had to leave something, 2 on bad\n"
    "usage, 3 when the user answered no.\n";

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "kesmachine: %s\nTry 'kesmachine --help'.\n", problem.c_str());
    return kExitUsage;
}

int Uninstall(const std::vector<std::string>& args) {
    bool assumeYes = false;
    std::vector<std::string> names;
    bool options = true;
    for (size_t i = 1; i < args.size(); ++i) {
        if (options && args[i] == "--") {
            options = false;
        } else if (options && (args[i] == "--yes" || args[i] == "-y")) {
            assumeYes = true;
        } else if (options && args[i].size() > 1 && args[i][0] == '-') {
            return UsageError("uninstall: unknown option '" + args[i] + "'");
        } else {
            names.push_back(args[i]);
        }
    }
    if (names.size() != 1)
        return UsageError("usage: kesmachine uninstall [--yes] NAME");
    return UninstallProduct(names[0], assumeYes);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return UsageError("no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return kExitDone;
    }
    if (command == "path") {
        if (args.size() != 2)
            return UsageError("path takes one Windows path");
        return PrintHostPath(args[1]);
    }
    if (command == "reg") {
        if (args.size() != 3 || args[1] != "export")
            return UsageError("usage: kesmachine reg export KEY");
        return ExportKey(args[2]);
    }
    if (command == "products") {
        if (args.size() != 1)
            return UsageError("products takes no argument");
        return ListProducts();
    }
    if (command == "uninstall")
        return Uninstall(args);
    return UsageError("unknown command '" + command + "'");
}
