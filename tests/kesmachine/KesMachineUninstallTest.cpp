// kesmachine uninstall run as a program against uninstall keys written
// through the registry calls: hostile entries, files that cannot go, the
// shared count, and the question on a terminal.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "KesProcess.h"
#include "KesTestMachine.h"
#include "KesWindows.h"

namespace {

// Root of the per-product uninstall keys; each test appends a product name.
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\";

class KesMachineUninstall : public KesTestMachine {
protected:
    KesProcessResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), KESMACHINE_PROGRAM);
        return KesRunProcess(arguments, root, {}, 60);
    }

    // Creates the key if missing and stores the text with its terminating NUL.
    void SetText(const std::string& key, const char* name, const std::string& text) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(
            RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
        RegCloseKey(handle);
    }

    // The shared count under SOFTWARE\Quillmoor; the tests below remove C:\WINDOWS\Uninstall.exe
    // when a run takes it from 1, and keep it at 2 or when it is missing.
    void SetCount(DWORD count) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quillmoor", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(handle, "UninstRefCount", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&count), sizeof count),
                  ERROR_SUCCESS);
        RegCloseKey(handle);
    }

    // The count, or -1 when there is none.
    long Count() {
        HKEY handle = nullptr;
        DWORD count = 0;
        DWORD size = sizeof count;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quillmoor", 0, KEY_READ, &handle) !=
            ERROR_SUCCESS)
            return -1;
        const LONG read = RegQueryValueExA(handle, "UninstRefCount", nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(&count), &size);
        RegCloseKey(handle);
        // -1 covers both a missing key and a missing value, so a stored 0 stays distinguishable.
        return read == ERROR_SUCCESS ? static_cast<long>(count) : -1;
    }

    bool HasValue(const std::string& key, const char* name) {
        HKEY handle = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return false;
        DWORD size = 0;
        // No data buffer is passed: the size query alone tells whether the value exists.
        const bool present =
            RegQueryValueExA(handle, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
        RegCloseKey(handle);
        return present;
    }

    bool HasKey(const std::string& key) {
        HKEY handle = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return false;
        RegCloseKey(handle);
        return true;
    }

    // A file on the machine, and its short path as the setup records it.
    std::string Install(const std::string& windowsPath) {
        // Writes the file on the host, then asks the machine for its short form; on failure the
        // test goes on with an empty path.
        KesWriteHostFile(Host(windowsPath), "installed\n");
        char shortPath[MAX_PATH] = "";
        EXPECT_NE(GetShortPathNameA(windowsPath.c_str(), shortPath, MAX_PATH), 0u) << windowsPath;
        return shortPath;
    }
};

TEST_F(KesMachineUninstall, HostileEntriesAreRefusedAndTheRestIsDone) {
    // A host file outside the machine root that no entry may touch.
    const std::filesystem::path outside = root / "outside.txt";
    KesWriteHostFile(outside, "not the machine's\n");
    ASSERT_TRUE(CreateDirectoryA("C:\\Data", nullptr));
    Install("C:\\Data\\real.dat");
    Install("C:\\WINDOWS\\Uninstall.exe");
    const std::string key = kUninstall + "Hostile";
    SetText(key, "DisplayName", "Hostile");
    // File1 to File5 are each refused: a host path, a folder, a drive the machine lacks, a bare
    // name, and a DWORD instead of text.
    SetText(key, "File1", outside.string());
    SetText(key, "File2", "C:\\WINDOWS");
    SetText(key, "File3", "Q:\\nowhere.dat");
    SetText(key, "File4", "real.dat");
    HKEY handle = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &handle),
              ERROR_SUCCESS);
    const DWORD number = 7;
    // Set directly, since SetText only writes strings.
    RegSetValueExA(handle, "File5", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
    RegCloseKey(handle);
    // The second .. would climb above C:\, yet the entry still names C:\Data\real.dat and is
    // removed; File7 names a file already gone and is struck off all the same.
    SetText(key, "File6", "C:\\WINDOWS\\..\\..\\Data\\real.dat");
    SetText(key, "File7", "C:\\already\\gone.dat");
    SetText(key, "UninstallString", "C:\\WINDOWS\\UNINST~1.EXE \"Hostile\"");
    // A count of 1 lets this run remove the shared uninstaller and then the count's whole key.
    SetCount(1);

    const KesProcessResult result = Run({"uninstall", "Hostile"});
    // Exit 1 because entries were refused, though everything else was carried out.
    EXPECT_EQ(result.exitCode, 1) << result.output;
    for (const char* refused : {"File1", "File2", "File3", "File4", "File5"}) {
        EXPECT_NE(result.output.find(std::string("left ") + refused), std::string::npos)
            << result.output;
        // Refused entries stay for a later run, which also keeps DisplayName and the product key.
        EXPECT_TRUE(HasValue(key, refused)) << refused << " stays in the key";
    }
    EXPECT_NE(result.output.find("not a path on a drive of this machine"), std::string::npos);
    EXPECT_NE(result.output.find("a folder, not a file"), std::string::npos);
    EXPECT_NE(result.output.find("not a text value"), std::string::npos);
    EXPECT_NE(result.output.find("keeps what is left"), std::string::npos);

    EXPECT_EQ(KesReadHostFile(outside), "not the machine's\n");
    EXPECT_NE(GetFileAttributesA("C:\\WINDOWS"), INVALID_FILE_ATTRIBUTES);
    // C:\Data was emptied by File6 and removed along with it.
    EXPECT_EQ(GetFileAttributesA("C:\\Data"), INVALID_FILE_ATTRIBUTES) << "left empty: removed";
    EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\Uninstall.exe"), INVALID_FILE_ATTRIBUTES);
    for (const char* done : {"File6", "File7", "UninstallString"})
        EXPECT_FALSE(HasValue(key, done)) << done;
    EXPECT_TRUE(HasValue(key, "DisplayName"));
    EXPECT_EQ(Count(), -1);
    EXPECT_FALSE(HasKey("SOFTWARE\\Quillmoor"));
}

// A file that cannot go stays named in the key; once it can, a second run
// finishes without lowering the shared count again.
TEST_F(KesMachineUninstall, FileThatCannotBeRemovedIsKeptForTheNextRun) {
    // Install returns short paths, and those go into the key; the error message below shows the
    // long path.
    const std::string stuck = Install("C:\\Program Files\\Sample Show\\Sample Show.exe");
    const std::string plain = Install("C:\\Program Files\\Sample Show\\Scenes.dat");
    Install("C:\\WINDOWS\\Uninstall.exe");
    // A read-only file cannot be removed, which produces the access denied message.
    KesMakeHostFileReadOnly(Host("C:\\Program Files\\Sample Show\\Sample Show.exe"));
    const std::string key = kUninstall + "Sample Show";
    SetText(key, "DisplayName", "Sample Show");
    SetText(key, "UninstallString", "C:\\WINDOWS\\UNINST~1.EXE \"Sample Show\"");
    SetText(key, "File1", plain);
    SetText(key, "File2", stuck);
    // Starting at 2, one run lowers the count to 1, so the shared uninstaller stays.
    SetCount(2);

    KesProcessResult result = Run({"uninstall", "Sample Show"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("cannot remove C:\\Program Files\\Sample Show\\Sample "
                                 "Show.exe: access denied"),
              std::string::npos)
        << result.output;
    // Only the file that could not go stays named; File1 is struck off.
    EXPECT_TRUE(HasValue(key, "File2"));
    EXPECT_FALSE(HasValue(key, "File1"));
    EXPECT_EQ(Count(), 1);
    EXPECT_NE(GetFileAttributesA("C:\\WINDOWS\\Uninstall.exe"), INVALID_FILE_ATTRIBUTES);

    // Restoring the owner's write bit lets the second run remove the file.
    std::filesystem::permissions(Host("C:\\Program Files\\Sample Show\\Sample Show.exe"),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    result = Run({"uninstall", "Sample Show"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(HasKey(key));
    EXPECT_EQ(Count(), 1) << "counted down once only";
    // The product's folder goes once empty, while Program Files itself is kept.
    EXPECT_EQ(GetFileAttributesA("C:\\Program Files\\Sample Show"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA("C:\\Program Files"), INVALID_FILE_ATTRIBUTES)
        << "the program-files folder stays, empty or not";
}

TEST_F(KesMachineUninstall, SharedUninstallerWithoutACountStays) {
    Install("C:\\WINDOWS\\Uninstall.exe");
    const std::string key = kUninstall + "Uncounted";
    SetText(key, "UninstallString", "C:\\WINDOWS\\UNINST~1.EXE \"Uncounted\"");
    // Without a count the shared uninstaller is kept and the run still succeeds, noting the
    // missing count, while the product key goes.
    const KesProcessResult result = Run({"uninstall", "Uncounted"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("no reference count"), std::string::npos) << result.output;
    EXPECT_NE(GetFileAttributesA("C:\\WINDOWS\\Uninstall.exe"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(HasKey(key));
}

TEST_F(KesMachineUninstall, BadUsageAndMissingProducts) {
    SetText(kUninstall + "Real", "DisplayName", "Real");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    // A usage error exits with 2, an unknown product with 1. After "--", "-y" is a name, and a
    // name with .. or an empty name is never resolved to another key.
    const Case cases[] = {
        {{"uninstall"}, 2, "usage: kesmachine uninstall [--yes] NAME"},
        {{"uninstall", "Real", "Other"}, 2, "usage: kesmachine uninstall"},
        {{"uninstall", "--force", "Real"}, 2, "unknown option '--force'"},
        {{"uninstall", "Missing"}, 1, "no installed product is named \"Missing\""},
        {{"uninstall", "--", "-y"}, 1, "no installed product is named \"-y\""},
        {{"uninstall", "Real\\..\\Real"}, 1, "no installed product is named \"Real\\..\\Real\""},
        {{"uninstall", ""}, 1, "no installed product is named \"\""},
    };
    for (const Case& c : cases) {
        const KesProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
    // None of the runs touched the one real product.
    EXPECT_TRUE(HasKey(kUninstall + "Real"));
}

// On a terminal the user is asked first; anything but yes leaves everything.
TEST_F(KesMachineUninstall, OnATerminalTheUserIsAsked) {
    // C:\Apps\app.dat is already in short form, so the prompt shows it just as it is written.
    const std::string file = Install("C:\\Apps\\app.dat");
    SetText(kUninstall + "App", "File1", file);
    // "n" runs first so the "y" run still finds the product whole.
    for (const std::string answer : {"n", "y"}) {
        int terminal = -1;
        // forkpty gives the child a pseudo-terminal as its standard streams, so the tool sees a
        // terminal and asks.
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl(KESMACHINE_PROGRAM, KESMACHINE_PROGRAM, "uninstall", "App", nullptr);
            _exit(127);
        }
        std::string shown;
        char buffer[256];
        // Reads until the prompt shows; a read of 0 or less means the child ended without asking,
        // which fails the test.
        while (shown.find("[y/N]") == std::string::npos) {
            const ssize_t got = read(terminal, buffer, sizeof buffer);
            ASSERT_GT(got, 0) << shown;
            shown.append(buffer, static_cast<size_t>(got));
        }
        EXPECT_NE(shown.find("C:\\Apps\\app.dat"), std::string::npos) << shown;
        const std::string line = answer + "\n";
        ASSERT_EQ(write(terminal, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        // Drains the rest until read reports no more, so the child is not left blocked on output
        // before waitpid.
        while (read(terminal, buffer, sizeof buffer) > 0) {
        }
        int status = 0;
        waitpid(child, &status, 0);
        close(terminal);
        // Refusing exits with 3 and leaves file and key; agreeing exits with 0 and removes the
        // file, its emptied folder and the key.
        if (answer == "n") {
            EXPECT_EQ(WEXITSTATUS(status), 3);
            EXPECT_NE(GetFileAttributesA("C:\\Apps\\app.dat"), INVALID_FILE_ATTRIBUTES);
            EXPECT_TRUE(HasKey(kUninstall + "App"));
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(GetFileAttributesA("C:\\Apps"), INVALID_FILE_ATTRIBUTES);
            EXPECT_FALSE(HasKey(kUninstall + "App"));
        }
    }
}

}  // namespace
