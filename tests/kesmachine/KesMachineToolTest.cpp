// The machine inspector run as a program against a machine whose registry
// was filled through the registry calls.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "KesRegistryStore.h"
#include "KesTestMachine.h"
#include "KesWindows.h"

namespace {

using namespace std::string_literals;

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(fd);
    return text;
}

// Runs kesmachine with the arguments; the machine root comes from KES_ROOT.
ToolResult RunTool(std::vector<std::string> arguments) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    arguments.insert(arguments.begin(), KESMACHINE_PROGRAM);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ToolResult result;
    // Outputs here are small enough for the pipes, so reading one after the
    // other cannot stall the child.
    result.out = Drain(out[0]);
    result.err = Drain(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void AddProduct(const char* name, const char* displayName) {
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\"s + name;
    HKEY product = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &product, nullptr),
              ERROR_SUCCESS);
    if (displayName != nullptr) {
        EXPECT_EQ(RegSetValueExA(product, "DisplayName", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(displayName),
                                 static_cast<DWORD>(std::string(displayName).size() + 1)),
                  ERROR_SUCCESS);
    }
    RegCloseKey(product);
}

class KesMachineTool : public KesTestMachine {};

TEST_F(KesMachineTool, ExportsAKeyAsRegeditText) {
    AddProduct("Caf\xE9 Saver", "Caf\xE9 \"Deluxe\"");
    const ToolResult result =
        RunTool({"reg", "export",
                 "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\"
                 "CAF\u00C9 SAVER"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "REGEDIT4\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\"
              "Caf\u00E9 Saver]\n"
              "\"DisplayName\"=\"Caf\u00E9 \\\"Deluxe\\\"\"\n\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(KesMachineTool, ListsProductsWithTheirDisplayNames) {
    AddProduct("Sample Saver", "Sample Saver");
    AddProduct("Aquarium", "Aquarium Show \xA9");
    AddProduct("Unnamed", nullptr);
    const ToolResult result = RunTool({"products"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "Aquarium\tAquarium Show \u00A9\n"
              "Sample Saver\tSample Saver\n"
              "Unnamed\t\n");
}

TEST_F(KesMachineTool, PrintsTheHostPathOfAWindowsPath) {
    const ToolResult result = RunTool({"path", "c:\\windows\\System"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, (root / "C" / "WINDOWS" / "SYSTEM").string() + "\n");
}

TEST_F(KesMachineTool, BadUsageAndMissingThingsFailWithAMessage) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{}, 2, "no command given"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"reg", "import", "HKLM"}, 2, "reg export KEY"},
        {{"path"}, 2, "one Windows path"},
        {{"products", "extra"}, 2, "no argument"},
        {{"reg", "export", "HKLM\\SOFTWARE\\Absent"}, 1, "no such key: HKLM\\SOFTWARE\\Absent"},
        {{"reg", "export", "SOFTWARE\\Microsoft"}, 1, "not a registry key"},
        {{"reg", "export", "HKLM\\\\SOFTWARE"}, 1, "malformed key path"},
        {{"path", "Q:\\nowhere"}, 1, "no drive"},
    };
    for (const Case& c : cases) {
        const ToolResult result = RunTool(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    const ToolResult help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("reg export KEY"), std::string::npos);
}

TEST_F(KesMachineTool, DamagedRegistryIsReportedAndLeftAlone) {
    const std::string garbage(2048, '\x33');
    KesWriteHostFile(kes::registry::StorePath(), garbage);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"products"}, {"reg", "export", "HKLM"}}) {
        const ToolResult result = RunTool(arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("the registry store is damaged"), std::string::npos)
            << result.err;
    }
    EXPECT_EQ(KesReadHostFile(kes::registry::StorePath()), garbage);
}

}  // namespace
