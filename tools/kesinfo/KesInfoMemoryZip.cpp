/*
 * Gives minizip its 32-bit file functions over a KesBytes vector, so an archive can be read from
 * or written to memory. Each open makes a Cursor with its own position over the shared vector, and
 * opening with create empties the vector first. Reads stop at the vector's end, writes grow it as
 * needed, and seeks beyond its size are refused.
 */
#include "KesInfoMemoryZip.h"

#include <algorithm>
#include <cstring>

namespace {

struct Cursor {
    KesBytes* bytes;
    size_t position = 0;
};

voidpf OpenBytes(voidpf opaque, const char*, int mode) {
    auto* bytes = static_cast<KesBytes*>(opaque);
    if (mode & ZLIB_FILEFUNC_MODE_CREATE)
        bytes->clear();
    return new Cursor{bytes};
}

uLong ReadBytes(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* cursor = static_cast<Cursor*>(stream);
    // The min guards against a position past the end: with 10 bytes, position 8 and a request for
    // 5, two bytes are copied.
    const size_t available =
        cursor->bytes->size() - std::min(cursor->position, cursor->bytes->size());
    const size_t count = std::min<size_t>(size, available);
    if (count > 0)
        std::memcpy(buffer, cursor->bytes->data() + cursor->position, count);
    cursor->position += count;
    return static_cast<uLong>(count);
}

uLong WriteBytes(voidpf, voidpf stream, const void* buffer, uLong size) {
    auto* cursor = static_cast<Cursor*>(stream);
    const auto* from = static_cast<const unsigned char*>(buffer);
    // A write past the current size grows the vector first, so the copy below stays inside it.
    if (cursor->bytes->size() < cursor->position + size)
        cursor->bytes->resize(cursor->position + size);
    std::copy(from, from + size, cursor->bytes->begin() + static_cast<long>(cursor->position));
    cursor->position += size;
    return size;
}

long TellBytes(voidpf, voidpf stream) {
    return static_cast<long>(static_cast<Cursor*>(stream)->position);
}

long SeekBytes(voidpf, voidpf stream, uLong offset, int origin) {
    auto* cursor = static_cast<Cursor*>(stream);
    size_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = cursor->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = cursor->bytes->size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // The target may be the end but not beyond it: with 10 bytes, SEEK_SET 10 succeeds and 11
    // returns -1.
    if (base + offset > cursor->bytes->size())
        return -1;
    cursor->position = base + offset;
    return 0;
}

int CloseBytes(voidpf, voidpf stream) {
    delete static_cast<Cursor*>(stream);
    return 0;
}

// These functions record no error, so this always reports none.
int ErrorBytes(voidpf, voidpf) {
    return 0;
}

}  // namespace

zlib_filefunc_def KesInfoMemoryIo(KesBytes& bytes) {
    return zlib_filefunc_def{OpenBytes, ReadBytes,  WriteBytes, TellBytes,
                             SeekBytes, CloseBytes, ErrorBytes, &bytes};
}
