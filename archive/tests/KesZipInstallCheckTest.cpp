#include <string>
#include <vector>

#include "KesTestMachine.h"
#include "KesZipInstallCheck.h"
#include "KesZipTestArchive.h"

class ZipInstallCheckTest : public KesTestMachine {};

// A name that finds a folder's entry, by its attribute or by its trailing
// separator, is one the setup's extractor refuses: the check says so, whether
// it reads the data or not.
TEST_F(ZipInstallCheckTest, ANamedFolderEntryIsAFault) {
    KesWriteHostFile(
        Host("C:\\check.zip"),
        KesBuildZip(
            {{.name = "Sound.scr", .data = "body"},
             {.name = "Marked.scr", .data = "", .deflate = false, .externalAttributes = 0x10},
             {.name = "Dir/", .data = "", .deflate = false}}));
    const std::vector<std::string> expected = {
        "Marked.scr: a folder's entry, which the setup refuses to take out as a file",
        "Dir/: a folder's entry, which the setup refuses to take out as a file"};
    for (const bool readData : {false, true}) {
        const KesZipInstallCheck check = KesZipCheckInstall(
            "C:\\check.zip", {"Sound.scr", "marked.scr", "DIR/"}, readData, false, nullptr);
        EXPECT_TRUE(check.listed);
        EXPECT_EQ(check.faults, expected) << readData;
    }
}
