// What the fuzz targets share: a private root holding the modelled machine
// (its folder "machine") and one scratch file beside it that each input is
// written to before the library reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// The private root; made, with KES_ROOT pointing into it, on first use.
const std::filesystem::path& KesFuzzRoot();

// The host path of the scratch file, as the file library takes it; the input
// has been written there.
const std::string& KesFuzzWrite(const uint8_t* data, size_t size);
