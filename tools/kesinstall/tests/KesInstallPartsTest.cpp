// kesinstall's command line, the answers it writes for the setup, and how it
// reads the setup's transcript back into an exit status.
#include <gtest/gtest.h>

#include "KesInstallOptions.h"
#include "KesInstallOutcome.h"
#include "KesInstallScript.h"
#include "KesUiScript.h"

namespace {

// Each case parses on its own; a null error means the line must parse, and otherwise the error
// text must match exactly.
TEST(KesInstallOptions, CommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;  // null when it is a valid command line
    };
    const Case cases[] = {
        {{"setup.exe"}, nullptr},
        {{"--dir", "C:\\Anims", "--reinstall", "--no-finish", "-q", "setup.exe"}, nullptr},
        {{"--disks=/media/floppy", "--log", "run.log", "--machine", "m", "setup.exe"}, nullptr},
        {{"--", "--odd-name.exe"}, nullptr},
        {{}, "no setup program or package given"},
        {{"a.exe", "b.exe"}, "one setup program or package at a time"},
        {{"--dri", "C:\\x", "setup.exe"}, "unknown option '--dri'"},
        {{"--reinstall=yes", "setup.exe"}, "unknown option '--reinstall=yes'"},
        {{"setup.exe", "--dir"}, "--dir needs a value"},
        {{"--log=", "setup.exe"}, "--log needs a value"},
        {{"-x", "setup.exe"}, "unknown option '-x'"},
    };
    for (const Case& c : cases) {
        KesInstallOptions options;
        std::string error;
        const bool valid = KesParseInstallOptions(c.arguments, options, error);
        EXPECT_EQ(valid, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
    }
    // "--" ends the options, so "-x.exe" after it becomes the target instead of the unknown option
    // it is in the cases above.
    KesInstallOptions options;
    std::string error;
    ASSERT_TRUE(KesParseInstallOptions({"--disks=/media/floppy", "--no-finish", "--", "-x.exe"},
                                       options, error));
    EXPECT_EQ(options.disks, "/media/floppy");
    EXPECT_TRUE(options.noFinish);
    EXPECT_FALSE(options.reinstall);
    EXPECT_EQ(options.target, "-x.exe");
    // --version succeeds even though no setup program is named.
    EXPECT_TRUE(KesParseInstallOptions({"--version"}, options, error)) << "needs no target";
}

// With default options the re-install question is answered no and, because finish is false, box
// 1018 is unticked. The Windows-1252 byte E9 in the product name comes out as the UTF-8 pair C3
// A9. No disk lines appear because no disks folder is given.
TEST(KesInstallScript, AnswersFollowTheOptionsAndTheProduct) {
    KesInstallPackage saver;
    saver.productName = "Caf\xE9 Saver";
    saver.diskCount = 3;
    KesInstallOptions options;
    EXPECT_EQ(KesInstallScript(options, saver, "", ""),
              "# Written by kesinstall: the answers of an unattended install.\n"
              "maybe on \"Caf\xC3\xA9 Saver is already installed.  Do you want to re-install?\": "
              "answer no\n"
              "maybe on \"Setup\": answer no\n"
              "next\n"
              "untick 1018\n"
              "finish\n");
    // With finish set and noFinish still false, the box stays ticked.
    options.finish = true;
    EXPECT_EQ(KesInstallScript(options, saver, "", "").find("untick"), std::string::npos)
        << "--finish leaves the box ticked";

    // diskCount 2 yields prompts for disk 2 only, since the loop starts at 2. The animation adds
    // the typed destination and a second "next". reinstall turns the answer to yes, and noFinish
    // unticks the box even though finish is still true from above.
    KesInstallPackage show;
    show.productName = "Show";
    show.animation = true;
    show.diskCount = 2;
    options.reinstall = true;
    options.noFinish = true;
    EXPECT_EQ(KesInstallScript(options, show, "C:\\Anims\\Show", "D:\\"),
              "# Written by kesinstall: the answers of an unattended install.\n"
              "maybe on \"Show is already installed.  Do you want to re-install?\": answer yes\n"
              "maybe on \"Setup\": answer no\n"
              "maybe on \"Please insert disk 2\": type 1010 \"D:\\\"\n"
              "maybe on \"Please insert disk 2\": ok\n"
              "next\n"
              "type 1013 \"C:\\Anims\\Show\"\n"
              "next\n"
              "untick 1018\n"
              "finish\n");
}

// Whatever the product is called, the script is one the setup accepts.
TEST(KesInstallScript, IsAlwaysAValidScript) {
    // A name holding a quote followed by a colon or a line break fails CanAddress, so the
    // re-install line is left out rather than quoted badly. The empty name still gives a valid
    // line. diskCount 1000000 is capped at 999, giving 998 disks of two lines each, 1996 disk
    // actions plus a handful of others, which stays under 2100.
    for (const char* name : {"Plain", "Quote \" in it", "Colon\": in it", "Line\nbreak", ""}) {
        KesInstallPackage package;
        package.productName = name;
        package.animation = true;
        package.diskCount = 1000000;
        KesInstallOptions options;
        options.noFinish = true;
        std::vector<std::string> errors;
        const auto actions =
            KesParseUiScript(KesInstallScript(options, package, "C:\\A", "/media/disks"), errors);
        EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : errors[0]);
        EXPECT_LT(actions.size(), 2100u) << "disks asked for are bounded";
    }
}

// The transcript's last "result:" line, together with the boxes before it, chooses the status:
// installed 0, failed 1, declined 4, a disk not found 5, cancelled otherwise 3. A transcript
// without a result line is 1.
TEST(KesInstallOutcome, TheTranscriptsEndTellsTheExitStatus) {
    struct Case {
        const char* transcript;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"wizard \"Saver\"\n> next\nresult: installed\n", 0, "installed Saver"},
        {"message box \"Setup\" [warning]: \"Cannot extract a.dat. Installation is corrupt.\"\n"
         "  buttons: [OK]\n> answer ok (default)\nresult: failed\n",
         1, "Saver was not installed: Cannot extract a.dat. Installation is corrupt."},
        {"message box \"Setup\" [warning]: \"Unknown Exception!\"\nresult: failed\n", 1,
         "Saver was not installed: Unknown Exception!"},
        {"message box \"Setup\" [question]: \"Saver is already installed.  Do you want to "
         "re-install?\"\n> maybe on \"Saver is ...\": answer no\nresult: declined\n",
         4, "Saver is already installed; nothing was changed (--reinstall installs it again)"},
        {"message box \"Setup\" [question]: \"Could not create uninstall information - you "
         "...\"\n> maybe on \"Setup\": answer no\nresult: declined\n",
         4, "Saver was not installed: the setup could not record it for uninstalling"},
        {"dialog \"Setup\"\n  text 1012 \"Please insert disk 3\"\n  edit 1010 \"C:\\\\\"\n"
         "> cancel (default)\nwizard \"Saver\"\n> finish (default)\nresult: cancelled\n",
         5, "Saver was not installed: disk 3 was not found"},
        // The disk came from --disks; the run was cancelled later, by a signal.
        {"dialog \"Setup\"\n  text 1012 \"Please insert disk 2\"\n> maybe on \"Please insert "
         "disk 2\": ok\nwizard \"Saver\"\n  progress 40%\n> cancel (default)\n"
         "result: cancelled\n",
         3, "the installation of Saver was cancelled"},
        {"wizard \"Saver\"\n> next\n", 1,
         "the setup program ended without telling how (no result in its transcript)"},
    };
    // Each transcript is read for the product "Saver", which is the name every expected message
    // uses.
    for (const Case& c : cases) {
        const KesInstallOutcome outcome = KesReadInstallOutcome(c.transcript, "Saver");
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.transcript;
        EXPECT_EQ(outcome.message, c.message);
    }
}

}  // namespace
