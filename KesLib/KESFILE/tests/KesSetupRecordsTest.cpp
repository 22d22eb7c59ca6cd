// The setup description's records: the bytes the writer lays out, read back
// through a package, and the names manifests and reports give the codes.
#include <gtest/gtest.h>

#include "KesContainerFixture.h"
#include "KesFileException.h"
#include "KesSetupDescription.h"

namespace {

KesSetupDescription Sample() {
    KesSetupDescription description;
    description.info.iDiskCount = 2;
    // The product name ends in byte 0xE9, which is stored as a single byte.
    description.info.strProductName = "Caf\xE9";
    description.info.iReserved1 = -1;
    description.info.iReserved2 = 0x01020304;
    description.info.strReserved = "r";
    description.info.iFileCount = 99;  // the writer counts the records itself
    KesSetupFile main;
    main.strName = "A.scr";
    main.iDestination = KesDestWindows;
    main.iRole = KesRoleMainFile;
    KesSetupFile data;
    data.strName = "b.dat";
    // The second file uses codes 200 and 7, which have no names, to show they are kept as they
    // are.
    data.iDestination = 200;
    data.iRole = 7;
    description.files = {main, data};
    return description;
}

using KesSetupRecords = KesContainerFixture;

TEST_F(KesSetupRecords, TheWriterLaysOutLittleEndianFieldsInStoredOrder) {
    // Texts are a 4-byte little-endian length followed by their bytes, so the empty destination is
    // just four zero bytes. Each file record ends with its destination and role as one byte each.
    const KesBytes expected = {2,    0,    0,    0,                          // disks
                               4,    0,    0,    0,    'C', 'a', 'f', 0xE9,  // product
                               0xFF, 0xFF, 0xFF, 0xFF, 4,   3,   2,   1,     // reserved numbers
                               0,    0,    0,    0,                          // destination: empty
                               1,    0,    0,    0,    'r',                  // reserved text
                               2,    0,    0,    0,                          // file count
                               5,    0,    0,    0,    'A', '.', 's', 'c',  'r', 1,   1,  //
                               5,    0,    0,    0,    'b', '.', 'd', 'a',  't', 200, 7};
    EXPECT_EQ(Sample().Store(), expected);
    // KesPackageEntryKey puts the least significant byte first.
    static_assert(KesPackageEntryKey(0x04030201) == KesEntryKey{1, 2, 3, 4});
}

TEST_F(KesSetupRecords, WhatTheWriterStoresTheReadersReadBack) {
    KesContainerImage image(KesInstallPackageType);
    // The stored bytes become the data item of the description entry.
    image.AddEntry(KesDescriptionEntry).AddData(Sample().Store());
    ASSERT_TRUE(OpenPackage(image.Serialize()));
    KesOpenPackageEntry(*container, KesDescriptionEntry);
    KesSetupInfo info;
    info.Load(*container);
    EXPECT_EQ(info.iDiskCount, 2);
    EXPECT_STREQ(info.strProductName, "Caf\xE9");
    EXPECT_EQ(info.iReserved1, -1);
    EXPECT_EQ(info.iReserved2, 0x01020304);
    EXPECT_STREQ(info.strDestination, "");
    EXPECT_STREQ(info.strReserved, "r");
    // The file count reads back as 2, the number of records, not the 99 set in the sample.
    ASSERT_EQ(info.iFileCount, 2u);
    KesSetupFile file;
    file.Load(*container);
    EXPECT_STREQ(file.strName, "A.scr");
    EXPECT_EQ(file.iDestination, KesDestWindows);
    EXPECT_EQ(file.iRole, KesRoleMainFile);
    file.Load(*container);
    EXPECT_STREQ(file.strName, "b.dat");
    EXPECT_EQ(file.iDestination, 200);
    EXPECT_EQ(file.iRole, 7);
    EXPECT_THROW(file.Load(*container), KesFileException);  // nothing after the last record
}

TEST_F(KesSetupRecords, TheMainFileIsTheLastWithAMainRoleAndChosenMakesAnAnimation) {
    KesSetupDescription description = Sample();
    EXPECT_EQ(description.MainFile(), "A.scr");
    EXPECT_FALSE(description.IsAnimation());
    // With a main-alt role the second file becomes the last with a main role, and a chosen
    // destination makes the description an animation.
    description.files[1].iRole = KesRoleMainFileAlt;
    description.files[1].iDestination = KesDestChosen;
    EXPECT_EQ(description.MainFile(), "b.dat");
    EXPECT_TRUE(description.IsAnimation());
    description.files.clear();
    // With no files there is no main file, and the name is empty.
    EXPECT_EQ(description.MainFile(), "");
}

TEST(KesSetupCodeNames, NamesAndCodesMatchAndOtherValuesAreNumbers) {
    const struct {
        uint32_t code;
        const char* destination;
        const char* role;
    } cases[] = {{0, "chosen", "plain"},
                 {1, "windows", "main"},
                 {2, "system", "main-alt"},
                 {3, "3", "uninstaller"},
                 {255, "255", "255"}};
    for (const auto& c : cases) {
        EXPECT_EQ(KesDestinationName(c.code), c.destination);
        EXPECT_EQ(KesRoleName(c.code), c.role);
        // A number printed for an unnamed code does not map back, so value_or supplies the code
        // and the check still holds.
        EXPECT_EQ(KesDestinationByName(c.destination).value_or(c.code), c.code) << c.destination;
        EXPECT_EQ(KesRoleByName(c.role).value_or(c.code), c.code) << c.role;
    }
    // Names must match exactly: "Windows" is not "windows", and "3" is not a role name.
    EXPECT_FALSE(KesDestinationByName("Windows"));
    EXPECT_FALSE(KesRoleByName("3"));
}

}  // namespace
