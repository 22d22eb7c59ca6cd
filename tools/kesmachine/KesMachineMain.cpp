// kesmachine: inspects the modelled Windows machine at $KES_ROOT.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KesMachine.h"
#include "KesMachineCommands.h"
#include "KesMachineUninstall.h"
#include "KesToolVersion.h"

namespace {

// Printed both for --help and -h and for the "help" command.
const char kUsage[] =
    "Usage: kesmachine [--] COMMAND [ARGUMENT...]\n"
    "       kesmachine --help | --version\n"
    "Inspects the modelled Windows machine at $KES_ROOT\n"
    "(default ~/.local/share/kessetup/machine). A root that holds no machine is\n"
    "reported, never made.\n"
    "\n"
    "Commands:\n"
    "  path WINPATH     print the host path of an existing file or folder,\n"
    "                   such as C:\\WINDOWS\n"
    "  reg export KEY   print KEY and every key below it as REGEDIT4 .reg text;\n"
    "                   KEY starts with HKEY_LOCAL_MACHINE (HKLM), HKEY_CURRENT_USER\n"
    "                   (HKCU), HKEY_CLASSES_ROOT (HKCR) or HKEY_USERS (HKU)\n"
    "  products         list the installed products, one a line: the key name under\n"
    "                   HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall,\n"
    "                   a tab, and its DisplayName; a third column 'interrupted'\n"
    "                   marks a key whose install did not finish (no\n"
    "                   UninstallString); on a Wine prefix, 'removable' marks the\n"
    "                   setup's other products and 'not installed by the setup'\n"
    "                   other programs' keys, which uninstall leaves\n"
    "  uninstall [--yes] NAME\n"
    "                   remove the product NAME (as 'products' lists it): its files,\n"
    "                   the folders they leave empty, its part of the shared\n"
    "                   uninstaller and its uninstall key; on a terminal it asks\n"
    "                   first unless --yes (-y)\n"
    "  --help           show this help\n"
    "  --version        show the version\n"
    "  --               ends the options: what follows is the command\n"
    "\n"
    "Exit status: 0 on success, 1 when there is no machine, the path, key or\n"
    "product does not exist, the registry cannot be read or an uninstall had to\n"
    "leave something, 2 on bad usage, 3 when the user answered no.\n";

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "kesmachine: %s\nTry 'kesmachine --help'.\n", problem.c_str());
    return kExitUsage;
}

// The uninstall command's parsed arguments, filled by ParseUninstall.
struct UninstallRequest {
    std::string name;
    bool assumeYes = false;
};

// Scans from index 1 so that "uninstall" itself is skipped. A lone "-" is taken as a name because
// only arguments longer than one character count as options, and after "--" every argument is a
// name. Exactly one name is required. The result is kExitDone or the usage status.
int ParseUninstall(const std::vector<std::string>& args, UninstallRequest& request) {
    bool& assumeYes = request.assumeYes;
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
    request.name = names[0];
    return kExitDone;
}

// A machine root holds drive C:'s folder, or is a Wine prefix; anything else
// (a mistyped KES_ROOT, a folder of other things, a refused prefix) is not
// inspected, so that nothing is made there.
int CheckMachine() {
    // Three checks in order: the root must be a folder, the machine layer must raise no problem
    // with it, and a root that is not a prefix must hold a "C" folder. Each failure prints why and
    // returns 1.
    const std::filesystem::path root = kes::machine::ChosenRoot();
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        std::fprintf(stderr, "kesmachine: no machine at %s (set KES_ROOT)\n", root.c_str());
        return kExitFailed;
    }
    if (const std::string problem = kes::machine::RootProblem(); !problem.empty()) {
        std::fprintf(stderr, "kesmachine: %s\n", problem.c_str());
        return kExitFailed;
    }
    if (!kes::machine::Prefix() && !std::filesystem::is_directory(root / "C", error)) {
        std::fprintf(stderr, "kesmachine: %s holds no machine: it has no drive C: folder\n",
                     root.c_str());
        return kExitFailed;
    }
    return kExitDone;
}

// The command's arguments are checked before the machine is looked at.
int Run(const std::vector<std::string>& args) {
    // main has already made sure args holds at least the command.
    const std::string& command = args[0];
    if (command == "help") {
        std::fputs(kUsage, stdout);
        return kExitDone;
    }
    // The first pass only validates the argument counts, so a usage error is reported even when no
    // machine exists.
    if (command == "path") {
        if (args.size() != 2)
            return UsageError("path takes one Windows path");
    } else if (command == "reg") {
        if (args.size() != 3 || args[1] != "export")
            return UsageError("usage: kesmachine reg export KEY");
    } else if (command == "products") {
        if (args.size() != 1)
            return UsageError("products takes no argument");
    } else if (command != "uninstall") {
        return UsageError("unknown command '" + command + "'");
    }
    // Parsed before the machine check for the same reason; request stays empty for the other
    // commands.
    UninstallRequest request;
    if (command == "uninstall") {
        if (const int parsed = ParseUninstall(args, request); parsed != kExitDone)
            return parsed;
    }
    // Reached only with valid arguments, so exit status 2 never depends on the machine.
    if (const int machine = CheckMachine(); machine != kExitDone)
        return machine;
    if (command == "path")
        return PrintHostPath(args[1]);
    if (command == "reg")
        return ExportKey(args[2]);
    if (command == "products")
        return ListProducts();
    // Every command other than uninstall has either returned above or been rejected as unknown.
    return UninstallProduct(request.name, request.assumeYes);
}

}  // namespace

// Leading options are read one by one; the first argument that is shorter than two characters or
// does not start with '-' is the command.
int main(int argc, char** argv) {
    // Options come before the command; what follows the command is its own.
    int first = 1;
    for (; first < argc; ++first) {
        const std::string argument = argv[first];
        // A lone "-" is therefore taken as the command name, which Run then rejects as unknown.
        if (argument.size() < 2 || argument[0] != '-')
            break;
        if (argument == "--") {
            ++first;
            break;
        }
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return kExitDone;
        }
        if (argument == "--version") {
            KesPrintVersion("kesmachine");
            return kExitDone;
        }
        // Any other option before the command is an error; for example "-y" belongs after
        // "uninstall", not before it.
        return UsageError("unknown option '" + argument + "'");
    }
    // After "--" the next argument is the command even when it starts with '-'.
    const std::vector<std::string> args(argv + first, argv + argc);
    if (args.empty())
        return UsageError("no command given");
    return Run(args);
}
