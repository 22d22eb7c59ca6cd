// Finds the version resource (type 16) of a PE32 or PE32+ file through the
// resource directory of its image, reading the file through kernel32 with every
// offset and size checked against the file, so hostile files fail cleanly.
#pragma once

#include <cstdint>
#include <vector>

#include "KesWin32Types.h"

// The raw version block, or empty with the last error set: ERROR_FILE_NOT_FOUND
// and friends from opening, ERROR_BAD_EXE_FORMAT for a damaged or non-PE file,
// ERROR_RESOURCE_TYPE_NOT_FOUND when the image has no version resource.
std::vector<uint8_t> KesReadVersionResource(LPCSTR fileName);
