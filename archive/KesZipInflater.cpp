/*
 * Decodes raw deflate through one of two engines, chosen once per decoder at construction: ISA-L
 * when it is allowed and its library and both functions load, else zlib. Each method branches on
 * engine->isal, so input, progress and end are reported alike for both. KesZipAllowIsal sets the
 * flag that construction and UsesIsal read.
 */
#include "KesZipInflater.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "KesKernel32.h"
#include "KesZipInflaterTesting.h"

#if KES_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace {

// Read only at construction and in UsesIsal, so a change reaches only decoders made afterwards.
bool gIsalAllowed = true;

// Caps a length at 2,147,483,647 so it fits both engines' 32-bit counters; bytes past the cap are
// not given to the decoder.
uint32_t Clamp(size_t length) {
    return static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX / 2));
}

#if KES_HAVE_ISAL
// ISA-L's decoder, found in its shared library when that is installed.
struct IsalCalls {
    void (*init)(inflate_state*) = nullptr;
    int (*inflate)(inflate_state*) = nullptr;
};

const IsalCalls* LoadIsal() {
    // A function-local static, so the library is looked up once per process, on the first call.
    static const IsalCalls calls = [] {
        IsalCalls found;
        if (void* library = KesLoadHostLibrary("libisal.so.2")) {
            found.init = reinterpret_cast<void (*)(inflate_state*)>(
                KesHostLibraryFunction(library, "isal_inflate_init"));
            found.inflate = reinterpret_cast<int (*)(inflate_state*)>(
                KesHostLibraryFunction(library, "isal_inflate"));
        }
        return found;
    }();
    // Null unless both functions were found.
    return calls.init && calls.inflate ? &calls : nullptr;
}
#endif

}  // namespace

// Holds both engines, only one of which is ever set up.
struct KesZipInflater::Engine {
    z_stream zlib{};
    bool zlibReady = false;
#if KES_HAVE_ISAL
    const IsalCalls* isal = nullptr;
    std::unique_ptr<inflate_state> state;
#endif

    // inflateEnd only after a successful inflateInit2.
    ~Engine() {
        if (zlibReady)
            inflateEnd(&zlib);
    }
};

KesZipInflater::KesZipInflater() : engine(std::make_unique<Engine>()) {
#if KES_HAVE_ISAL
    if (gIsalAllowed && (engine->isal = LoadIsal()) != nullptr) {
        engine->state = std::make_unique<inflate_state>();
        engine->isal->init(engine->state.get());
        // ISAL_DEFLATE selects raw deflate, with no header or trailer around it.
        engine->state->crc_flag = ISAL_DEFLATE;
        return;
    }
#endif
    // Negative window bits select raw deflate with a 32 KiB window, as ZIP entries store it.
    engine->zlibReady = inflateInit2(&engine->zlib, -MAX_WBITS) == Z_OK;
}

KesZipInflater::~KesZipInflater() = default;

bool KesZipInflater::Ready() const {
#if KES_HAVE_ISAL
    if (engine->isal)
        return true;
#endif
    return engine->zlibReady;
}

void KesZipInflater::SetInput(const uint8_t* in, size_t length) {
#if KES_HAVE_ISAL
    if (engine->isal) {
        engine->state->next_in = const_cast<uint8_t*>(in);
        engine->state->avail_in = Clamp(length);
        return;
    }
#endif
    engine->zlib.next_in = const_cast<Bytef*>(in);
    engine->zlib.avail_in = Clamp(length);
}

size_t KesZipInflater::Pending() const {
#if KES_HAVE_ISAL
    if (engine->isal)
        return engine->state->avail_in;
#endif
    return engine->zlib.avail_in;
}

size_t KesZipInflater::Unused() const {
#if KES_HAVE_ISAL
    // ISA-L holds up to 8 bytes read ahead as bits: the whole ones among
    // them were never part of the stream.
    if (engine->isal)
        return engine->state->avail_in +
               static_cast<size_t>(std::max(engine->state->read_in_length, 0) / 8);
#endif
    return engine->zlib.avail_in;
}

KesZipInflater::Step KesZipInflater::Inflate(uint8_t* out, size_t room) {
    Step step;
#if KES_HAVE_ISAL
    if (engine->isal) {
        inflate_state& state = *engine->state;
        state.next_out = out;
        state.avail_out = Clamp(room);
        const uint32_t given = state.avail_out;
        const int result = engine->isal->inflate(&state);
        // Output made is the drop in avail_out across the call.
        step.made = given - state.avail_out;
        step.ended = state.block_state == ISAL_BLOCK_FINISH;
        step.damaged = result < 0;
        return step;
    }
#endif
    z_stream& stream = engine->zlib;
    stream.next_out = out;
    stream.avail_out = Clamp(room);
    const uInt given = stream.avail_out;
    const int result = inflate(&stream, Z_NO_FLUSH);
    step.made = given - stream.avail_out;
    step.ended = result == Z_STREAM_END;
    // Z_BUF_ERROR only means no progress with the present input and room, so it is not counted as
    // damage.
    step.damaged = result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR;
    return step;
}

bool KesZipInflater::UsesIsal() {
#if KES_HAVE_ISAL
    return gIsalAllowed && LoadIsal() != nullptr;
#else
    return false;
#endif
}

void KesZipAllowIsal(bool allowed) {
    gIsalAllowed = allowed;
}
