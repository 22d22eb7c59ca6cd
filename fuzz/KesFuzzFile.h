// What the fuzz targets share: a private machine root and one scratch file in
// it that each input is written to before the library reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The host path of the scratch file, as the file library takes it; the input
// has been written there.
const std::string& KesFuzzWrite(const uint8_t* data, size_t size);
