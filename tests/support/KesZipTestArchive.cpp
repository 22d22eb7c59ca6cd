/*
 * Builds ZIP archives byte by byte for tests, including malformed ones. Each entry can override
 * its CRC, declared size, method or raw payload, or reuse an earlier entry's local header. Local
 * headers and data go into the archive in entry order, while the central directory records collect
 * separately. They are appended afterwards, followed by the end record. All fields are
 * little-endian.
 */
#include "KesZipTestArchive.h"

#include <zlib.h>

namespace {

// Low byte first: 0x1234 becomes 0x34, 0x12, and bits above 16 are dropped.
void U16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void U32(std::string& out, uint32_t v) {
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}

}  // namespace

std::string KesZipDeflate(const std::string& data) {
    z_stream z{};
    // Negative window bits give raw deflate without the zlib header and trailer, which is what ZIP
    // entries hold.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer so the single Z_FINISH call can complete.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string KesBuildZip(const std::vector<KesZipTestEntry>& entries, const std::string& comment) {
    std::string archive;
    std::string directory;
    std::vector<uint32_t> offsets;
    for (const auto& e : entries) {
        // The CRC defaults to the CRC-32 of the uncompressed data.
        const uint32_t crc = e.crc.value_or(static_cast<uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))));
        // rawData overrides the payload whether or not deflate is set.
        const std::string packed = e.rawData.value_or(e.deflate ? KesZipDeflate(e.data) : e.data);
        // A method of 0 means it is chosen from deflate: 8 when deflating, otherwise 0 (stored).
        const uint16_t method = e.method ? e.method : (e.deflate ? 8 : 0);
        const uint32_t size = e.declaredSize.value_or(static_cast<uint32_t>(e.data.size()));
        // With localOf, the central record points at an earlier entry's header. For example, if
        // entry 1 has localOf 0, both records give offset 0. at throws for an index not yet
        // written.
        const uint32_t offset =
            e.localOf ? offsets.at(*e.localOf) : static_cast<uint32_t>(archive.size());
        // Offsets are pushed for every entry so that their indices match the entries.
        offsets.push_back(offset);
        // Local and central headers share these fields; only the CRC and the extra length differ
        // between calls.
        auto common = [&](std::string& out, uint32_t recordCrc, size_t extra) {
            U16(out, 20);  // version needed
            U16(out, e.flags);
            U16(out, method);
            U32(out, e.dosDateTime);
            U32(out, recordCrc);
            U32(out, static_cast<uint32_t>(packed.size()));
            U32(out, size);
            U16(out, static_cast<uint32_t>(e.name.size()));
            U16(out, static_cast<uint32_t>(extra));
        };
        if (!e.localOf) {
            U32(archive, 0x04034b50);
            // localCrc lets the local header disagree with the central record's CRC.
            common(archive, e.localCrc.value_or(crc), e.localExtra.size());
            archive += e.name;
            archive += e.localExtra;
            archive += packed;
        }

        U32(directory, 0x02014b50);
        U16(directory, 20);  // made by MS-DOS
        common(directory, crc, 0);
        U16(directory, static_cast<uint32_t>(e.comment.size()));
        U16(directory, 0);  // disk
        U16(directory, 0);  // internal attributes
        U32(directory, e.externalAttributes);
        U32(directory, offset);
        directory += e.name;
        directory += e.comment;
    }
    // The central directory starts where the last local data ends.
    const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    U32(archive, 0x06054b50);
    U16(archive, 0);
    U16(archive, 0);
    U16(archive, static_cast<uint32_t>(entries.size()));
    U16(archive, static_cast<uint32_t>(entries.size()));
    U32(archive, static_cast<uint32_t>(directory.size()));
    U32(archive, directoryOffset);
    U16(archive, static_cast<uint32_t>(comment.size()));
    archive += comment;
    return archive;
}
