// Builds a minimal Windows executable (PE32 or PE32+) that carries nothing but
// a code section that returns its exit code and a version resource, so that tests and
// sample products can ship a program whose version is really readable.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class KesPeMachine { I386, Amd64 };

struct KesPeOptions {
    std::array<uint16_t, 4> version{1, 0, 0, 0};  // major, minor, build, revision
    KesPeMachine machine = KesPeMachine::I386;
    std::string description = "Kes test program";
    // What the program returns when run: a program that Wine runs tells by
    // its exit status that it really ran.
    uint32_t exitCode = 0;
};

std::vector<uint8_t> KesBuildPeImage(const KesPeOptions& options);
