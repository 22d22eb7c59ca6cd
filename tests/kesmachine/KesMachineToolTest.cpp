// The machine inspector run as a program against a machine whose registry
// was filled through the registry calls.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KesMachine.h"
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

// Reads until end of file or an error, then closes the descriptor, so each pipe end is drained
// once.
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
    // A failed pipe gives the default result: exit code -1 and no output.
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    // argv[0] is the program path, which execv also uses to find the program.
    arguments.insert(arguments.begin(), KESMACHINE_PROGRAM);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::vector<char*> argv;
        // std::string::data() returns a writable pointer, as execv's argv needs.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if exec failed; _exit leaves with 127 without running the parent's exit
        // handlers or flushing copied buffers.
        _exit(127);
    }
    // The parent must drop its write ends, or Drain would never see end of file.
    close(out[1]);
    close(err[1]);
    ToolResult result;
    // Outputs here are small enough for the pipes, so reading one after the
    // other cannot stall the child.
    result.out = Drain(out[0]);
    result.err = Drain(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// complete: with the "UninstallString" a finished install writes last.
void AddProduct(const char* name, const char* displayName, bool complete = false) {
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\"s + name;
    HKEY product = nullptr;
    // An ASSERT failure here returns from AddProduct only; the calling test goes on.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &product, nullptr),
              ERROR_SUCCESS);
    if (displayName != nullptr) {
        // The size counts the terminating NUL.
        EXPECT_EQ(RegSetValueExA(product, "DisplayName", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(displayName),
                                 static_cast<DWORD>(std::string(displayName).size() + 1)),
                  ERROR_SUCCESS);
    }
    if (complete) {
        const char uninstall[] = "C:\\WINDOWS\\UNINST.EXE \"Product\"";
        EXPECT_EQ(RegSetValueExA(product, "UninstallString", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(uninstall), sizeof uninstall),
                  ERROR_SUCCESS);
    }
    RegCloseKey(product);
}

// A machine that exists: the tool only reads machines, it never makes one.
class KesMachineTool : public KesTestMachine {
protected:
    void SetUp() override {
        KesTestMachine::SetUp();
        kes::machine::Root();
    }
};

TEST_F(KesMachineTool, ExportsAKeyAsRegeditText) {
    // The name is stored with the single byte 0xE9 for é, but the command line gives it in UTF-8
    // capitals. The output shows the stored case in UTF-8 with quotes escaped, so the tool
    // converts both ways and matches keys without case, é and É included.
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

// Lines come in key-name order, not creation order, with tab-separated fields. A missing display
// name leaves an empty second field, and a key without an UninstallString is marked interrupted.
TEST_F(KesMachineTool, ListsProductsWithTheirDisplayNamesAndInterruptedOnes) {
    AddProduct("Sample Saver", "Sample Saver", true);
    AddProduct("Aquarium", "Aquarium Show \xA9", true);
    AddProduct("Unnamed", nullptr, true);
    AddProduct("Half Done", "Half Done");
    const ToolResult result = RunTool({"products"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "Aquarium\tAquarium Show \u00A9\n"
              "Half Done\tHalf Done\tinterrupted\n"
              "Sample Saver\tSample Saver\n"
              "Unnamed\t\n");
}

TEST_F(KesMachineTool, PrintsTheHostPathOfAWindowsPath) {
    // The lowercase Windows path resolves to the host names as stored, here C, WINDOWS and SYSTEM.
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
    // Usage mistakes exit with 2, and missing or malformed things with 1; either way stdout stays
    // empty and the message goes to stderr.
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
        {{"path", "C:\\WINDOWS\\Absent.scr"}, 1, "no such file or folder"},
        {{"--frobnicate", "products"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        const ToolResult result = RunTool(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // --help and --version succeed on stdout; rfind from position 0 only checks the prefix.
    const ToolResult help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("reg export KEY"), std::string::npos);
    const ToolResult version = RunTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("kesmachine (kessetup) ", 0), 0u) << version.out;
}

TEST_F(KesMachineTool, DoubleDashEndsTheOptions) {
    // After "--", the word "path" is taken as the command rather than an option.
    const ToolResult result = RunTool({"--", "path", "C:\\WINDOWS"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, (root / "C" / "WINDOWS").string() + "\n");
}

// A mistyped KES_ROOT, or one naming a folder of other things, is reported
// and left exactly as it was, whatever the command.
TEST_F(KesMachineTool, ARootWithoutAMachineIsReportedAndNothingIsMade) {
    const std::filesystem::path missing = root / "mistyped";
    const std::filesystem::path other = root / "other";
    std::filesystem::create_directories(other);
    KesWriteHostFile(other / "notes.txt", "mine");
    // The child inherits the environment, so setenv picks the root each run sees; the message must
    // name that root.
    for (const std::filesystem::path& place : {missing, other}) {
        setenv("KES_ROOT", place.c_str(), 1);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"products"},
              {"reg", "export", "HKLM"},
              {"path", "C:\\WINDOWS"}}) {
            const ToolResult result = RunTool(arguments);
            EXPECT_EQ(result.exitCode, 1) << place;
            EXPECT_EQ(result.out, "");
            EXPECT_NE(result.err.find(place.string()), std::string::npos) << result.err;
        }
    }
    // Puts the fixture's own root back before the checks below.
    setenv("KES_ROOT", root.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(missing));
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(other))
        left.push_back(item.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
}

// Each key's values and subkeys come in one query: many values export in
// one pass, in their stored order.
TEST_F(KesMachineTool, ExportsManyValuesInTheirOrder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Many", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::string expected = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Many]\n";
    // Names run from File1999 down to File0, an order no sort gives, so the output proves the
    // stored order is kept; i = 255 expects dword:000000ff.
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "File" + std::to_string(1999 - i);
        const DWORD value = static_cast<DWORD>(i);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
        char line[64];
        std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name.c_str(), i);
        expected += line;
    }
    RegCloseKey(key);
    // The mixed-case path still finds SOFTWARE\Many, and the header shows the stored case.
    const ToolResult result = RunTool({"reg", "export", "hklm\\software\\MANY"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, expected + "\n");
}

TEST_F(KesMachineTool, DamagedRegistryIsReportedAndLeftAlone) {
    // 2048 copies of one filler byte replace the store; the last check requires the file to be
    // unchanged, so neither command repairs or rewrites it.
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
