/*
 * Keeps a scratch machine for the fuzz targets that extract archives, and aborts on any change
 * outside one target folder. The constructor builds the machine, a sentinel outside it and the
 * target, runs a warm-up lookup in an empty archive, and only then records a survey of every path
 * outside the target. ExtractEach takes names out one at a time. After each name it requires an
 * empty target if the extraction failed, then calls CheckAndClear, which compares a new survey
 * with the recorded one and empties the target. Every check relies on target, archive and
 * expected, which only the constructor sets.
 */
#include "KesFuzzMachine.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "KesFuzzFile.h"
#include "KesMachine.h"
#include "KesZipExtractor.h"

namespace fs = std::filesystem;

namespace {

// Reports on stderr and then aborts, so the fuzzer records the current input as a crash.
[[noreturn]] void Breach(const std::string& what) {
    std::fprintf(stderr, "fuzz machine: %s\n", what.c_str());
    std::abort();
}

// A purely lexical test: /r/T/a under /r/T gives "a", so true, while /r/x gives "../x", so false.
// The folder itself gives ".", which also counts as below.
bool Below(const fs::path& path, const fs::path& folder) {
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

bool IsExtractorTemporary(const fs::path& path) {
    std::string name = path.filename().string();
    // The name is upper-cased first, so ~ksz1.tmp matches as well.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.starts_with("~KSZ") && name.ends_with(".TMP");
}

}  // namespace

KesFuzzMachine::KesFuzzMachine() {
    const fs::path& root = KesFuzzRoot();
    // The sentinel lies beside the machine folder, outside it. The survey records it, so any write
    // or removal there aborts.
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "sentinel.txt") << "nothing may reach this file\n";
    // The machine is made on first use: looking for an entry of an empty
    // archive makes every state file an extraction needs before they are
    // surveyed. The target is made first: a failed look takes away the
    // folders it made.
    kes::machine::Root();
    fs::create_directories(kes::machine::ToHost(kTarget));
    archive = kes::machine::ToHost(kArchive);
    // The smallest empty ZIP: the end-of-central-directory signature followed by 18 zero bytes, 22
    // bytes in all.
    std::ofstream(archive, std::ios::binary)
        << std::string("PK\x05\x06", 4) << std::string(18, '\0');
    KesZipExtractor warmUp;
    warmUp.strArchivePath = kArchive;
    // The lookup is expected to fail, and its result is ignored.
    warmUp.ExtractEntry("absent", kTarget, false);
    target = kes::machine::ToHost(kTarget);
    if (!fs::is_directory(target))
        Breach("the target folder was not made");
    // The baseline is taken after the warm-up, so the state files it created count as expected.
    expected = Survey();
}

std::map<std::string, std::string> KesFuzzMachine::Survey() const {
    const fs::path& root = KesFuzzRoot();
    const fs::path input = root / "input.bin";
    std::map<std::string, std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        const fs::path& path = it->path();
        // Links are refused before the skip below, so a link inside the target aborts too.
        if (it->is_symlink())
            Breach("a link: " + path.string());
        // The scratch input, the temporary archive and everything under the target may change
        // freely.
        if (path == input || path == archive || Below(path, target))
            continue;
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0)
            Breach("cannot examine " + path.string());
        // A folder's own time changes with what is inside: its contents speak for it.
        std::string state = S_ISDIR(status.st_mode) ? "folder" : "file";
        // A file's state is its kind, size and modification time in nanoseconds, for example "file
        // 22 <seconds>.<nanoseconds>".
        if (!S_ISDIR(status.st_mode))
            state += " " + std::to_string(status.st_size) + " " +
                     std::to_string(status.st_mtim.tv_sec) + "." +
                     std::to_string(status.st_mtim.tv_nsec);
        found.emplace(path.string(), state);
    }
    return found;
}

void KesFuzzMachine::ExpectNoFile() const {
    // Any entry other than a plain folder is a breach; empty folders may remain.
    for (auto it = fs::recursive_directory_iterator(target); it != fs::end(it); ++it) {
        if (!it->is_directory() || it->is_symlink())
            Breach("a failed extraction left " + it->path().string());
    }
}

void KesFuzzMachine::CheckAndClear() const {
    const auto now = Survey();
    // An added or changed path is reported first. If every current path matches, the difference
    // can only be a path that was removed.
    if (now != expected) {
        for (const auto& [path, state] : now) {
            const auto was = expected.find(path);
            if (was == expected.end() || was->second != state)
                Breach("written outside the target: " + path);
        }
        Breach("removed outside the target");
    }
    // The whole target is checked for links and leftover temporaries before anything is deleted.
    for (auto it = fs::recursive_directory_iterator(target); it != fs::end(it); ++it) {
        if (it->is_symlink())
            Breach("a link: " + it->path().string());
        if (IsExtractorTemporary(it->path()))
            Breach("a temporary file left: " + it->path().string());
        // Read-only folders must not stop the clearing.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add);
    }
    // Removes the contents of the target but keeps the folder itself, for the next name.
    for (const auto& item : fs::directory_iterator(target))
        fs::remove_all(item.path());
}

void KesFuzzMachine::ExtractEach(const char* archive, const std::vector<std::string>& names,
                                 bool stripPaths) const {
    KesZipExtractor extractor;
    extractor.strArchivePath = archive;
    // All names are announced first, then extracted in exactly that order.
    extractor.ExpectEntries(names);
    for (const std::string& name : names) {
        // A failed extraction must leave no file behind. The survey and clearing run after every
        // name, whether it succeeded or failed.
        if (!extractor.ExtractEntry(name.c_str(), kTarget, stripPaths))
            ExpectNoFile();
        CheckAndClear();
    }
}
