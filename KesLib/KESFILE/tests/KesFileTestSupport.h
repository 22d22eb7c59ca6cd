// Helpers shared by the file library's tests: packages on the test machine
// and a walk that reads everything a container offers.
#pragma once

#include <string>

#include "KesContainerImage.h"
#include "KesTestMachine.h"

inline std::string KesToString(const KesBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline KesBytes KesToBytes(const std::string& text) {
    return KesBytes(text.begin(), text.end());
}

// A small install package: entry 1 with a description-like data item and
// two keyed children, entry 2 with data, an empty slot 3, an entry 4 with an
// unkeyed child.
KesBytes KesSamplePackage(bool compressedSignature = false);
