/*
 * Exercises the ANSI version calls against executables written by the kespe tool for both machine
 * kinds. The tests cover reading the fixed file information and a string value, finding binary
 * values, refusing missing ones and short buffers, and reporting why versionless files fail.
 * ReadVersion follows the size, fetch, then query order the calls need. The last test patches the
 * named fields of a good i386 image, cuts it short and overwrites single bytes, all relying on the
 * fixed offsets below.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KesKernel32.h"
#include "KesTestMachine.h"
#include "KesVersion.h"

namespace fs = std::filesystem;

namespace {

// Offsets in the i386 image that kespe writes (see tools/kespe).
constexpr size_t kPeOffsetField = 0x3C;
constexpr size_t kSectionCount = 0x86;
constexpr size_t kRsrcRawSize = 0x1B0;
constexpr size_t kRsrcRawPointer = 0x1B4;
constexpr size_t kRootIdCount = 0x40E;
constexpr size_t kDataRva = 0x448;
constexpr size_t kDataSize = 0x44C;
constexpr size_t kBlockLength = 0x458;

// Runs kespe through the shell with the output path in single quotes; a nonzero exit fails the
// test, but the file is still read back and returned.
std::string MakeExecutable(const fs::path& out, const char* version, const char* machine) {
    const char* build = std::getenv("KES_BUILD_DIR");
    const std::string kespe = std::string(build ? build : ".") + "/tools/kespe/kespe";
    const std::string command =
        kespe + " --version " + version + " --machine " + machine + " '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return KesReadHostFile(out);
}

struct Version {
    DWORD ms = 0;
    DWORD ls = 0;
};

// The file version read the way the setup reads it; false when any step fails.
bool ReadVersion(const char* path, Version& version, std::string* fileVersionText = nullptr) {
    // Starts at 1 so the check below proves that the size call clears it.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return false;
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data()))
        return false;
    void* value = nullptr;
    UINT length = 0;
    // The root value must hold a whole VS_FIXEDFILEINFO before it is copied out; memcpy avoids
    // relying on the block's alignment.
    if (!VerQueryValueA(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return false;
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    if (fixed.dwSignature != 0xFEEF04BDu)
        return false;
    version = {fixed.dwFileVersionMS, fixed.dwFileVersionLS};
    // The lowercase key relies on case-blind matching; the value is the NUL-terminated ANSI copy.
    if (fileVersionText &&
        VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length))
        *fileVersionText = static_cast<const char*>(value);
    return true;
}

}  // namespace

class FileVersionInfoTest : public KesTestMachine {};

TEST_F(FileVersionInfoTest, ReadsTheVersionOfBothImageKinds) {
    for (const char* machine : {"i386", "amd64"}) {
        SCOPED_TRACE(machine);
        // Written as UNINST.EXE but read as uninst.exe, so the file lookup must ignore case.
        MakeExecutable(Host("C:\\WINDOWS") / "UNINST.EXE", "1.0.0.5", machine);
        Version version;
        std::string text;
        ASSERT_TRUE(ReadVersion("C:\\WINDOWS\\uninst.exe", version, &text));
        EXPECT_EQ(version.ms, 0x00010000u);
        EXPECT_EQ(version.ls, 0x00000005u);
        EXPECT_EQ(text, "1.0.0.5");
    }
}

TEST_F(FileVersionInfoTest, FindsBinaryValuesAndRefusesMissingOnes) {
    MakeExecutable(Host("C:\\") / "a.exe", "2.3.4.5", "amd64");
    // A null handle pointer must be accepted.
    const DWORD size = GetFileVersionInfoSizeA("C:\\a.exe", nullptr);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoA("C:\\a.exe", 0, size, block.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    const auto* words = static_cast<const uint8_t*>(value);
    // Two little-endian 16-bit words, the same pair that the 040904B0 string table key spells.
    EXPECT_EQ(words[0] | words[1] << 8, 0x0409);
    EXPECT_EQ(words[2] | words[3] << 8, 0x04B0);

    EXPECT_FALSE(
        VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\Missing", &value, &length));
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\NoSuchBlock", &value, &length));
    // A buffer one byte short of the reported size must fail with ERROR_INSUFFICIENT_BUFFER.
    EXPECT_FALSE(GetFileVersionInfoA("C:\\a.exe", 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(FileVersionInfoTest, FilesWithoutAVersionFailWithTheirReason) {
    KesWriteHostFile(Host("C:\\") / "text.exe", "just some text, not a program at all");
    EXPECT_EQ(GetFileVersionInfoSizeA("C:\\text.exe", nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

    EXPECT_EQ(GetFileVersionInfoSizeA("C:\\missing.exe", nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    std::string image = MakeExecutable(Host("C:\\") / "plain.exe", "1.0.0.0", "i386");
    image[kRootIdCount] = 0;  // an empty resource directory
    KesWriteHostFile(Host("C:\\") / "plain.exe", image);
    EXPECT_EQ(GetFileVersionInfoSizeA("C:\\plain.exe", nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

// Damaged images must fail or yield a version, never read outside what they hold.
TEST_F(FileVersionInfoTest, DamagedImagesFailCleanly) {
    const std::string good = MakeExecutable(Host("C:\\") / "good.exe", "1.0.0.5", "i386");
    // Both bytes of the block length field must lie inside the image, since blockEnd reads them.
    ASSERT_GT(good.size(), kBlockLength + 2);
    // Copies the good image and writes the bytes at the given offset, least significant first for
    // multibyte fields.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::string image = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            image[at + i] = static_cast<char>(bytes[i]);
        return image;
    };
    struct Case {
        const char* what;
        std::string image;
    };
    const std::vector<Case> cases = {
        {"header offset past the end", patched(kPeOffsetField, {0xF0, 0xFF, 0xFF, 0x7F})},
        {"header offset at the last bytes", patched(kPeOffsetField, {0xFE, 0x07, 0, 0})},
        {"huge section count", patched(kSectionCount, {0xFF, 0xFF})},
        {"resource data beyond the file", patched(kRsrcRawPointer, {0, 0, 0, 0x7F})},
        {"resource section cut short", patched(kRsrcRawSize, {0x10, 0, 0, 0})},
        {"huge directory entry count", patched(kRootIdCount, {0xFF, 0xFF})},
        {"data outside every section", patched(kDataRva, {0, 0, 0, 0x40})},
        {"data size beyond the section", patched(kDataSize, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"block length beyond the data", patched(kBlockLength, {0xFF, 0xFF})},
        {"block length below a header", patched(kBlockLength, {2, 0})},
    };
    // Each damaged image must make some step of ReadVersion fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KesWriteHostFile(Host("C:\\") / "bad.exe", c.image);
        Version version;
        EXPECT_FALSE(ReadVersion("C:\\bad.exe", version));
    }
    // Every prefix of a good image, and every single byte of its headers and
    // resources set to 0xFF: any result is fine as long as nothing goes astray.
    const size_t blockEnd = kBlockLength + (static_cast<uint8_t>(good[kBlockLength]) |
                                            static_cast<uint8_t>(good[kBlockLength + 1]) << 8);
    // Prefixes in steps of 7: none holds the whole block, so each must fail.
    for (size_t length = 0; length < blockEnd; length += 7) {
        KesWriteHostFile(Host("C:\\") / "cut.exe", good.substr(0, length));
        Version version;
        EXPECT_FALSE(ReadVersion("C:\\cut.exe", version)) << length;
    }
    for (size_t at = 0; at < blockEnd; ++at) {
        if (at >= kRsrcRawPointer + 4 && at < kRootIdCount - 14)
            continue;  // padding and code
        std::string image = good;
        image[at] = '\xFF';
        KesWriteHostFile(Host("C:\\") / "flip.exe", image);
        Version version;
        // The result is ignored; any outcome passes as long as the call returns.
        ReadVersion("C:\\flip.exe", version);
    }
}
