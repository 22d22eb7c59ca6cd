/*
 * Reads a PE file's version resource from disk without loading it. It checks the DOS and PE
 * signatures, takes the resource slot of the optional header's data directories and the section
 * table, then walks the type, name and language levels to a data entry. It returns that entry's
 * bytes, cut to the block's own length word. PeFile bounds every read by the file size, and
 * ResourceView maps directory offsets and RVAs to file offsets through the sections. Failures
 * return an empty vector with the last error set.
 */
#include "KesPeResourceReader.h"

#include <cstring>
#include <optional>

#include "KesKernel32.h"

namespace {

// kVersionId is only preferred; PickEntry falls back to the first name entry.
constexpr uint16_t kRtVersion = 16;
constexpr uint16_t kVersionId = 1;
constexpr uint32_t kMaxVersionBlock = 0xFFFF;  // its length field is 16-bit
constexpr uint32_t kMaxSections = 96;
// In a name field it marks a string name; in a target field, a subdirectory.
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(U16(p)) | static_cast<uint32_t>(U16(p + 2)) << 16;
}

// Filled from each 40-byte section header: virtual address at 12, virtual size at 8, raw size at
// 16, raw file offset at 20.
struct Section {
    uint32_t rva;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

class PeFile {
public:
    explicit PeFile(LPCSTR fileName)
        : handle(CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (handle == INVALID_HANDLE_VALUE)
            return;
        LONG high = 0;
        // The size comes from seeking to the end. If that fails it stays 0, so every later read
        // fails.
        const DWORD low = SetFilePointer(handle, 0, &high, FILE_END);
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
            return;
        size = static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low;
    }
    ~PeFile() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    PeFile(const PeFile&) = delete;
    PeFile& operator=(const PeFile&) = delete;

    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

    bool ReadAt(uint64_t offset, uint32_t length, uint8_t* out) {
        // Comparing length with size minus offset keeps the check from overflowing.
        if (offset > size || length > size - offset)
            return false;
        LONG high = static_cast<LONG>(offset >> 32);
        const DWORD low =
            SetFilePointer(handle, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
            return false;
        // ReadFile may return fewer bytes, so the loop continues; a 0-byte read stops it rather
        // than spinning.
        while (length > 0) {
            DWORD got = 0;
            if (!ReadFile(handle, out, length, &got, nullptr) || got == 0)
                return false;
            out += got;
            length -= got;
        }
        return true;
    }

private:
    HANDLE handle;
    uint64_t size = 0;
};

// The resource section's bytes as addressed from the resource directory.
class ResourceView {
public:
    // Holds references, so the file and the section list must outlive the view; in
    // KesReadVersionResource all three live in one scope.
    ResourceView(PeFile& peFile, const std::vector<Section>& sectionTable, uint32_t directoryRva)
        : file(peFile), sections(sectionTable), base(directoryRva) {}

    // The target of the directory entry with this id, or (unless exact) of the
    // first entry of the wanted kind. Named entries come before id entries.
    std::optional<uint32_t> PickEntry(uint32_t directoryOffset, uint16_t id, bool exact,
                                      bool wantSubdirectory) {
        // A directory is a 16-byte header, with the named and id entry counts at 12 and 14,
        // followed by 8-byte entries. 2 named plus 3 id entries give 40 bytes at directoryOffset +
        // 16.
        uint8_t header[16];
        if (!Read(directoryOffset, sizeof header, header))
            return std::nullopt;
        const uint32_t count = static_cast<uint32_t>(U16(header + 12)) + U16(header + 14);
        if (count == 0)
            return std::nullopt;
        std::vector<uint8_t> entries(static_cast<size_t>(count) * 8);
        if (!Read(directoryOffset + 16, static_cast<uint32_t>(entries.size()), entries.data()))
            return std::nullopt;
        std::optional<uint32_t> chosen;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* entry = entries.data() + i * 8;
            const uint32_t name = U32(entry);
            const uint32_t target = U32(entry + 4);
            // Entries of the wrong kind are skipped entirely: neither matched nor kept as the
            // fallback.
            if (((target & kSubdirectoryFlag) != 0) != wantSubdirectory)
                continue;
            const bool matches = !(name & kSubdirectoryFlag) && (name & 0xFFFF) == id;
            if (matches)
                return target & ~kSubdirectoryFlag;
            // A later exact match still wins over this fallback.
            if (!exact && !chosen)
                chosen = target & ~kSubdirectoryFlag;
        }
        return chosen;
    }

    // Reads bytes at an offset from the directory start (which lies inside one section).
    bool Read(uint32_t offset, uint32_t length, uint8_t* out) {
        // Summed in 64 bits so base plus offset cannot wrap.
        const uint64_t rva = static_cast<uint64_t>(base) + offset;
        return rva <= 0xFFFFFFFFu && ReadRva(static_cast<uint32_t>(rva), length, out);
    }

    bool ReadRva(uint32_t rva, uint32_t length, uint8_t* out) {
        // The first section whose raw data holds the RVA is used, and a read running past that
        // data fails rather than continuing into another section.
        for (const auto& s : sections) {
            if (rva < s.rva || rva - s.rva >= s.rawSize)
                continue;
            const uint32_t within = rva - s.rva;
            if (length > s.rawSize - within)
                return false;
            return file.ReadAt(static_cast<uint64_t>(s.rawOffset) + within, length, out);
        }
        return false;
    }

private:
    PeFile& file;
    const std::vector<Section>& sections;
    uint32_t base;
};

std::vector<uint8_t> Fail(DWORD error) {
    SetLastError(error);
    return {};
}

}  // namespace

std::vector<uint8_t> KesReadVersionResource(LPCSTR fileName) {
    PeFile file(fileName);
    if (!file.IsOpen())
        return {};  // CreateFileA set the error

    uint8_t dos[64];
    if (!file.ReadAt(0, sizeof dos, dos) || U16(dos) != 0x5A4D)
        return Fail(ERROR_BAD_EXE_FORMAT);
    // The PE header's file offset sits at 0x3C in the DOS header.
    const uint32_t peOffset = U32(dos + 0x3C);

    uint8_t coff[24];
    // 24 bytes: the 4-byte signature and the 20-byte COFF header, with the section count at 6 and
    // the optional header size at 20.
    if (!file.ReadAt(peOffset, sizeof coff, coff) || U32(coff) != 0x00004550)
        return Fail(ERROR_BAD_EXE_FORMAT);
    const uint32_t sectionCount = U16(coff + 6);
    const uint32_t optionalSize = U16(coff + 20);
    if (sectionCount == 0 || sectionCount > kMaxSections)
        return Fail(ERROR_BAD_EXE_FORMAT);

    std::vector<uint8_t> optional(optionalSize);
    if (optionalSize < 2 || !file.ReadAt(peOffset + 24ull, optionalSize, optional.data()))
        return Fail(ERROR_BAD_EXE_FORMAT);
    uint32_t countAt;
    uint32_t directoriesAt;
    // The magic selects PE32 or PE32+, which place the directory count and the directories at
    // different offsets.
    switch (U16(optional.data())) {
    case 0x010B:
        countAt = 92;
        directoriesAt = 96;
        break;
    case 0x020B:
        countAt = 108;
        directoriesAt = 112;
        break;
    default:
        return Fail(ERROR_BAD_EXE_FORMAT);
    }
    // The resource directory is slot 2 of the 8-byte slots, so three must exist. For PE32 that
    // needs 96 + 24 = 120 bytes, with its RVA at 96 + 16.
    const uint32_t resourceSlotEnd = directoriesAt + 3 * 8;
    if (optionalSize < resourceSlotEnd || U32(optional.data() + countAt) < 3)
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    const uint32_t resourceRva = U32(optional.data() + directoriesAt + 16);
    if (resourceRva == 0)
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);

    std::vector<uint8_t> table(sectionCount * 40);
    if (!file.ReadAt(peOffset + 24ull + optionalSize, static_cast<uint32_t>(table.size()),
                     table.data()))
        return Fail(ERROR_BAD_EXE_FORMAT);
    std::vector<Section> sections;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint8_t* s = table.data() + i * 40;
        sections.push_back({U32(s + 12), U32(s + 8), U32(s + 16), U32(s + 20)});
    }

    ResourceView view(file, sections, resourceRva);
    // The type must be exactly 16; the name prefers id 1, else the first subdirectory; the
    // language prefers id 0, else the first data entry.
    const auto names = view.PickEntry(0, kRtVersion, true, true);
    if (!names)
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    const auto languages = view.PickEntry(*names, kVersionId, false, true);
    if (!languages)
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    const auto leaf = view.PickEntry(*languages, 0, false, false);
    if (!leaf)
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);

    uint8_t dataEntry[16];
    if (!view.Read(*leaf, sizeof dataEntry, dataEntry))
        return Fail(ERROR_BAD_EXE_FORMAT);
    // This RVA is image-relative, so it goes through ReadRva, while directory offsets go through
    // Read from the resource base.
    const uint32_t dataRva = U32(dataEntry);
    const uint32_t dataSize = U32(dataEntry + 4);
    if (dataSize < 6)
        return Fail(ERROR_BAD_EXE_FORMAT);

    // A data size of 0x20000 reads 0xFFFF bytes, and a length word of 0x3A4 then trims the block
    // to 0x3A4.
    std::vector<uint8_t> block(std::min(dataSize, kMaxVersionBlock));
    if (!view.ReadRva(dataRva, static_cast<uint32_t>(block.size()), block.data()))
        return Fail(ERROR_BAD_EXE_FORMAT);
    const uint16_t length = U16(block.data());
    if (length < 6 || length > block.size())
        return Fail(ERROR_BAD_EXE_FORMAT);
    block.resize(length);
    return block;
}
