// The destinations the setup's page and kesinstall refuse, and why.
#include <string>

#include "KesDestinationCheck.h"
#include "KesTestMachine.h"

namespace {

// Uses the same machine fixture as the other registry tests.
class KesDestinationCheckTest : public KesTestMachine {};

TEST_F(KesDestinationCheckTest, RefusesWhatCannotTakeTheFilesAndSaysWhatIsWrong) {
    const std::string longFolder = "C:\\" + std::string(240, 'a');
    // text 0 means the destination was taken. Any other number is the text that explains the
    // refusal, and value is the part it shows: the default folder for relative entries, the part
    // at fault otherwise (for example, "..." or the length "240" for a 240-letter folder, while
    // 230 letters pass).
    const struct {
        std::string typed;
        UINT text;  // 0: taken
        std::string value;
    } cases[] = {
        {"C:\\Anims\\Show", 0, ""},
        {"C:\\Anims\\Show\\", 0, ""},
        {"c:/Anims/../Shows/./Sunset", 0, ""},
        {"C:\\Anims\\Show. ", 0, ""},
        {"Anims\\Show", 16, "C:\\Program Files\\Show"},
        {"C:", 16, "C:\\Program Files\\Show"},
        {"C:Anims", 16, "C:\\Program Files\\Show"},
        {"D:\\Anims", 23, "D:\\Anims"},
        {"Z:\\Anims", 24, "Z:\\Anims"},
        {"C:\\An<ims", 25, "C:\\An<ims"},
        {"C:\\Anims\\a:b", 25, "C:\\Anims\\a:b"},
        {"C:\\Anims\\tab\there", 25, "C:\\Anims\\tab\there"},
        {"   ", 26, "   "},
        {"C:\\Anims\\...\\Show", 26, "..."},
        {"C:\\ . \\Show", 26, " . "},
        {longFolder, 27, "240"},
        {"C:\\" + std::string(230, 'a'), 0, ""},
    };
    for (const auto& c : cases) {
        const KesDestinationCheck check =
            KesCheckDestination(c.typed.c_str(), 18, "C:\\Program Files\\Show");
        EXPECT_EQ(check.problemText, c.text) << c.typed;
        EXPECT_EQ(check.value, c.value) << c.typed;
        // A full path comes back exactly when nothing was refused.
        EXPECT_EQ(check.fullPath.empty(), c.text != 0) << c.typed;
    }
}

TEST_F(KesDestinationCheckTest, MakesTheDestinationFull) {
    // Forward slashes, "..", and a lower-case drive letter are made canonical, and the trailing
    // separator stays.
    EXPECT_EQ(KesCheckDestination("c:/Anims/../Shows/", 1, "").fullPath, "C:\\Shows\\");
    // A trailing dot and blank are dropped from the last folder name.
    EXPECT_EQ(KesCheckDestination("C:\\Shows\\Sunset. ", 1, "").fullPath, "C:\\Shows\\Sunset");
}

}  // namespace
