// The registry calls on a Wine prefix: keys land in Wine's own files, in the
// view a 32-bit program has, and whatever the calls did not change stays as
// the files had it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>

#include "KesMachine.h"
#include "KesMachineTesting.h"
#include "KesRegistryTestSupport.h"
#include "KesWineServerLock.h"

namespace {

// The system.reg every test starts from. Tests compare against it byte for byte, so editing it
// moves their expectations. The Long value is wrapped onto a second line by a trailing backslash
// and holds 24 bytes.
const std::string kSystemReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Classes\\\\.txt] 1700000000\n"
    "#time=1da0e5ab4c4c000\n"
    "@=\"txtfile\"\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1700000000\n"
    "#time=1da0e5ab4c4c000\n"
    "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n"
    "\"ProgramFilesDir (x86)\"=\"C:\\\\Program Files (x86)\"\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths] 1700000000\n"
    "#time=1da0e5ab4c4c000\n"
    "\n";

// The \x00e9 escapes are how the file spells a character above ASCII; the tests read them back as
// single ANSI bytes.
const std::string kUserReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Control Panel\\\\Desktop] 1700000000\n"
    "#time=1da0e5ab4c4c000\n"
    "\"Caf\\x00e9\"=\"cr\\x00e8me\"\n"
    "\n";

class WineRegistry : public KesTestMachine {
protected:
    // Builds a minimal prefix: drive_c/windows, a dosdevices c: link to drive_c, and the two .reg
    // files. It then resets the machine and requires that a prefix is found, or every test stops
    // here.
    void SetUp() override {
        KesTestMachine::SetUp();
        std::filesystem::create_directories(root / "drive_c" / "windows");
        std::filesystem::create_directories(root / "dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", root / "dosdevices" / "c:");
        KesWriteHostFile(root / "system.reg", kSystemReg);
        KesWriteHostFile(root / "user.reg", kUserReg);
        kes::machine::ResetForTests();
        ASSERT_NE(kes::machine::Prefix(), nullptr);
    }
    std::string System() const { return KesReadHostFile(root / "system.reg"); }
    std::string User() const { return KesReadHostFile(root / "user.reg"); }
};

// Creates or opens the key and writes a REG_SZ with its terminator. It returns the first call's
// error code if either call fails.
LONG SetText(HKEY root, const char* subKey, const char* name, const std::string& text) {
    ScopedKey key;
    if (const LONG made = RegCreateKeyExA(root, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          &key.key, nullptr);
        made != ERROR_SUCCESS)
        return made;
    return RegSetValueExA(key.key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

std::string GetText(HKEY root, const char* subKey, const char* name) {
    char data[256] = "";
    // One byte less than the buffer, so the text stays terminated even when the value fills it.
    DWORD size = sizeof data - 1;
    ScopedKey key;
    // Any failure gives "(none)", including a value too large for the buffer.
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key.key) != ERROR_SUCCESS ||
        RegQueryValueExA(key.key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) !=
            ERROR_SUCCESS)
        return "(none)";
    return data;
}

TEST_F(WineRegistry, MachineKeysGoToTheThirtyTwoBitViewOfSystemReg) {
    ASSERT_EQ(SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quillmoor\\Sample", "Path", "C:\\x \"y\""),
              ERROR_SUCCESS);
    const std::string text = System();
    // A 32-bit program's write under HKLM\SOFTWARE lands below Wow6432Node, and the file doubles
    // each backslash in key names.
    EXPECT_NE(text.find("[Software\\\\Wow6432Node\\\\Quillmoor\\\\Sample] "), std::string::npos);
    // Backslashes in the value are doubled and its quotes escaped.
    EXPECT_NE(text.find("\n\"Path\"=\"C:\\\\x \\\"y\\\"\"\n"), std::string::npos);
    // The read goes through the same redirection, so the plain path finds the value again.
    EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "Software\\Quillmoor\\Sample", "Path"), "C:\\x \"y\"");
    // What the calls did not touch is as it was, byte for byte.
    EXPECT_EQ(text.substr(0, kSystemReg.size()), kSystemReg);
    // The 32-bit view's Program Files, from the "(x86)" value a prefix made
    // without Wine's 32-bit part has; its Classes are the shared ones.
    EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                      "ProgramFilesDir"),
              "C:\\Program Files (x86)");
    // Classes are shared between the views: this key is outside Wow6432Node yet is found from the
    // 32-bit view.
    EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.txt", ""), "txtfile");
    // HKEY_CLASSES_ROOT reaches the same key, and ".TXT" matches ".txt" regardless of case.
    EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, ".TXT", ""), "txtfile");
}

TEST_F(WineRegistry, UserKeysGoToUserRegWithEveryCharacterKept) {
    // A name given in capitals with byte 0xC9 finds the stored Caf\x00e9, so name matching ignores
    // case beyond ASCII.
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "CAF\xC9"), "cr\xE8me");
    ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE",
                      "C:\\windows\\Caf\xE9.scr"),
              ERROR_SUCCESS);
    const std::string text = User();
    // The written byte 0xE9 goes into the file as the \x00e9 escape.
    EXPECT_NE(text.find("\"SCRNSAVE.EXE\"=\"C:\\\\windows\\\\Caf\\x00e9.scr\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"Caf\\x00e9\"=\"cr\\x00e8me\"\n"), std::string::npos);
    // A write to HKEY_CURRENT_USER leaves system.reg exactly as it was.
    EXPECT_EQ(System(), kSystemReg);
}

TEST_F(WineRegistry, ValuesOfEveryFormReadBackAndDeletedKeysLeaveTheFile) {
    ScopedKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Gone", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key.key, nullptr),
              ERROR_SUCCESS);
    const DWORD count = 0x12345678;
    ASSERT_EQ(RegSetValueExA(key.key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                             sizeof count),
              ERROR_SUCCESS);
    // Five bytes: a, NUL, b, NUL, plus the array's own terminator.
    const char multi[] = "a\0b\0";
    ASSERT_EQ(RegSetValueExA(key.key, "Multi", 0, REG_MULTI_SZ,
                             reinterpret_cast<const BYTE*>(multi), sizeof multi),
              ERROR_SUCCESS);
    // REG_DWORD appears as dword: in hex. The multi-string is written as str(7) with its inner
    // NULs escaped.
    EXPECT_NE(System().find("\"Count\"=dword:12345678\n\"Multi\"=str(7):\"a\\x0000b\\x0000\"\n"),
              std::string::npos);
    // All five bytes come back, both terminators included.
    EXPECT_EQ(ReadMachineValue("Software\\Gone", "Multi"),
              (StoredValue{REG_MULTI_SZ, std::string(multi, sizeof multi)}));
    // The value wrapped over two lines of the file reads back whole.
    EXPECT_EQ(ReadMachineValue("Software\\Classes\\.txt", "Long")->data.size(), 24u);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Gone"), ERROR_SUCCESS);
    EXPECT_EQ(System().find("Gone"), std::string::npos);
    // The handle opened before the delete stays open but answers ERROR_KEY_DELETED.
    EXPECT_EQ(RegQueryValueExA(key.key, "Count", nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
}

TEST_F(WineRegistry, AWriterKilledBeforeItsFileTookItsPlaceLeavesNothing) {
    // A leftover temporary beside user.reg, of the kind a writer killed mid-write would leave. The
    // next write must remove it and still succeed.
    KesWriteHostFile(root / "user.reg.kes-99999-1", "half of a new user.reg");
    ASSERT_EQ(SetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "X", "y"), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(root / "user.reg.kes-99999-1"));
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "X"), "y");
}

TEST_F(WineRegistry, AFileChangedByAnotherProgramIsReadAgain) {
    // The first read makes the file known before another program changes it.
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper"), "(none)");
    std::string changed = kUserReg;
    // Inserting at size() - 1 puts the value before the final blank line, inside the Desktop
    // section.
    changed.insert(changed.size() - 1, "\"Wallpaper\"=\"C:\\\\w.bmp\"\n");
    KesWriteHostFile(root / "user.reg.new", changed);
    // The replacement arrives by rename, as a whole new file.
    std::filesystem::rename(root / "user.reg.new", root / "user.reg");
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper"), "C:\\w.bmp");
}

// A wait procedure that counts each call made with a reason and always answers FALSE, so the
// waiting caller gives up.
BOOL CALLBACK GiveUp(LPCSTR reason, DWORD, LPVOID asked) {
    if (reason != nullptr)
        *static_cast<int*>(asked) += 1;
    return FALSE;
}

TEST_F(WineRegistry, WritesWaitWhileAServerHoldsThePrefix) {
    const std::filesystem::path lock = kes::registry::WineServerLockPath(root);
    ASSERT_FALSE(lock.empty());
    std::filesystem::create_directories(lock.parent_path());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child stands in for a running server: it holds a write lock on the prefix's lock file
    // until it is killed.
    const pid_t server = fork();
    if (server == 0) {
        const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        struct flock request {};
        request.l_type = F_WRLCK;
        // With l_start and l_len zero, the lock covers the whole file. An fcntl lock is released
        // when its process dies, so the SIGKILL below frees it.
        fcntl(fd, F_SETLK, &request);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child holds the lock.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    int asked = 0;
    KesSetWaitProc(GiveUp, &asked, nullptr);
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "X", "y"), ERROR_LOCK_VIOLATION);
    // Removes the wait procedure so that no later call writes through the pointer to this test's
    // local counter.
    KesSetWaitProc(nullptr, nullptr, nullptr);
    EXPECT_EQ(asked, 1);
    // A refused write leaves user.reg untouched.
    EXPECT_EQ(User(), kUserReg);
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, "Control Panel\\Desktop", "X", "y"), ERROR_SUCCESS);
    // Removes the lock's directory made by this test.
    std::filesystem::remove_all(lock.parent_path());
}

}  // namespace
