// Deleting values and keys: results, rights, and what handles on a deleted key see.
#include "KesRegistryTestSupport.h"

namespace {

using namespace std::string_literals;

class RegistryDelete : public KesTestMachine {
protected:
    void SetUp() override {
        // The base setup has to run before the two writes below, because they go through the
        // machine that KesTestMachine sets up. A failed ASSERT here stops the test body, so every
        // test can rely on Product holding both DisplayName and File1.
        KesTestMachine::SetUp();
        ASSERT_EQ(WriteMachineText("SOFTWARE\\Test\\Product", "DisplayName", "Product"),
                  ERROR_SUCCESS);
        ASSERT_EQ(WriteMachineText("SOFTWARE\\Test\\Product", "File1", "C:\\A.DAT"), ERROR_SUCCESS);
    }
};

TEST_F(RegistryDelete, ValueGoesOthersStayAndAMissingOneIsReported) {
    ScopedKey key;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Product", 0, KEY_ALL_ACCESS, &key.key),
        ERROR_SUCCESS);
    // This delete uses the lower-case name "file1" to remove File1.
    EXPECT_EQ(RegDeleteValueA(key.key, "file1"), ERROR_SUCCESS) << "names match without case";
    EXPECT_FALSE(ReadMachineValue("SOFTWARE\\Test\\Product", "File1").has_value());
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Test\\Product", "DisplayName"),
              (StoredValue{REG_SZ, "Product\0"s}));
    // A second delete of the same value now fails. This shows the first call removed it rather
    // than only hiding it.
    EXPECT_EQ(RegDeleteValueA(key.key, "File1"), ERROR_FILE_NOT_FOUND);
    // A null name refers to the key's default value. The fixture never writes one, so there is
    // nothing to delete.
    EXPECT_EQ(RegDeleteValueA(key.key, nullptr), ERROR_FILE_NOT_FOUND) << "no default value";
}

TEST_F(RegistryDelete, ValueNeedsTheRightToSetValues) {
    ScopedKey reader;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Product", 0, KEY_READ, &reader.key),
        ERROR_SUCCESS);
    // A handle opened with KEY_READ only is refused. The check below confirms that File1 is left
    // in place, not partly removed.
    EXPECT_EQ(RegDeleteValueA(reader.key, "File1"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ReadMachineValue("SOFTWARE\\Test\\Product", "File1").has_value());
    // A null handle is rejected as invalid before any rights are weighed.
    EXPECT_EQ(RegDeleteValueA(nullptr, "File1"), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryDelete, KeyGoesWithItsValuesAndOpenHandlesSeeItDeleted) {
    // This handle to Product is opened before the delete so that it outlives its key.
    ScopedKey product;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Product", 0, KEY_READ, &product.key),
        ERROR_SUCCESS);
    ScopedKey test;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, &test.key),
              ERROR_SUCCESS);
    // The key is deleted through its parent by an upper-case name. The parent handle was opened
    // with KEY_READ only, and that is enough here.
    EXPECT_EQ(RegDeleteKeyA(test.key, "PRODUCT"), ERROR_SUCCESS);

    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Product", 0, KEY_READ, &again),
              ERROR_FILE_NOT_FOUND);
    DWORD size = 0;
    // The stale handle gets ERROR_KEY_DELETED, not ERROR_FILE_NOT_FOUND. A caller can therefore
    // tell a vanished key from a missing value.
    EXPECT_EQ(RegQueryValueExA(product.key, "DisplayName", nullptr, nullptr, nullptr, &size),
              ERROR_KEY_DELETED);
    // A key made again under the same name starts empty.
    ASSERT_EQ(WriteMachineText("SOFTWARE\\Test\\Product", "Other", "x"), ERROR_SUCCESS);
    EXPECT_FALSE(ReadMachineValue("SOFTWARE\\Test\\Product", "File1").has_value());
    EXPECT_EQ(RegDeleteKeyA(test.key, "Product"), ERROR_SUCCESS);
    // Repeating the delete reports ERROR_FILE_NOT_FOUND, so deleting twice is an error rather than
    // a no-op.
    EXPECT_EQ(RegDeleteKeyA(test.key, "Product"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryDelete, KeyWithSubkeysRootsAndBadArgumentsAreRefused) {
    // SOFTWARE\Test still has the subkey Product, so the delete is refused rather than done
    // recursively. The next line confirms that nothing beneath it was lost.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ReadMachineValue("SOFTWARE\\Test\\Product", "File1").has_value());
    // An empty subkey name would name the root itself, and that is refused.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
    // The doubled backslash leaves an empty name between separators, so the path is rejected as
    // malformed, not as absent.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\\\Test"), ERROR_BAD_PATHNAME);
    // An absent middle key, such as Absent here, gives not found.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Absent\\Key"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(nullptr, "SOFTWARE\\Test\\Product"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Product"), ERROR_SUCCESS)
        << "a path of several names reaches the key";
}

}  // namespace
