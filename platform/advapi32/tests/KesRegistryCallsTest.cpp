// The registry calls as callers see them: results, error codes and what is
// left in the out-parameters.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "KesRegistryTestSupport.h"

namespace {

using namespace std::string_literals;

// The key a fresh machine is expected to hold ProgramFilesDir in.
const char kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
// A handle that no call returns, used to check that a failed call still writes its handle result.
const HKEY kSentinelKey = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x5EED));
// Stored in out-parameters beforehand, so a check can tell whether a call wrote them.
constexpr DWORD kSentinel = 0xDEADBEEF;

class RegistryCalls : public KesTestMachine {
protected:
    // A fresh key below HKLM\SOFTWARE\Test, opened with all access.
    void SetUp() override {
        KesTestMachine::SetUp();
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &test.key, nullptr),
                  ERROR_SUCCESS);
    }
    // The handle is nulled after the close so that the fixture's member no longer names a closed
    // handle.
    void TearDown() override {
        RegCloseKey(test.key);
        test.key = nullptr;
        KesTestMachine::TearDown();
    }

    // Sets a value of test from raw bytes. The string's size is the data size, so a terminator
    // counts only when it is part of the string.
    LONG Set(const char* name, DWORD type, const std::string& bytes) {
        return RegSetValueExA(test.key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()));
    }

    ScopedKey test;
};

TEST_F(RegistryCalls, NewMachineHasProgramFilesDirAndUninstallKey) {
    ScopedKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersion, 0, KEY_READ, &key.key),
              ERROR_SUCCESS);
    char buffer[260];
    std::memset(buffer, 'x', sizeof buffer);
    DWORD type = kSentinel;
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExA(key.key, "ProgramFilesDir", nullptr, &type,
                               reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The size includes the terminator: 16 characters plus one gives 17.
    EXPECT_EQ(size, sizeof "C:\\Program Files");
    EXPECT_STREQ(buffer, "C:\\Program Files");

    ScopedKey uninstall;
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall",
                      0, KEY_READ, &uninstall.key),
        ERROR_SUCCESS);
}

TEST_F(RegistryCalls, OpenOfMissingKeyFailsAndClearsTheResult) {
    HKEY key = kSentinelKey;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Absent", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // The failed open writes null over the sentinel.
    EXPECT_EQ(key, nullptr);

    key = kSentinelKey;
    // A made-up handle is refused with ERROR_INVALID_HANDLE, and the result is still cleared.
    EXPECT_EQ(RegOpenKeyExA(kSentinelKey, "SOFTWARE", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(key, nullptr);
    // A call with nowhere to put the result is a parameter error.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryCalls, CreateReportsWhetherTheKeyIsNew) {
    DWORD disposition = kSentinel;
    ScopedKey created;
    // Creating three levels at once also makes the middle ones, which the open of A\B further down
    // confirms.
    ASSERT_EQ(RegCreateKeyExA(test.key, "A\\B\\C", 0, const_cast<char*>(""), 0, KEY_WRITE, nullptr,
                              &created.key, &disposition),
              ERROR_SUCCESS);
    EXPECT_NE(created.key, nullptr);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);

    ScopedKey again;
    disposition = kSentinel;
    // The same path in another case and with a trailing backslash opens the key that already
    // exists.
    ASSERT_EQ(RegCreateKeyExA(test.key, "a\\b\\c\\", 0, nullptr, 0, KEY_WRITE, nullptr, &again.key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_NE(again.key, created.key) << "each open gets its own handle";

    ScopedKey middle;
    EXPECT_EQ(RegOpenKeyExA(test.key, "A\\B", 0, KEY_READ, &middle.key), ERROR_SUCCESS);
}

TEST_F(RegistryCalls, MalformedPathsAreRefused) {
    // 256 characters is one more than the longest name accepted; 255 passes at the end of the
    // test.
    const std::string tooLong(256, 'n');
    for (const char* path : {"\\Leading", "Double\\\\Slash", "\\", tooLong.c_str()}) {
        HKEY key = kSentinelKey;
        DWORD disposition = kSentinel;
        EXPECT_EQ(
            RegCreateKeyExA(test.key, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
            ERROR_BAD_PATHNAME)
            << path;
        // A refused path nulls the key but does not touch the disposition.
        EXPECT_EQ(key, nullptr);
        EXPECT_EQ(disposition, kSentinel);
    }
    HKEY key = kSentinelKey;
    // A null subkey path is a parameter error, not a bad path name.
    EXPECT_EQ(RegCreateKeyExA(test.key, nullptr, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key, nullptr);
    ScopedKey longest;
    EXPECT_EQ(RegCreateKeyExA(test.key, std::string(255, 'n').c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &longest.key, nullptr),
              ERROR_SUCCESS);
}

TEST_F(RegistryCalls, QueryFollowsTheBufferRules) {
    ASSERT_EQ(Set("Name", REG_SZ, "Sample Saver\0"s), ERROR_SUCCESS);

    DWORD type = kSentinel;
    DWORD size = kSentinel;
    // With no buffer, the call reports the type and the size: the 12 characters of "Sample Saver"
    // plus the terminator give 13.
    EXPECT_EQ(RegQueryValueExA(test.key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 13u);

    char small[12];
    std::memset(small, '#', sizeof small);
    size = sizeof small;
    type = kSentinel;
    // The buffer is one byte short, so the call gives ERROR_MORE_DATA, puts the needed size in
    // size, still writes the type and leaves the buffer unwritten.
    EXPECT_EQ(
        RegQueryValueExA(test.key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::string(small, sizeof small), std::string(12, '#')) << "nothing half-written";

    char exact[13];
    size = sizeof exact;
    EXPECT_EQ(
        RegQueryValueExA(test.key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(exact, "Sample Saver");

    // A buffer without a size to go with it is refused.
    EXPECT_EQ(RegQueryValueExA(test.key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(exact),
                               nullptr),
              ERROR_INVALID_PARAMETER);
    DWORD reserved = 0;
    // The reserved argument must be null; a pointer to zero is still refused.
    EXPECT_EQ(RegQueryValueExA(test.key, "Name", &reserved, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryCalls, MissingValueLeavesTheOutParametersAlone) {
    DWORD type = kSentinel;
    DWORD size = kSentinel;
    // A missing value leaves both type and size as they were.
    EXPECT_EQ(RegQueryValueExA(test.key, "Absent", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(type, kSentinel);
    EXPECT_EQ(size, kSentinel);
}

TEST_F(RegistryCalls, ValuesKeepTheirTypeAndBytes) {
    const DWORD count = 0x01020304;
    // The DWORD is stored as its four bytes in memory order, lowest first here: 0x01020304 reads
    // back as 04 03 02 01.
    ASSERT_EQ(RegSetValueExA(test.key, "UninstRefCount", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&count), sizeof count),
              ERROR_SUCCESS);
    ASSERT_EQ(Set("Binary", REG_BINARY, "\0\x01\xFF\0"s), ERROR_SUCCESS);
    // A type outside the known ones is kept as given, together with its bytes.
    ASSERT_EQ(Set("Odd", 0x1234, "xyz"), ERROR_SUCCESS);
    ASSERT_EQ(Set("Empty", REG_BINARY, ""), ERROR_SUCCESS);
    // A null name sets the default value, which is read back by the empty name.
    ASSERT_EQ(Set(nullptr, REG_SZ, "default\0"s), ERROR_SUCCESS);

    const char* path = "SOFTWARE\\Test";
    EXPECT_EQ(ReadMachineValue(path, "UninstRefCount"),
              (StoredValue{REG_DWORD, "\x04\x03\x02\x01"s}));
    EXPECT_EQ(ReadMachineValue(path, "Binary"), (StoredValue{REG_BINARY, "\0\x01\xFF\0"s}));
    EXPECT_EQ(ReadMachineValue(path, "Odd"), (StoredValue{0x1234, "xyz"}));
    EXPECT_EQ(ReadMachineValue(path, "Empty"), (StoredValue{REG_BINARY, ""}));
    EXPECT_EQ(ReadMachineValue(path, ""), (StoredValue{REG_SZ, "default\0"s}));

    // Setting an existing name replaces its type as well as its data, and names match without
    // regard to case.
    ASSERT_EQ(Set("Binary", REG_DWORD, "\x05\0\0\0"s), ERROR_SUCCESS);
    EXPECT_EQ(ReadMachineValue(path, "binary"), (StoredValue{REG_DWORD, "\x05\0\0\0"s}));
}

TEST_F(RegistryCalls, TextWithoutTerminatorIsReadBackTerminated) {
    // REG_SZ data without a terminator is stored with one added, and empty data becomes a lone
    // terminator.
    ASSERT_EQ(Set("Bare", REG_SZ, "abc"), ERROR_SUCCESS);
    ASSERT_EQ(Set("None", REG_SZ, ""), ERROR_SUCCESS);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Test", "Bare"), (StoredValue{REG_SZ, "abc\0"s}));
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Test", "None"), (StoredValue{REG_SZ, "\0"s}));

    char exact[3];
    DWORD size = sizeof exact;
    // "abc" now needs four bytes, so a three-byte buffer is too small and size reports 4.
    EXPECT_EQ(
        RegQueryValueExA(test.key, "Bare", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
        ERROR_MORE_DATA)
        << "no room for the terminator";
    EXPECT_EQ(size, 4u);
}

TEST_F(RegistryCalls, AccessRightsOfTheHandleAreChecked) {
    ScopedKey reader;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, &reader.key),
              ERROR_SUCCESS);
    const BYTE one[] = "1";
    // A KEY_READ handle may not set values, and the failed call leaves no value behind.
    EXPECT_EQ(RegSetValueExA(reader.key, "V", 0, REG_SZ, one, sizeof one), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ReadMachineValue("SOFTWARE\\Test", "V").has_value());

    ScopedKey writer;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_WRITE, &writer.key),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(writer.key, "V", 0, REG_SZ, one, sizeof one), ERROR_SUCCESS);
    DWORD size = 0;
    // KEY_WRITE holds no right to query values.
    EXPECT_EQ(RegQueryValueExA(writer.key, "V", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);

    ScopedKey generic;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, GENERIC_READ, &generic.key),
              ERROR_SUCCESS);
    // GENERIC_READ counts as read rights: the query succeeds and setting is still refused.
    EXPECT_EQ(RegQueryValueExA(generic.key, "V", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(generic.key, "V", 0, REG_SZ, one, sizeof one), ERROR_ACCESS_DENIED);
}

// The setup creates the product key through the UnInstall key that it opened
// for reading only: creating below a handle needs no right on the handle.
TEST_F(RegistryCalls, SetupRegistrationSequence) {
    ScopedKey uninstall;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall",
                      0, KEY_READ, &uninstall.key),
        ERROR_SUCCESS);
    ScopedKey product;
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyExA(uninstall.key, "Sample Saver", 0, const_cast<char*>(""),
                        REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &product.key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const char name[] = "Sample Saver";
    ASSERT_EQ(RegSetValueExA(product.key, "DisplayName", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(name), sizeof name),
              ERROR_SUCCESS);

    // Runs the maker's reference count twice: the first query finds nothing, so the count starts
    // at 1; the second reads 1 and writes 2.
    for (DWORD expected = 1; expected <= 2; ++expected) {
        ScopedKey maker;
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quillmoor", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &maker.key, nullptr),
            ERROR_SUCCESS);
        DWORD count = 0;
        DWORD size = sizeof count;
        // count is also the buffer, so on success it holds the stored number before the increment.
        count = RegQueryValueExA(maker.key, "UninstRefCount", nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(&count), &size) == ERROR_SUCCESS
                    ? count + 1
                    : 1;
        EXPECT_EQ(count, expected);
        ASSERT_EQ(RegSetValueExA(maker.key, "UninstRefCount", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&count), sizeof count),
                  ERROR_SUCCESS);
    }
    // The product key is found under a lower-case spelling, with the DisplayName set through the
    // handle returned by the create.
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\"
                               "sample saver",
                               "DisplayName"),
              (StoredValue{REG_SZ, "Sample Saver\0"s}));
}

TEST_F(RegistryCalls, HandlesAreCheckedOnEveryCall) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // After the first close, a second close and any other call through that handle report an
    // invalid handle.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "X", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(key, "X", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(kSentinelKey), ERROR_INVALID_HANDLE);
    // Closing a predefined root succeeds and changes nothing, as the open that follows shows.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS) << "predefined keys stay usable";
    ScopedKey again;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &again.key),
              ERROR_SUCCESS);
}

TEST_F(RegistryCalls, RootsAreSeparate) {
    // The default value of HKCU, five bytes with the terminator, cannot be seen from HKLM.
    ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Where", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>("user"), 5),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(HKEY_LOCAL_MACHINE, "Where", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Where", nullptr, nullptr, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
}

TEST_F(RegistryCalls, EnumerationListsSubkeysInNameOrderAndValuesInWrittenOrder) {
    for (const char* name : {"beta", "Alpha", "gamma"}) {
        ScopedKey sub;
        ASSERT_EQ(
            RegCreateKeyExA(test.key, name, 0, nullptr, 0, KEY_READ, nullptr, &sub.key, nullptr),
            ERROR_SUCCESS);
    }
    char name[16];
    std::string keys;
    DWORD index = 0;
    DWORD size = sizeof name;
    FILETIME written{};
    // Each round resets size to the buffer's length, since the call replaces it with the name's
    // length without the terminator.
    while (RegEnumKeyExA(test.key, index, name, &size, nullptr, nullptr, nullptr, &written) ==
           ERROR_SUCCESS) {
        EXPECT_EQ(size, std::strlen(name));
        // Each subkey reports a last-write time, and its high half is expected to be nonzero.
        EXPECT_NE(written.dwHighDateTime, 0u);
        keys += std::string(name) + ",";
        size = sizeof name;
        ++index;
    }
    // Names sort without regard to case, so Alpha comes before beta.
    EXPECT_EQ(keys, "Alpha,beta,gamma,");
    size = sizeof name;
    // Index 3 is one past the three subkeys.
    EXPECT_EQ(RegEnumKeyExA(test.key, 3, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    size = 5;  // "Alpha" needs six with its terminator
    EXPECT_EQ(RegEnumKeyExA(test.key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);

    ASSERT_EQ(Set("z", REG_SZ, "1\0"s), ERROR_SUCCESS);
    ASSERT_EQ(Set("a", REG_SZ, "2\0"s), ERROR_SUCCESS);
    ASSERT_EQ(Set("Z", REG_SZ, "3\0"s), ERROR_SUCCESS);  // rewrites "z" in its place
    std::string values;
    // Values are listed in the order first written: "z" keeps its first spelling and holds the
    // data of the later "Z".
    for (index = 0;; ++index) {
        size = sizeof name;
        char data[8];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG result = RegEnumValueA(test.key, index, name, &size, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataSize);
        if (result != ERROR_SUCCESS) {
            EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
            break;
        }
        // size is the name's length without the terminator, and data ends with the terminator
        // stored with it.
        values += std::string(name, size) + "=" + data + ",";
    }
    EXPECT_EQ(values, "z=3,a=2,");
    size = sizeof name;
    // The "3" plus its terminator needs two bytes; a one-byte buffer gives ERROR_MORE_DATA with
    // the needed size in dataSize.
    DWORD dataSize = 1;
    char data[1];
    EXPECT_EQ(RegEnumValueA(test.key, 0, name, &size, nullptr, nullptr,
                            reinterpret_cast<BYTE*>(data), &dataSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 2u);
}

TEST_F(RegistryCalls, EnumerationNeedsItsRights) {
    ScopedKey writer;
    // KEY_SET_VALUE alone allows neither listing subkeys nor listing values.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_SET_VALUE, &writer.key),
              ERROR_SUCCESS);
    char name[16];
    DWORD size = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(writer.key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    size = sizeof name;
    EXPECT_EQ(RegEnumValueA(writer.key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
}

}  // namespace

// Many values set together end as they would one by one: the order of
// their first setting, the first spelling and the last data of a name given
// twice (in one stretch of values or far apart).
TEST_F(RegistryCalls, ManyValuesSetTogetherEndAsSetOneByOne) {
    std::vector<std::string> names;
    std::vector<std::string> data;
    for (int i = 0; i < 40; ++i) {
        names.push_back("Value" + std::to_string(i));
        data.push_back("D" + std::to_string(i) + '\0');
    }
    // Entries 9, 20 and 37 repeat the names of entries 5, 3 and 36, so 37 distinct names remain
    // out of 40.
    names[9] = "value5";
    names[20] = "VALUE3";
    names[37] = "Value36";
    std::vector<KesRegValue> values;
    for (size_t i = 0; i < names.size(); ++i)
        values.push_back({names[i].c_str(), REG_SZ, reinterpret_cast<const BYTE*>(data[i].data()),
                          static_cast<DWORD>(data[i].size())});
    // All values are set in one call on test, then one by one on another key, and the two listings
    // must agree.
    ASSERT_EQ(KesRegSetValuesA(test.key, values.data(), static_cast<DWORD>(values.size())),
              ERROR_SUCCESS);
    ScopedKey oneByOne;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\OneByOne", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &oneByOne.key, nullptr),
              ERROR_SUCCESS);
    for (const KesRegValue& value : values)
        ASSERT_EQ(RegSetValueExA(oneByOne.key, value.name, 0, value.type, value.data, value.size),
                  ERROR_SUCCESS);

    // Lists names and data by index until the first failure; the 32-byte buffers are large enough
    // for every name and datum here.
    const auto listed = [](HKEY key) {
        std::vector<std::pair<std::string, std::string>> all;
        char name[32];
        BYTE bytes[32];
        for (DWORD index = 0;; ++index) {
            DWORD nameSize = sizeof name;
            DWORD size = sizeof bytes;
            if (RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, bytes, &size) !=
                ERROR_SUCCESS)
                return all;
            all.emplace_back(name, std::string(reinterpret_cast<char*>(bytes), size));
        }
    };
    const auto together = listed(test.key);
    EXPECT_EQ(together, listed(oneByOne.key));
    ASSERT_EQ(together.size(), 37u);
    // Value3 keeps its place and its first spelling but holds the data of entry 20; Value5
    // likewise holds D9.
    EXPECT_EQ(together[3], std::make_pair("Value3"s, "D20"s + '\0'));
    EXPECT_EQ(together[5], std::make_pair("Value5"s, "D9"s + '\0'));
    // With three names dropped from forty, Value39 ends at position 36.
    EXPECT_EQ(together[36], std::make_pair("Value39"s, "D39"s + '\0'));
}

// Several values in one change: in order, all of them or none.
TEST_F(RegistryCalls, SetValuesSetsAllInOrderOrNone) {
    // File1 already exists, so it keeps its place ahead of the values this change adds.
    ASSERT_EQ(Set("File1", REG_SZ, "old"s + '\0'), ERROR_SUCCESS);
    const BYTE first[] = "C:\\A.DAT";
    const BYTE second[] = "C:\\B.DAT";
    const DWORD count = 7;
    const KesRegValue values[] = {
        {"File1", REG_SZ, first, sizeof first},
        {"File2", REG_SZ, second, sizeof second},
        {"Count", REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count},
    };
    ASSERT_EQ(KesRegSetValuesA(test.key, values, 3), ERROR_SUCCESS);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Test", "File1"),
              (StoredValue{REG_SZ, "C:\\A.DAT"s + '\0'}));
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Test", "Count"),
              (StoredValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&count), 4)}));
    char name[16];
    DWORD nameSize = sizeof name;
    // Index 1 is File2: File1 stayed first, and the new names follow in the order given.
    ASSERT_EQ(RegEnumValueA(test.key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "File2");

    // A name of 16384 characters is refused, and with it the whole batch, so Fresh, which came
    // first, is not set either.
    const std::string tooLong(16384, 'N');
    const KesRegValue refused[] = {
        {"Fresh", REG_SZ, first, sizeof first},
        {tooLong.c_str(), REG_SZ, first, sizeof first},
    };
    EXPECT_EQ(KesRegSetValuesA(test.key, refused, 2), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ReadMachineValue("SOFTWARE\\Test", "Fresh").has_value());
    // A null data pointer with a nonzero size is refused.
    const KesRegValue noData[] = {{"Fresh", REG_SZ, nullptr, 4}};
    EXPECT_EQ(KesRegSetValuesA(test.key, noData, 1), ERROR_INVALID_PARAMETER);
    // A missing array is accepted only when the count is zero.
    EXPECT_EQ(KesRegSetValuesA(test.key, nullptr, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(KesRegSetValuesA(test.key, nullptr, 0), ERROR_SUCCESS);

    ScopedKey reader;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, &reader.key),
              ERROR_SUCCESS);
    // Setting through a read-only handle is denied.
    EXPECT_EQ(KesRegSetValuesA(reader.key, values, 1), ERROR_ACCESS_DENIED);
    // Once the key is deleted, the handle still open on it reports ERROR_KEY_DELETED.
    ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test"), ERROR_SUCCESS);
    EXPECT_EQ(KesRegSetValuesA(test.key, values, 2), ERROR_KEY_DELETED);
}
