// Raw deflate decoding of an entry read while it is written, with the fastest
// engine at hand: Intel's ISA-L when its shared library is on the machine
// (looked for at run time, so that the setup program needs nothing beyond
// what it carries), else zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class KesZipInflater {
public:
    KesZipInflater();
    ~KesZipInflater();
    KesZipInflater(const KesZipInflater&) = delete;
    KesZipInflater& operator=(const KesZipInflater&) = delete;

    // False when the decoder could not be set up.
    bool Ready() const;

    // The next stored bytes; they stay the caller's until Pending is 0.
    void SetInput(const uint8_t* in, size_t length);
    // Bytes of the input the decoder has not taken in yet.
    size_t Pending() const;
    // Once the stream ended: the bytes of the input after its end.
    size_t Unused() const;

    // What one step did.
    struct Step {
        size_t made = 0;       // bytes written at out
        bool ended = false;    // the stream's last block is complete
        bool damaged = false;  // the data is no deflate stream
    };
    Step Inflate(uint8_t* out, size_t room);

    // Whether ISA-L does the work in this process.
    static bool UsesIsal();

private:
    struct Engine;
    std::unique_ptr<Engine> engine;
};
