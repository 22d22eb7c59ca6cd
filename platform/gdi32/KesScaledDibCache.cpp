/*
 * Holds one entry per thread, so no lock is needed. The entry keeps byte copies of the header,
 * colour table and bits a picture was decoded from, together with the scaling and the scaled
 * picture. FindScaledDib matches only when the scaling and every copied byte equal the caller's,
 * with the table and bits lengths taken from MeasureDib's extent. KeepScaledDib drops the previous
 * entry each time, then keeps the new one only if all of it fits in kMaxKeptBytes.
 */
#include "KesScaledDibCache.h"

#include <cstring>
#include <utility>
#include <vector>

namespace kes::gdi32 {
namespace {

// A side picture is a few tens of KiB; a screen-sized picture is drawn
// once and not worth a second copy.
constexpr size_t kMaxKeptBytes = size_t{1} << 20;

struct Kept {
    std::vector<BYTE> header;
    std::vector<BYTE> table;
    std::vector<BYTE> bits;
    DibScaling scaling;
    KesImage picture;
};

Kept& Entry() {
    thread_local Kept kept;
    return kept;
}

// The colour table starts biSize bytes after the header, which need not be where bmiColors lies.
const BYTE* TableOf(const BITMAPINFO& info) {
    return reinterpret_cast<const BYTE*>(&info) + info.bmiHeader.biSize;
}

bool Same(const std::vector<BYTE>& kept, const void* bytes, size_t size) {
    // memcmp is skipped for a zero size, such as the empty table of a 24-bit bitmap.
    return kept.size() == size && (size == 0 || std::memcmp(kept.data(), bytes, size) == 0);
}

}  // namespace

const KesImage* FindScaledDib(const BITMAPINFO& info, const void* bits, const DibExtent& extent,
                              const DibScaling& scaling) {
    const Kept& kept = Entry();
    if (kept.picture.pixels.empty() || !(kept.scaling == scaling) ||
        !Same(kept.header, &info.bmiHeader, sizeof(BITMAPINFOHEADER)) ||
        !Same(kept.table, TableOf(info), extent.tableBytes) ||
        !Same(kept.bits, bits, extent.bitsBytes))
        return nullptr;
    return &kept.picture;
}

void KeepScaledDib(const BITMAPINFO& info, const void* bits, const DibExtent& extent,
                   const DibScaling& scaling, KesImage picture) {
    Kept& kept = Entry();
    // Cleared before the size check, so a picture too large to keep still evicts the old one.
    kept = Kept{};
    // A 512 x 512 picture alone is 1 MiB, so together with its header it is already over the
    // limit.
    const size_t bytes = sizeof(BITMAPINFOHEADER) + extent.tableBytes + extent.bitsBytes +
                         picture.pixels.size() * sizeof(uint32_t);
    if (bytes > kMaxKeptBytes)
        return;
    const auto* header = reinterpret_cast<const BYTE*>(&info.bmiHeader);
    kept.header.assign(header, header + sizeof(BITMAPINFOHEADER));
    kept.table.assign(TableOf(info), TableOf(info) + extent.tableBytes);
    const auto* data = static_cast<const BYTE*>(bits);
    kept.bits.assign(data, data + extent.bitsBytes);
    kept.scaling = scaling;
    kept.picture = std::move(picture);
}

}  // namespace kes::gdi32
