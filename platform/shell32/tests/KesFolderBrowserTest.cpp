// The folder browser and the shell's allocator.
#include <gtest/gtest.h>

#include <cstring>

#include "KesHeadlessFixture.h"
#include "KesWindows.h"

namespace {

// Runs the folder browser headless, answering each time it opens with the next line of the script
// given to UseScript.
class KesFolderBrowser : public KesHeadlessFixture {
protected:
    // Browses as the program does; the chosen path, or "(cancelled)" / "(no path)".
    std::string Browse() {
        // Filling displayName and path with 'x' means a missing terminator or an unwritten buffer
        // fails the comparisons, instead of passing because the memory happened to be zero.
        std::memset(displayName, 'x', sizeof displayName);
        displayName[sizeof displayName - 1] = '\0';
        BROWSEINFOA info = {};
        info.pszDisplayName = displayName;
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
        if (!chosen)
            return "(cancelled)";
        char path[MAX_PATH];
        std::memset(path, 'x', sizeof path);
        const BOOL hasPath = SHGetPathFromIDListA(chosen, path);
        LPMALLOC allocator = nullptr;
        EXPECT_EQ(SHGetMalloc(&allocator), S_OK);
        // The chosen list must belong to the shell allocator, and after Free the allocator must no
        // longer claim it.
        EXPECT_TRUE(allocator->DidAlloc(chosen));
        allocator->Free(chosen);
        EXPECT_FALSE(allocator->DidAlloc(chosen));
        allocator->Release();
        if (!hasPath) {
            // Even when there is no path, SHGetPathFromIDListA must leave an empty string rather
            // than the 'x' filler.
            EXPECT_EQ(path[0], '\0');
            return "(no path)";
        }
        return path;
    }
    char displayName[1024];
};

TEST_F(KesFolderBrowser, TheScriptChoosesAFolderOrCancels) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Anims", nullptr));
    // Three scripted answers for the first three Browse calls: a real folder, a cancel, and a
    // virtual folder that has a display name but no path.
    UseScript("choose-folder C:\\Anims\ncancel-browser\nchoose-virtual My Computer\n");
    EXPECT_EQ(Browse(), "C:\\Anims");
    EXPECT_STREQ(displayName, "Anims");
    EXPECT_EQ(Browse(), "(cancelled)");
    EXPECT_EQ(Browse(), "(no path)");
    EXPECT_STREQ(displayName, "My Computer");
    EXPECT_EQ(Browse(), "(cancelled)");  // the default user cancels
    // The transcript shows the browser opening with an empty title, followed by the scripted
    // answer it read.
    EXPECT_NE(Transcript().find("folder browser \"\"\n> choose-folder C:\\Anims\n"),
              std::string::npos)
        << Transcript();
}

TEST_F(KesFolderBrowser, AFolderThatDoesNotExistCannotBeChosen) {
    UseScript("choose-folder C:\\Missing\n");
    EXPECT_EQ(Browse(), "(cancelled)");
    EXPECT_NE(Transcript().find("no such folder"), std::string::npos) << Transcript();
}

// An int's address is not an item list. Path lookup must refuse it and clear the buffer, and Free
// must leave it alone. Plain blocks still come back with the size that was asked for.
TEST_F(KesFolderBrowser, ItemListsThatTheShellDidNotMakeAreRefused) {
    char path[MAX_PATH] = "unchanged";
    int notAList = 0;
    EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(&notAList), path));
    EXPECT_EQ(path[0], '\0');
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
    EXPECT_EQ(SHBrowseForFolderA(nullptr), nullptr);
    EXPECT_EQ(SHGetMalloc(nullptr), E_INVALIDARG);
    LPMALLOC allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(&notAList);  // ignored: not the allocator's
    void* block = allocator->Alloc(10);
    EXPECT_EQ(allocator->GetSize(block), 10u);
    allocator->Free(block);
    allocator->Release();
}

}  // namespace
