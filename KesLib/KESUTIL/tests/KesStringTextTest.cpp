/*
 * Checks loading KesString text by numeric id from the program's string table, through the
 * application registered for the thread. The fixture holds a KesTestApp and a registration guard,
 * so each test body runs with the main module as the instance, and the registration is cleared
 * afterwards. FormatText fills a loaded format with arguments and cuts output that does not fit in
 * 999 characters. A missing id empties the string. Without a registered application, the id
 * constructor gives empty text and LoadText fails, keeping the old text.
 */
#include <gtest/gtest.h>

#include <string>

#include "KesString.h"
#include "KesTestApp.h"

namespace {

std::string Text(const KesString& s) {
    return static_cast<const char*>(s);
}

class KesStringText : public ::testing::Test {
protected:
    KesTestApp app;
    // Declared after app so the registration sees a constructed application and is undone before
    // app is destroyed.
    KesTestAppRegistration registration{&app};
};

TEST_F(KesStringText, QuestionTextsAreExact) {
    KesString uninstall;
    EXPECT_TRUE(uninstall.LoadText(12));
    EXPECT_EQ(Text(uninstall),
              "Could not create uninstall information - you will not be able to automatically "
              "uninstall this product.\nDo you want to install the product anyway?");
    // The unsigned argument selects the id constructor, which loads text 13.
    KesString reinstall(13u);
    EXPECT_EQ(Text(reinstall), "%s is already installed.  Do you want to re-install?");
    KesString launch;
    EXPECT_TRUE(launch.LoadText(GetModuleHandleA(nullptr), 15));
    EXPECT_EQ(Text(launch), "Launch the program.");
    KesString fullPath(16u);
    EXPECT_EQ(Text(fullPath),
              "Please enter the destination as a full path, starting with its drive, such as %s.");
}

TEST_F(KesStringText, MissingIdsLoadEmpty) {
    for (UINT id : {0u, 1000u}) {
        KesString s("old");
        // With an application present, a failed load still empties the string.
        EXPECT_FALSE(s.LoadText(id)) << id;
        EXPECT_EQ(s.GetLength(), 0u);
        EXPECT_STREQ(s, "");
    }
}

TEST_F(KesStringText, FormatTextFillsThePlaceholders) {
    KesString s;
    s.FormatText(6, "saver.scr");
    EXPECT_EQ(Text(s), "Extracting: saver.scr");
    s.FormatText(12);
    EXPECT_EQ(Text(s), Text(KesString(12u)));
    s.FormatText(13, "Sample Show");
    EXPECT_EQ(Text(s), "Sample Show is already installed.  Do you want to re-install?");
}

TEST_F(KesStringText, FormatTextCutsOutputTooLongForItsBuffer) {
    KesString s;
    s.FormatText(7, std::string(1000, 'x').c_str());
    // The 1000-character argument is cut so the whole result is 999 characters: the 15 of "Cannot
    // extract " plus 984 x's.
    EXPECT_EQ(Text(s), "Cannot extract " + std::string(999 - 15, 'x'));
}

TEST(KesStringTextWithoutApp, LoadingByIdNeedsARegisteredApplication) {
    // No fixture here, so nothing registers an application; the assertion guards against a
    // registration left over from another test.
    ASSERT_EQ(KesGetApp(), nullptr);
    KesString caption(2u);
    EXPECT_EQ(caption.GetLength(), 0u);
    KesString s("kept");
    EXPECT_FALSE(s.LoadText(2));
    EXPECT_EQ(Text(s), "kept");
}

}  // namespace
