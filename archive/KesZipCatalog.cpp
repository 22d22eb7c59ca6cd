/*
 * Builds an in-memory catalog of a ZIP archive's central directory. Read walks the records one
 * after another from the directory offset, decodes each into a KesZipEntry whose texts are copied
 * into storage the catalog owns, and indexes it under its Windows-1252 name. It then rejects the
 * archive when any two entries' local byte ranges overlap, fetches the archive comment through
 * minizip, and appends a terminator entry with the archive path, the comment and size -1. Empty
 * makes a catalog that holds only that terminator.
 */
#include "KesZipCatalog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "KesZipEntryPath.h"
#include "KesZipFileStream.h"

namespace {

// Name and comment buffers get one extra byte for their NUL, so a 65535-byte text still fits.
constexpr size_t kTextBuffer = 0x10000;  // names and comments have 16-bit lengths
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kZip64Marker = 0xFFFFFFFFu;

// Little-endian readers, as ZIP stores every field.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16;
}
uint64_t U64(const uint8_t* p) {
    return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32;
}

// Each copy is its own heap block, and those blocks do not move when texts grows, so the returned
// pointer stays valid for as long as the catalog lives.
char* CopyText(const char* text, std::vector<std::unique_ptr<char[]>>& texts) {
    const size_t length = std::strlen(text);
    auto copy = std::make_unique_for_overwrite<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    texts.push_back(std::move(copy));
    return texts.back().get();
}

// One central directory record as the catalog needs it.
struct CentralRecord {
    // Kept so that KesZipMeantName can scan the extra field, which was read into a buffer shared
    // across records.
    uint16_t extraLength;
    uint16_t flags;
    uint16_t method;
    uint32_t dosDate;
    uint32_t crc;
    uint64_t compressedSize;
    uint64_t size;
    uint32_t externalAttributes;
    uint64_t localOffset;
    uint16_t nameLength;
    uint64_t length;  // of the whole record
};

// The sizes and the local header offset, from the record or, where it holds
// the 0xFFFFFFFF marker, from its zip64 extra field (which lists only those
// values, in that order).
bool ReadZip64(const uint8_t* header, const uint8_t* extra, size_t extraLength,
               CentralRecord& record) {
    // Offsets 24, 20 and 42 are the uncompressed size, compressed size and local offset. For
    // example, when only the offset holds the marker, the zip64 field's first 8 bytes are the
    // offset.
    const bool wantSize = U32(header + 24) == kZip64Marker;
    const bool wantCompressed = U32(header + 20) == kZip64Marker;
    const bool wantOffset = U32(header + 42) == kZip64Marker;
    if (!wantSize && !wantCompressed && !wantOffset)
        return true;
    for (size_t at = 0; at + 4 <= extraLength;) {
        const uint16_t id = U16(extra + at);
        const size_t length = U16(extra + at + 2);
        // The loop's at + 4 <= extraLength keeps this subtraction from wrapping. A block that runs
        // past the extra field rejects the record.
        if (length > extraLength - at - 4)
            return false;
        if (id == kZip64ExtraId) {
            const uint8_t* field = extra + at + 4;
            const uint8_t* end = field + length;
            for (auto [wanted, value] : {std::pair{wantSize, &record.size},
                                         std::pair{wantCompressed, &record.compressedSize},
                                         std::pair{wantOffset, &record.localOffset}}) {
                if (!wanted)
                    continue;
                if (end - field < 8)
                    return false;
                *value = U64(field);
                field += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    // A marker with no zip64 block to resolve it rejects the record.
    return false;
}

// The record at offset, its name into name (NUL-terminated), its comment into
// comment; false when it is not a whole record.
bool ReadRecord(KesZipFileStream& stream, uint64_t offset, CentralRecord& record, char* name,
                uint8_t* extra, char* comment) {
    // Reads the fixed 46 bytes, then the name, extra field and comment that follow them in that
    // order. name and comment need room for length + 1 bytes.
    uint8_t header[kCentralHeaderSize];
    if (!stream.ReadAt(offset, header, sizeof header) || U32(header) != kCentralSignature)
        return false;
    record.flags = U16(header + 8);
    record.method = U16(header + 10);
    record.dosDate = U32(header + 12);
    record.crc = U32(header + 16);
    record.compressedSize = U32(header + 20);
    record.size = U32(header + 24);
    record.nameLength = U16(header + 28);
    const uint16_t extraLength = record.extraLength = U16(header + 30);
    const uint16_t commentLength = U16(header + 32);
    record.externalAttributes = U32(header + 38);
    record.localOffset = U32(header + 42);
    // Summed in 64 bits. The largest record is 46 + 3 × 65535 bytes, and the caller adds this
    // length to reach the next record.
    record.length = uint64_t{kCentralHeaderSize} + record.nameLength + extraLength + commentLength;
    uint64_t at = offset + kCentralHeaderSize;
    if (!stream.ReadAt(at, name, record.nameLength) ||
        !stream.ReadAt(at += record.nameLength, extra, extraLength) ||
        !stream.ReadAt(at += extraLength, comment, commentLength))
        return false;
    name[record.nameLength] = '\0';
    comment[commentLength] = '\0';
    // The limits match the signed 64-bit fields of KesZipEntry that these values are cast into.
    return ReadZip64(header, extra, extraLength, record) && record.compressedSize <= INT64_MAX &&
           record.size <= INT64_MAX && record.localOffset <= INT64_MAX;
}

// DOS format: the high half is the date (year since 1980 in bits 9–15, month in 5–8, day in 0–4),
// and the low half is the time. For example, time 0x6C2E gives hour 13, minute 33, second 14 × 2 =
// 28.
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

// Set flags become -1 and clear ones 0, the same convention used for encrypted.
int8_t Flag(uint32_t attributes, uint32_t bit) {
    return (attributes & bit) ? -1 : 0;
}

// Where an entry's local header begins and its data ends.
struct LocalRange {
    uint64_t begin;
    uint64_t end;
};

// The ranges of the entries, from their local headers or, for a header that
// cannot be read, from what the directory says of it (a lower bound: the
// local extra field is not known). Headers are read in the order they lie
// in, as many with one host read as fit in a window.
std::vector<LocalRange> RangesOf(KesZipFileStream& stream, const std::vector<KesZipEntry>& entries,
                                 const std::vector<uint64_t>& nameLengths) {
    // Entries are visited in local-offset order. When a header lies outside the current window, a
    // fresh read starts at it and stretches to every later header that ends within 256 KiB of it,
    // so neighbouring headers cost one read. For example, a header at 1000 with an 8-byte local
    // name, no extra field and 500 compressed bytes gives the range [1000, 1538).
    constexpr uint64_t kWindow = 256 * 1024;
    std::vector<size_t> order(nameLengths.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return entries[a].position < entries[b].position; });
    std::vector<LocalRange> ranges;
    ranges.reserve(order.size());
    std::unique_ptr<uint8_t[]> window;
    uint64_t windowStart = 0;
    uint64_t windowLength = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const KesZipEntry& entry = entries[order[k]];
        const auto begin = static_cast<uint64_t>(entry.position);
        // Starts from the central name length, a lower bound that the local name and extra lengths
        // replace when the header reads correctly.
        uint64_t variable = nameLengths[order[k]];
        if (begin < windowStart || begin + kLocalHeaderSize > windowStart + windowLength) {
            // Up to the headers that follow, as far as the window reaches.
            uint64_t end = begin + kLocalHeaderSize;
            for (size_t next = k + 1; next < order.size(); ++next) {
                const uint64_t nextEnd =
                    static_cast<uint64_t>(entries[order[next]].position) + kLocalHeaderSize;
                // The order is sorted by position, so nextEnd is never below begin and the
                // difference cannot wrap.
                if (nextEnd - begin > kWindow)
                    break;
                end = nextEnd;
            }
            // Clipped to the stream. A failed read, or an end not past begin, leaves an empty
            // window, so the entry falls back to the lower bound.
            end = std::min(end, stream.Size());
            if (!window)
                window = std::make_unique_for_overwrite<uint8_t[]>(kWindow);
            windowStart = begin;
            windowLength = end > begin && stream.ReadDirect(begin, window.get(),
                                                            static_cast<uint32_t>(end - begin))
                               ? end - begin
                               : 0;
        }
        // Tested again because a clipped window may be shorter than a whole header.
        if (begin >= windowStart && begin + kLocalHeaderSize <= windowStart + windowLength) {
            const uint8_t* header = window.get() + (begin - windowStart);
            if (U32(header) == kLocalSignature)
                variable = uint64_t{U16(header + 26)} + U16(header + 28);
        }
        ranges.push_back({begin, begin + kLocalHeaderSize + variable +
                                     static_cast<uint64_t>(entry.compressedSize)});
    }
    return ranges;
}

// Two directory records whose entries share bytes would let a small archive
// write without end (one local entry listed a thousand times), or read one
// entry's header as another's data.
bool Overlap(std::vector<LocalRange>& ranges) {
    // Once the ranges are sorted by begin, any overlap shows up between some pair of neighbours,
    // so comparing each range with the one before it is enough.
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
    auto name = std::make_unique_for_overwrite<char[]>(kTextBuffer + 1);
    auto comment = std::make_unique_for_overwrite<char[]>(kTextBuffer + 1);
    auto extra = std::make_unique_for_overwrite<uint8_t[]>(kTextBuffer);

    // The records one after the other from the directory's start, through
    // the stream's window on the directory.
    stream.KeepRegion(identity.directoryOffset, identity.size);
    std::vector<uint64_t> nameLengths;
    uint64_t offset = identity.directoryOffset;
    // Any record that cannot be read fails the whole catalog.
    for (uint64_t number = 0; number < identity.entryCount; ++number) {
        CentralRecord record{};
        if (!ReadRecord(stream, offset, record, name.get(), extra.get(), comment.get()))
            return nullptr;
        KesZipEntry entry{};
        entry.position = static_cast<int64_t>(record.localOffset);
        entry.name = CopyText(name.get(), catalog->texts);
        // An empty comment points at a literal instead of taking a copy.
        entry.comment = *comment.get() ? CopyText(comment.get(), catalog->texts) : "";
        entry.compressedSize = static_cast<int64_t>(record.compressedSize);
        entry.size = static_cast<int64_t>(record.size);
        // The entry holds the CRC's complement, while places keeps the raw value.
        entry.checksum = ~record.crc;
        const uint16_t flags = record.flags;
        entry.encrypted = (flags & 1) ? -1 : 0;
        SetDateAndTime(record.dosDate, entry);
        const uint32_t attributes = record.externalAttributes;
        entry.readOnly = Flag(attributes, 0x01);
        entry.hidden = Flag(attributes, 0x02);
        entry.system = Flag(attributes, 0x04);
        entry.directory = Flag(attributes, 0x10);
        entry.archive = Flag(attributes, 0x20);
        // For deflate, flag bits 1–2 give levels 1 to 4; for example, flags 0x0002 gives 2. Any
        // other method gets 0.
        entry.level =
            record.method == Z_DEFLATED ? static_cast<uint8_t>(1 + ((flags >> 1) & 3)) : 0;

        // The entry's index in entries, and the value stored in index.
        const auto position = static_cast<int32_t>(catalog->entries.size());
        std::string meant;
        uint16_t meantFlags = flags;
        KesZipMeantName({name.get(), record.nameLength}, flags, extra.get(), record.extraLength,
                        meant, meantFlags);
        const char* meantName =
            meant == entry.name ? entry.name : CopyText(meant.c_str(), catalog->texts);
        // Found by its Windows-1252 name; a UTF-8 name without one is
        // found by no name.
        std::string ansiName;
        if (KesZipAnsiName(meantName, meantFlags, ansiName)) {
            const char* key =
                ansiName == meantName ? meantName : CopyText(ansiName.c_str(), catalog->texts);
            // try_emplace keeps the first entry under a name. Later records with the same name are
            // still listed, but Find never returns them.
            catalog->index.try_emplace(std::string_view(key), position);
        }
        nameLengths.push_back(record.nameLength);
        catalog->entries.push_back(entry);
        unz64_file_pos place{};
        place.pos_in_zip_directory = offset;
        place.num_of_file = number;
        catalog->places.push_back({place, record.crc, flags, record.method, meantName, meantFlags});
        // Encrypted entries are marked 0 and the rest 1.
        catalog->listedMarks.push_back(entry.encrypted ? 0 : 1);
        // The next record starts right after this one.
        offset += record.length;
    }
    if (!catalog->entries.empty()) {
        std::vector<LocalRange> ranges = RangesOf(stream, catalog->entries, nameLengths);
        if (Overlap(ranges))
            return nullptr;
    }

    if (identity.commentLength > 0) {
        // A negative count is a minizip error and fails the catalog. Otherwise the text is ended
        // at the count, capped at kTextBuffer - 1.
        const int got = unzGetGlobalComment(zip, comment.get(), kTextBuffer);
        if (got < 0)
            return nullptr;
        comment[std::min<size_t>(static_cast<size_t>(got), kTextBuffer - 1)] = '\0';
    } else {
        comment[0] = '\0';
    }
    // The terminator goes after every real entry and is never indexed, so Find never returns it.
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
    // A size of -1 marks this entry as the terminator rather than a file.
    terminator.size = -1;
    entries.push_back(terminator);
}

int32_t KesZipCatalog::Find(std::string_view name) const {
    const auto found = index.find(name);
    // -1 when no entry has that name.
    return found == index.end() ? -1 : found->second;
}

size_t KesZipCatalog::FoldedHash::operator()(std::string_view text) const {
    // 64-bit FNV-1a over bytes folded by KesZipFoldAscii, so names that fold to the same bytes
    // hash alike.
    uint64_t hash = 14695981039346656037ull;
    for (char c : text)
        hash = (hash ^ static_cast<uint8_t>(KesZipFoldAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(hash);
}

bool KesZipCatalog::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    return KesZipSameName(a, b);
}
