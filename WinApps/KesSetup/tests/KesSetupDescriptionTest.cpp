// Reading the setup description (entry 1) into the setup object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KesCompiledFile.h"
#include "KesContainerImage.h"
#include "KesEmbeddedFile.h"
#include "KesPackageFormat.h"
#include "KesSetup.h"
#include "KesTestMachine.h"
#include "KesTestPackage.h"

namespace {

// Each test writes a package to the host file C:\setup.exe and opens it as Run does, then calls
// ReadSetupInfo directly.
class KesSetupDescriptionTest : public KesTestMachine {
protected:
    // Reads description bytes as a package's entry 1 into setup.
    bool Read(const KesBytes& description) {
        KesWriteHostFile(Host("C:\\setup.exe"), KesPackageBytes(description, {}));
        return ReadPackage();
    }

    bool ReadPackage() {
        KesEmbeddedFile file(KesString("C:\\setup.exe"));
        // EXPECT_TRUE is used because ASSERT_* cannot return from a function that returns bool.
        EXPECT_TRUE(file.Open(KesOpenRead));
        KesCompiledFile container(&file, 0, false, KesInstallPackageType);
        EXPECT_TRUE(container.Open(false, false));
        // pPackage is set only for the call and cleared before the container leaves scope, as
        // KesBorrowedPackage does in Run.
        setup.pPackage = &container;
        const bool read = setup.ReadSetupInfo();
        setup.pPackage = nullptr;
        return read;
    }

    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (const KesSetupFile* file : setup.files)
            names.emplace_back(file->strName);
        return names;
    }

    KesSetup setup{GetModuleHandleA(nullptr)};
};

using Names = std::vector<std::string>;

}  // namespace

// Without files there is no main file, so strMainFile stays empty and bAnimation false: the
// screensaver case.
TEST_F(KesSetupDescriptionTest, HeaderFieldsAndNoFilesMakeAScreensaver) {
    KesTestDescription description;
    description.diskCount = 3;
    description.productName = "Sample Saver";
    description.destination = "D:\\Shows";
    ASSERT_TRUE(Read(KesDescriptionBytes(description)));
    EXPECT_EQ(3, setup.info.iDiskCount);
    EXPECT_STREQ("Sample Saver", setup.info.strProductName);
    EXPECT_STREQ("D:\\Shows", setup.info.strDestination);
    EXPECT_EQ(0u, setup.info.iFileCount);
    EXPECT_EQ(0, setup.files.GetCount());
    EXPECT_FALSE(setup.bAnimation);
    EXPECT_STREQ("", setup.strMainFile);
}

// first.scr and third.scr have the same fields, and the later one, third.scr, becomes the main
// file. The list holds the records reversed, so its head is notes.txt, with role 7.
TEST_F(KesSetupDescriptionTest, RecordsRunFromLastToFirstAndTheLastMainFileCounts) {
    KesTestDescription description;
    description.files = {
        {"first.scr", 1, 1}, {"second.dll", 2, 2}, {"third.scr", 1, 1}, {"notes.txt", 1, 7}};
    // Bytes after the last record are not read.
    KesBytes bytes = KesDescriptionBytes(description);
    // Trailing bytes after the declared records are ignored, so the read still counts as whole.
    bytes.insert(bytes.end(), {0xde, 0xad, 0xbe, 0xef, 0x01});
    ASSERT_TRUE(Read(bytes));
    EXPECT_EQ((Names{"notes.txt", "third.scr", "second.dll", "first.scr"}), FileNames());
    EXPECT_STREQ("third.scr", setup.strMainFile);
    EXPECT_FALSE(setup.bAnimation);
    EXPECT_EQ(7, (*setup.files.begin())->iRole);
    // The tail is first.scr; its pPrev is second.dll, whose destination field is 2.
    EXPECT_EQ(2, setup.files.GetTail()->pPrev->pItem->iDestination);
}

// Sample.exe, with destination 1 and role 2, makes the package an animation and is its main file.
TEST_F(KesSetupDescriptionTest, OneFileForTheChosenDirectoryMakesAnAnimation) {
    KesTestDescription description;
    description.files = {{"Sample.exe", 1, 2}, {"frames.dat", 0, 0}};
    ASSERT_TRUE(Read(KesDescriptionBytes(description)));
    EXPECT_TRUE(setup.bAnimation);
    EXPECT_STREQ("Sample.exe", setup.strMainFile);
}

// Every prefix shorter than the whole, the empty one included, must fail; files is cleared each
// time because ReadSetupInfo keeps what it read even on failure.
TEST_F(KesSetupDescriptionTest, EveryCutShortDescriptionIsRefused) {
    KesTestDescription description;
    description.destination = "C:\\Shows";
    description.files = {{"saver.scr", 1, 1}, {"uninst.exe", 1, 3}};
    const KesBytes whole = KesDescriptionBytes(description);
    for (size_t length = 0; length < whole.size(); ++length) {
        setup.files.Clear();
        EXPECT_FALSE(Read(KesBytes(whole.begin(), whole.begin() + length))) << "cut at " << length;
    }
}

TEST_F(KesSetupDescriptionTest, AFileCountBeyondTheRecordsIsRefusedAndKeepsWhatWasRead) {
    KesTestDescription description;
    description.files = {{"a.scr", 1, 1}, {"b.scr", 1, 0}};
    KesBytes bytes = KesDescriptionBytes(description);
    // The count sits just before the first record.
    const size_t countAt = bytes.size() - (4 + 5 + 2) - (4 + 5 + 2) - 4;
    // A count of 0xFFFFFFFF promises records past the end; the two real records still reach
    // setup.files, in reverse order.
    KesPutLe32(&bytes[countAt], 0xFFFFFFFF);
    EXPECT_FALSE(Read(bytes));
    EXPECT_EQ((Names{"b.scr", "a.scr"}), FileNames());
}

// Entry 2 exists but entry 1 does not, and ReadPackage expects the container to open, so the
// refusal comes from the missing description.
TEST_F(KesSetupDescriptionTest, APackageWithoutEntryOneIsRefused) {
    KesContainerImage container(KesInstallPackageType);
    container.AddEntry(2).AddData({1, 2, 3});
    KesBytes bytes = container.Serialize();
    // KesAppendTrailer receives the container's size before the trailer is added.
    KesAppendTrailer(bytes, static_cast<uint32_t>(bytes.size()));
    KesWriteHostFile(Host("C:\\setup.exe"), std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(ReadPackage());
}
