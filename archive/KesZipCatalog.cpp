#include "KesZipCatalog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KesZipEntryPath.h"
#include "KesZipFileStream.h"

namespace {

constexpr size_t kTextBuffer = 0x10000;  // names and comments have 16-bit lengths
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kZip64Marker = 0xFFFFFFFFu;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16;
}
uint64_t U64(const uint8_t* p) {
    return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32;
}

char* CopyText(const char* text, std::vector<std::unique_ptr<char[]>>& texts) {
    const size_t length = std::strlen(text);
    auto copy = std::make_unique_for_overwrite<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    texts.push_back(std::move(copy));
    return texts.back().get();
}

// The local header offset: from the central header, or from its zip64 extra
// field when the header holds the 0xFFFFFFFF marker there.
bool LocalHeaderOffset(KesZipFileStream& stream, const unz64_file_pos& place, const uint8_t* extra,
                       size_t extraLength, int64_t& offset) {
    uint8_t header[kCentralHeaderSize];
    if (!stream.ReadAt(place.pos_in_zip_directory, header, sizeof header) ||
        U32(header) != kCentralSignature)
        return false;
    const uint32_t stored = U32(header + 42);
    if (stored != kZip64Marker) {
        offset = stored;
        return true;
    }
    // The zip64 field lists only the values whose header field holds the marker.
    const size_t skip =
        (U32(header + 24) == kZip64Marker ? 8 : 0) + (U32(header + 20) == kZip64Marker ? 8 : 0);
    for (size_t at = 0; at + 4 <= extraLength;) {
        const uint16_t id = U16(extra + at);
        const size_t length = U16(extra + at + 2);
        if (length > extraLength - at - 4)
            return false;
        if (id == kZip64ExtraId) {
            if (skip + 8 > length)
                return false;
            const uint64_t value = U64(extra + at + 4 + skip);
            if (value > INT64_MAX)
                return false;
            offset = static_cast<int64_t>(value);
            return true;
        }
        at += 4 + length;
    }
    return false;
}

void SetDateAndTime(uint32_t dosDate, KesZipEntry& entry) {
    const uint32_t date = dosDate >> 16;
    const uint32_t time = dosDate & 0xFFFF;
    entry.year = static_cast<int16_t>((date >> 9) + 1980);
    entry.month = static_cast<int16_t>((date >> 5) & 0x0F);
    entry.day = static_cast<int16_t>(date & 0x1F);
    entry.hour = static_cast<int16_t>(time >> 11);
    entry.minute = static_cast<int16_t>((time >> 5) & 0x3F);
    entry.second = static_cast<int16_t>((time & 0x1F) * 2);
}

int8_t Flag(uint32_t attributes, uint32_t bit) {
    return (attributes & bit) ? -1 : 0;
}

// Where an entry's local header begins and its data ends.
struct LocalRange {
    uint64_t begin;
    uint64_t end;
};

// The range from the local header, or, when that cannot be read, from what
// the directory says of it (a lower bound: the local extra field is not known).
LocalRange RangeOf(KesZipFileStream& stream, const KesZipEntry& entry, uint64_t nameLength) {
    uint8_t header[kLocalHeaderSize];
    uint64_t variable = nameLength;
    if (stream.ReadAt(static_cast<uint64_t>(entry.position), header, sizeof header) &&
        U32(header) == kLocalSignature)
        variable = uint64_t{U16(header + 26)} + U16(header + 28);
    const auto begin = static_cast<uint64_t>(entry.position);
    return {begin,
            begin + kLocalHeaderSize + variable + static_cast<uint64_t>(entry.compressedSize)};
}

// Two directory records whose entries share bytes would let a small archive
// write without end (one local entry listed a thousand times), or read one
// entry's header as another's data.
bool Overlap(std::vector<LocalRange>& ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const LocalRange& a, const LocalRange& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].begin < ranges[i - 1].end)
            return true;
    return false;
}

}  // namespace

std::shared_ptr<const KesZipCatalog> KesZipCatalog::Read(unzFile zip, KesZipFileStream& stream,
                                                         const KesZipIdentity& identity) {
    std::shared_ptr<KesZipCatalog> catalog(new KesZipCatalog);
    catalog->identity = identity;
    auto name = std::make_unique_for_overwrite<char[]>(kTextBuffer);
    auto comment = std::make_unique_for_overwrite<char[]>(kTextBuffer);
    auto extra = std::make_unique_for_overwrite<uint8_t[]>(kTextBuffer);

    std::vector<LocalRange> ranges;
    if (identity.entryCount > 0) {
        int rc = unzGoToFirstFile(zip);
        for (; rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
            unz_file_info64 info{};
            unz64_file_pos place{};
            if (unzGetCurrentFileInfo64(zip, &info, name.get(), kTextBuffer, extra.get(),
                                        kTextBuffer, comment.get(), kTextBuffer) != UNZ_OK ||
                unzGetFilePos64(zip, &place) != UNZ_OK)
                return nullptr;
            KesZipEntry entry{};
            if (!LocalHeaderOffset(stream, place, extra.get(),
                                   std::min<uLong>(info.size_file_extra, kTextBuffer),
                                   entry.position) ||
                info.compressed_size > INT64_MAX || info.uncompressed_size > INT64_MAX)
                return nullptr;
            entry.name = CopyText(name.get(), catalog->texts);
            entry.comment = info.size_file_comment ? CopyText(comment.get(), catalog->texts) : "";
            entry.compressedSize = static_cast<int64_t>(info.compressed_size);
            entry.size = static_cast<int64_t>(info.uncompressed_size);
            entry.checksum = static_cast<uint32_t>(~info.crc);
            const auto flags = static_cast<uint16_t>(info.flag);
            entry.encrypted = (flags & 1) ? -1 : 0;
            SetDateAndTime(static_cast<uint32_t>(info.dosDate), entry);
            const auto attributes = static_cast<uint32_t>(info.external_fa);
            entry.readOnly = Flag(attributes, 0x01);
            entry.hidden = Flag(attributes, 0x02);
            entry.system = Flag(attributes, 0x04);
            entry.directory = Flag(attributes, 0x10);
            entry.archive = Flag(attributes, 0x20);
            entry.level = info.compression_method == Z_DEFLATED
                              ? static_cast<uint8_t>(1 + ((flags >> 1) & 3))
                              : 0;

            const auto position = static_cast<int32_t>(catalog->entries.size());
            // Found by its Windows-1252 name; a UTF-8 name without one is
            // found by no name.
            std::string ansiName;
            if (KesZipAnsiName(entry.name, flags, ansiName)) {
                const char* key = ansiName == entry.name
                                      ? entry.name
                                      : CopyText(ansiName.c_str(), catalog->texts);
                catalog->index.try_emplace(std::string_view(key), position);
            }
            ranges.push_back(RangeOf(stream, entry, info.size_filename));
            catalog->entries.push_back(entry);
            catalog->places.push_back({place, static_cast<uint32_t>(info.crc), flags,
                                       static_cast<uint16_t>(info.compression_method)});
            catalog->listedMarks.push_back(entry.encrypted ? 0 : 1);
        }
        if (rc != UNZ_END_OF_LIST_OF_FILE || Overlap(ranges))
            return nullptr;
    }

    if (identity.commentLength > 0) {
        const int got = unzGetGlobalComment(zip, comment.get(), kTextBuffer);
        if (got < 0)
            return nullptr;
        comment[std::min<size_t>(static_cast<size_t>(got), kTextBuffer - 1)] = '\0';
    } else {
        comment[0] = '\0';
    }
    catalog->AddTerminator(comment.get());
    return catalog;
}

std::shared_ptr<const KesZipCatalog> KesZipCatalog::Empty(const std::string& path,
                                                          const char* comment) {
    std::shared_ptr<KesZipCatalog> catalog(new KesZipCatalog);
    catalog->identity.path = path;
    catalog->AddTerminator(comment);
    return catalog;
}

void KesZipCatalog::AddTerminator(const char* comment) {
    KesZipEntry terminator{};
    terminator.name = CopyText(identity.path.c_str(), texts);
    terminator.comment = *comment ? CopyText(comment, texts) : "";
    terminator.size = -1;
    entries.push_back(terminator);
}

int32_t KesZipCatalog::Find(std::string_view name) const {
    const auto found = index.find(name);
    return found == index.end() ? -1 : found->second;
}

size_t KesZipCatalog::FoldedHash::operator()(std::string_view text) const {
    uint64_t hash = 14695981039346656037ull;
    for (char c : text)
        hash = (hash ^ static_cast<uint8_t>(KesZipFoldAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(hash);
}

bool KesZipCatalog::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (KesZipFoldAscii(a[i]) != KesZipFoldAscii(b[i]))
            return false;
    return true;
}
