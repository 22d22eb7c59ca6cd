// The host's own folders as a drive: which letter a host path takes, which
// host names have no Windows form and why, and that the host drive takes no
// writes while a letter mapped to the same folder does.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include "KesCrt.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;
using kes::machine::WindowsFormOf;

namespace {

// Put into the last error before a call, so a later check sees only a value the call itself set.
constexpr DWORD kSentinel = 0xDEADBEEF;

// A host path outside every mapped drive, as the host drive names it.
std::string OnHostDrive(const fs::path& host) {
    // Hardcodes Z:, the letter the host drive has when the drives file names no other; /tmp/x
    // becomes Z:\tmp\x.
    std::string text = "Z:" + host.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Relative names of everything below folder at any depth, so comparing listings before and after
// catches anything made or removed anywhere inside.
std::set<std::string> HostListing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(entry.path().lexically_relative(folder).string());
    }
    return names;
}

}  // namespace

class HostDrive : public KesTestMachine {
protected:
    // Replaces the whole drives file in the test root each time; each line is a letter, '=', and a
    // host folder.
    void MapDrives(const std::string& lines) { std::ofstream(root / "drives") << lines; }
};

TEST_F(HostDrive, AHostPathTakesTheDriveThatHoldsItMostClosely) {
    // E's folder lies inside D's, so paths under media/deep must take E, the mapping that holds
    // them more closely, while other paths under media take D.
    MapDrives("D=" + (root / "media").string() + "\nE=" + (root / "media/deep").string() + "\n");
    const struct {
        fs::path host;
        std::string windows;
    } cases[] = {
        {root / "C/WINDOWS/x", "C:\\WINDOWS\\x"},
        {root / "media/a", "D:\\a"},
        {root / "media/deep/b", "E:\\b"},
        {root / "media/deep", "E:\\"},
        {root / "media/../C/./y", "C:\\y"},
        {root / "other/Caf\xC3\xA9", OnHostDrive(root / "other/Caf\xE9")},
        {"/", "Z:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        // Besides the Windows form, each case must map back: ToHost of it gives the host path with
        // . and .. removed.
        const kes::machine::WindowsForm form = WindowsFormOf(c.host);
        EXPECT_EQ(form.path, c.windows);
        EXPECT_EQ(form.problem, "");
        EXPECT_EQ(kes::machine::ToHost(c.windows), c.host.lexically_normal());
    }
}

TEST_F(HostDrive, NamesWindowsCannotHoldGiveNoPathAndSayWhy) {
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"a:b", "\"a:b\" holds ':', which Windows names cannot hold"},
        {"what?", "holds '?'"},
        {"back\\slash", "holds '\\'"},
        {"pipe|d", "holds '|'"},
        {"Caf\xE9", "Windows-1252 cannot show"},       // not UTF-8
        {"\xE6\x97\xA5", "Windows-1252 cannot show"},  // beyond the code page
        {"tab\there", "control character"},
        {"media.", "ends in a dot"},
        {"media ", "ends in a blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bad name is a middle folder of the path, so one bad component must refuse the whole
        // path.
        const kes::machine::WindowsForm form = WindowsFormOf(root / "media" / c.name / "setup.exe");
        EXPECT_EQ(form.path, "");
        // Only part of the reason is matched, so the wording around it may change.
        EXPECT_NE(form.problem.find(c.why), std::string::npos) << form.problem;
    }
}

TEST_F(HostDrive, TheDrivesFileChoosesTheHostLetterOrNone) {
    const fs::path media = root / "media";
    // From the cases: host= takes a letter in either case; host=C followed by host=nonsense still
    // leaves Z; host=none with M mapped to / gives the same path under M; only the letter differs,
    // hence substr(1).
    const struct {
        std::string lines;
        std::string windows;  // of media/x
        const char* why;
    } cases[] = {
        {"", OnHostDrive(media / "x"), ""},
        {"host=y\n", "Y" + OnHostDrive(media / "x").substr(1), ""},
        {"host=none\n", "", "no drive of the machine holds it"},
        // A letter the user mapped stays theirs; the host drive then has none.
        {"Z=" + (root / "elsewhere").string() + "\n", "", "no drive of the machine holds it"},
        {"host=C\nhost=nonsense\n", OnHostDrive(media / "x"), ""},
        {"host=none\nM=/\n", "M" + OnHostDrive(media / "x").substr(1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Each case rewrites the file, and the lookup right after must see the new one.
        MapDrives(c.lines);
        const kes::machine::WindowsForm form = WindowsFormOf(media / "x");
        EXPECT_EQ(form.path, c.windows);
        EXPECT_EQ(form.problem, c.why);
    }
}

// As a write-protected disk: everything on it can be read, nothing on it made,
// changed or removed; the same folder under a mapped letter takes writes.
TEST_F(HostDrive, TakesNoWritesUnlessMappedOtherwise) {
    // outside lies under no mapped letter, so it is reached only through the host drive.
    const fs::path outside = root / "outside";
    KesWriteHostFile(outside / "Disk1/setup.exe", "the program");
    fs::create_directories(outside / "empty");
    const std::string folder = OnHostDrive(outside);
    const std::string file = folder + "\\Disk1\\setup.exe";
    const std::string fresh = folder + "\\fresh.txt";
    const std::set<std::string> before = HostListing(outside);

    // Reading must work first, so the refusals below concern writing only, not reaching the file.
    const HANDLE reading = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
    CloseHandle(reading);
    crt::StatInfo status{};
    EXPECT_EQ(crt::Stat(file.c_str(), &status), 0);
    // The host path itself is accepted too, and the file reports only the archive bit, not
    // read-only.
    EXPECT_EQ(GetFileAttributesA((outside / "Disk1/setup.exe").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    // A source on C: for the copy and move cases, which must stay put when moving it onto the host
    // drive fails.
    KesWriteHostFile(root / "C/source.txt", "x");

    // Returns a closure so each open runs only inside the loop below, after the sentinel has been
    // set.
    const auto opens = [](const std::string& path, DWORD access, DWORD disposition) {
        return [=] {
            const HANDLE handle =
                CreateFileA(path.c_str(), access, 0, nullptr, disposition, 0, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                return false;
            }
            CloseHandle(handle);
            return true;
        };
    };
    const struct {
        const char* what;
        std::function<bool()> write;
    } writes[] = {
        {"open for writing", opens(file, GENERIC_WRITE, OPEN_EXISTING)},
        {"truncate", opens(file, GENERIC_READ, CREATE_ALWAYS)},
        {"create new", opens(fresh, GENERIC_WRITE, CREATE_NEW)},
        {"open always", opens(fresh, GENERIC_READ, OPEN_ALWAYS)},
        {"make a folder",
         [&] {
             return CreateDirectoryA((folder + "\\New").c_str(), nullptr);
         }},
        {"make a folder by its host path",
         [&] {
             // Spelling the folder by its host path must be refused as well, not only its Z:
             // spelling.
             return CreateDirectoryA((outside / "New").c_str(), nullptr);
         }},
        {"remove a folder",
         [&] {
             return RemoveDirectoryA((folder + "\\empty").c_str());
         }},
        {"delete",
         [&] {
             return DeleteFileA(file.c_str());
         }},
        {"copy onto it",
         [&] {
             return CopyFileA("C:\\source.txt", fresh.c_str(), FALSE);
         }},
        {"move onto it",
         [&] {
             return MoveFileExA("C:\\source.txt", fresh.c_str(), 0);
         }},
        {"move off it",
         [&] {
             return MoveFileExA(file.c_str(), "C:\\moved.exe", 0);
         }},
        {"mark read-only",
         [&] {
             return SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
         }},
        {"temporary name",
         [&] {
             char name[MAX_PATH];
             // A unique number of 0 makes the call create the file, so it counts as a write.
             return GetTempFileNameA(folder.c_str(), "KST", 0, name) != 0;
         }},
        {"run-time open for writing",
         [&] {
             FILE* written = crt::OpenFile(fresh.c_str(), "wb");
             return written != nullptr && std::fclose(written) == 0;
         }},
        {"run-time make a folder",
         [&] {
             return crt::MakeDirectory((folder + "\\New").c_str()) == 0;
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        SetLastError(kSentinel);
        EXPECT_FALSE(w.write());
        // The run-time calls, picked out by the first 8 characters of their label, need only fail;
        // their last error is not checked.
        if (std::strncmp(w.what, "run-time", 8) != 0) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
    }
    // No name may have appeared or vanished anywhere under outside, and the file keeps its
    // contents.
    EXPECT_EQ(HostListing(outside), before);
    EXPECT_EQ(KesReadHostFile(outside / "Disk1/setup.exe"), "the program");
    EXPECT_TRUE(fs::exists(root / "C/source.txt"));

    // Mapping D to the same folder lifts the protection for that letter; the host path then
    // resolves through D, so the folder refused above can now be made.
    MapDrives("D=" + outside.string() + "\n");
    const HANDLE made =
        CreateFileA("D:\\fresh.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    EXPECT_TRUE(CreateDirectoryA((outside / "New").c_str(), nullptr));  // D:\New
    EXPECT_TRUE(fs::is_directory(outside / "New"));
}

TEST_F(HostDrive, FullPathsAreMadeAgainstTheCurrentFolder) {
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS"));
    // "c:" alone means the current folder on C:, here C:\WINDOWS; a path ending in a separator
    // keeps it and has no file part; a host path under root maps to its drive letter.
    const struct {
        std::string path;
        std::string full;
        const char* filePart;  // null: none
    } cases[] = {
        {"Shows\\Sunset", "C:\\WINDOWS\\Shows\\Sunset", "Sunset"},
        {"..\\Shows", "C:\\Shows", "Shows"},
        {"\\Shows", "C:\\Shows", "Shows"},
        {"C:/a/b/../c/", "C:\\a\\c\\", nullptr},
        {"c:", "C:\\WINDOWS", "WINDOWS"},
        {(root / "C/Program Files").string(), "C:\\Program Files", "Program Files"},
        {(root / "media/Disk1/").string(), OnHostDrive(root / "media/Disk1") + "\\", nullptr},
        {"/", "Z:\\", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char buffer[MAX_PATH];
        std::memset(buffer, '#', sizeof buffer);
        // filePart starts non-null, so a case expecting none shows the call cleared it.
        char* filePart = buffer;
        // On success the count leaves out the terminator.
        EXPECT_EQ(GetFullPathNameA(c.path.c_str(), sizeof buffer, buffer, &filePart),
                  c.full.size());
        EXPECT_EQ(std::string(buffer), c.full);
        EXPECT_EQ(filePart ? std::string(filePart) : "(none)", c.filePart ? c.filePart : "(none)");
    }
    char small[4];
    EXPECT_EQ(GetFullPathNameA("Shows", sizeof small, small, nullptr),
              sizeof "C:\\WINDOWS\\Shows");  // the size needed, terminator included
    SetLastError(kSentinel);
    // Q: maps nowhere, so the call fails with 0 instead of asking for a bigger buffer.
    EXPECT_EQ(GetFullPathNameA("Q:\\x", sizeof small, small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(HostDrive, ListingsLeaveOutNamesNoWindowsProgramCouldSpell) {
    // "a:b" holds a colon, "Caf\xE9" is not UTF-8 and "dot." ends in a dot, so only kept.txt and
    // the UTF-8 name, shown in its ANSI form, may be listed.
    for (const char* name : {"kept.txt", "a:b", "Caf\xE9", "dot.", "Caf\xC3\xA9.txt"}) {
        KesWriteHostFile(root / "C/list" / name, "x");
    }
    std::set<std::string> listed;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA("C:\\list\\*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // do-while, because FindFirstFileA already put the first entry into found.
    do {
        listed.insert(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(listed, (std::set<std::string>{".", "..", "kept.txt", "Caf\xE9.txt"}));
}

TEST_F(HostDrive, DriveTypesTellWhetherADriveIsThereAndTakesWrites) {
    fs::create_directories(root / "media");
    MapDrives("D=" + (root / "media").string() + "\nE=" + (root / "gone").string() + "\n");
    // A mapped letter whose folder is missing counts as absent, like an unmapped letter or a UNC
    // path; the host drive reports as a CD-ROM drive; the empty path gives the current drive,
    // which is fixed here.
    const struct {
        const char* path;
        UINT type;
    } cases[] = {
        {"C:\\", DRIVE_FIXED},         {"c:\\Program Files\\Show", DRIVE_FIXED},
        {"D:", DRIVE_FIXED},           {"E:\\", DRIVE_NO_ROOT_DIR},
        {"Q:\\Anims", DRIVE_NO_ROOT_DIR}, {"Z:\\tmp", DRIVE_CDROM},
        {"\\\\server\\share", DRIVE_NO_ROOT_DIR}, {"", DRIVE_FIXED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDriveTypeA(c.path), c.type) << c.path;
}
