// What a killed run left in the temp folder is removed by the next; what a
// live run claims, and what is not of the program's kinds, stays.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "KesKernel32.h"
#include "KesTempCleanup.h"
#include "KesTempDirectory.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;

namespace {

// tempFolder is the host path of the folder GetTempPathA reports, so tests can plant and list
// files there directly.
class KesTempCleanupTest : public KesTestMachine {
protected:
    void SetUp() override {
        KesTestMachine::SetUp();
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        tempFolder = Host(temp);
    }

    // A process that claims paths (and makes a temporary directory) and
    // lives until it is killed.
    pid_t Holder(const std::vector<std::string>& claimed, std::string& madeDirectory) {
        // The pipe holds the parent until the child has made its claims and its directory, so a
        // sweep never races them.
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            for (const std::string& path : claimed)
                if (KesClaimPath(path.c_str()) == INVALID_HANDLE_VALUE)
                    _exit(1);
            KesTempDirectory directory;
            const std::string made = directory.Create(nullptr);
            if (write(ready[1], made.c_str(), made.size()) != static_cast<ssize_t>(made.size()))
                _exit(1);
            close(ready[1]);
            // Sleeps until a signal; the test ends it with SIGKILL, so it never removes its own
            // files.
            pause();
            _exit(0);
        }
        close(ready[1]);
        char name[MAX_PATH] = {};
        // Reads at most one less than the buffer, so the zero-filled array stays terminated.
        EXPECT_GT(read(ready[0], name, sizeof name - 1), 0);
        close(ready[0]);
        madeDirectory = name;
        return child;
    }

    std::set<std::string> Left() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(tempFolder))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path tempFolder;
};

TEST_F(KesTempCleanupTest, RemovesWhatNoLiveRunClaims) {
    // KST1A.tmp, KST2B.tmp with its read-only and nested files, and ~KSZ0004.TMP match the
    // patterns with no live owner; KST5.tmp matches but is claimed below; the last three names
    // match no pattern.
    KesWriteHostFile(tempFolder / "KST1A.tmp", "an archive of a killed run");
    KesWriteHostFile(tempFolder / "KST2B.tmp" / "Uninstall.exe", "staged");
    KesWriteHostFile(tempFolder / "KST2B.tmp" / "sub" / "~KSZ0003.TMP", "half an entry");
    KesMakeHostFileReadOnly(tempFolder / "KST2B.tmp" / "Uninstall.exe");
    KesWriteHostFile(tempFolder / "~KSZ0004.TMP", "half an entry");
    KesWriteHostFile(tempFolder / "KST5.tmp", "claimed by a live run");
    for (const char* unrelated : {"notes.txt", "other.tmp", "KST6.log"})
        KesWriteHostFile(tempFolder / unrelated, "not ours");

    std::string liveDirectory;
    // The claim names the same temp file in its Windows form, and the holder's own temporary
    // directory is expected to survive the sweep as well.
    const pid_t live = Holder({"C:\\WINDOWS\\TEMP\\KST5.tmp"}, liveDirectory);
    ASSERT_FALSE(liveDirectory.empty());
    const std::string liveName = fs::path(Host(liveDirectory)).filename().string();

    KesRemoveAbandonedTemporaries({"KST*.tmp", "~KSZ*.TMP"});
    // The claimed file and the live run's directory survive alongside the unrelated names.
    EXPECT_EQ(Left(),
              (std::set<std::string>{"KST5.tmp", liveName, "notes.txt", "other.tmp", "KST6.log"}));

    // Once the run has died, its files are abandoned too.
    kill(live, SIGKILL);
    // Reaping the child makes sure the process is gone before the second sweep.
    waitpid(live, nullptr, 0);
    KesRemoveAbandonedTemporaries({"KST*.tmp", "~KSZ*.TMP"});
    EXPECT_EQ(Left(), (std::set<std::string>{"notes.txt", "other.tmp", "KST6.log"}));
}

TEST_F(KesTempCleanupTest, FolderTreeGoesWithReadOnlyFilesButLinksAreNotFollowed) {
    KesWriteHostFile(Host("C:\\outside\\keep.txt"), "kept");
    KesWriteHostFile(Host("C:\\tree\\a\\b\\deep.txt"), "x");
    KesMakeHostFileReadOnly(Host("C:\\tree\\a\\b\\deep.txt"));
    // The link leads outside the tree; removal must delete the link itself, not what it points to.
    fs::create_directory_symlink(Host("C:\\outside"), Host("C:\\tree\\a\\link"));
    KesRemoveFolderTree("C:\\tree");
    // symlink_status is used so that even a leftover dangling link at the root would count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Host("C:\\tree"))));
    EXPECT_EQ(KesReadHostFile(Host("C:\\outside\\keep.txt")), "kept");
}

}  // namespace
