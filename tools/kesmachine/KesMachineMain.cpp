// kesmachine: inspects the modelled Windows machine at $KES_ROOT.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KesMachine.h"
#include "KesMachineCommands.h"
#include "KesToolVersion.h"

namespace {

const char kUsage[] =
    "Usage: kesmachine COMMAND [ARGUMENT...]\n"
    "       kesmachine --help | --version\n"
    "Inspects the modelled Windows machine at $KES_ROOT\n"
    "(default ~/.local/share/kessetup/machine). It only reads: a root that\n"
    "holds no machine is reported, never made.\n"
    "\n"
    "Commands:\n"
    "  path WINPATH     print the host path of an existing file or folder,\n"
    "                   such as C:\\WINDOWS\n"
    "  reg export KEY   print KEY and every key below it as REGEDIT4 .reg text;\n"
    "                   KEY starts with HKEY_LOCAL_MACHINE (HKLM), HKEY_CURRENT_USER\n"
    "                   (HKCU), HKEY_CLASSES_ROOT (HKCR) or HKEY_USERS (HKU)\n"
    "  products         list the installed products, one a line: the key name under\n"
    "                   HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall,\n"
    "                   a tab, and its DisplayName\n"
    "  --help           show this help\n"
    "  --version        show the version\n"
    "  --               ends the options: what follows are the command and its\n"
    "                   arguments\n"
    "\n"
    "Exit status: 0 on success, 1 when there is no machine, the path or key does\n"
    "not exist or the registry cannot be read, 2 on bad usage.\n";

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "kesmachine: %s\nTry 'kesmachine --help'.\n", problem.c_str());
    return kExitUsage;
}

// A machine root holds drive C:'s folder; anything else (a mistyped KES_ROOT,
// a folder of other things) is not inspected, so that nothing is made there.
int CheckMachine() {
    const std::filesystem::path root = kes::machine::ChosenRoot();
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        std::fprintf(stderr, "kesmachine: no machine at %s (set KES_ROOT)\n", root.c_str());
        return kExitFailed;
    }
    if (!std::filesystem::is_directory(root / "C", error)) {
        std::fprintf(stderr, "kesmachine: %s holds no machine: it has no drive C: folder\n",
                     root.c_str());
        return kExitFailed;
    }
    return kExitDone;
}

int Run(const std::vector<std::string>& args) {
    const std::string& command = args[0];
    if (command == "help") {
        std::fputs(kUsage, stdout);
        return kExitDone;
    }
    if (command == "path") {
        if (args.size() != 2)
            return UsageError("path takes one Windows path");
    } else if (command == "reg") {
        if (args.size() != 3 || args[1] != "export")
            return UsageError("usage: kesmachine reg export KEY");
    } else if (command == "products") {
        if (args.size() != 1)
            return UsageError("products takes no argument");
    } else {
        return UsageError("unknown command '" + command + "'");
    }
    if (const int machine = CheckMachine(); machine != kExitDone)
        return machine;
    if (command == "path")
        return PrintHostPath(args[1]);
    if (command == "reg")
        return ExportKey(args[2]);
    return ListProducts();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    bool operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (operandsOnly || argument.size() < 2 || argument[0] != '-') {
            args.push_back(argument);
        } else if (argument == "--") {
            operandsOnly = true;
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return kExitDone;
        } else if (argument == "--version") {
            KesPrintVersion("kesmachine");
            return kExitDone;
        } else {
            return UsageError("unknown option '" + argument + "'");
        }
    }
    if (args.empty())
        return UsageError("no command given");
    return Run(args);
}
