// The registry as text: key paths with their root spelled out, and keys
// exported in the REGEDIT4 .reg format that the registry editor imports.
#pragma once

#include <string>
#include <string_view>

#include "KesWindows.h"

namespace kes::registry {

struct KeyPath {
    HKEY root = nullptr;
    std::string rootName;  // the full name, "HKEY_LOCAL_MACHINE"
    std::string subKey;    // below the root, without a leading backslash
};

// "HKEY_LOCAL_MACHINE\..." or "HKLM\..." (roots in any letter case); false
// when the text names no root.
bool ParseKeyPath(std::string_view text, KeyPath& path);

// The key and every key below it, values in their stored order and subkeys
// in name order, as UTF-8 REGEDIT4 text; a key that does not exist gives
// ERROR_FILE_NOT_FOUND.
LONG ExportRegedit4(const KeyPath& path, std::string& text);

}  // namespace kes::registry
