// Key and value names as the registry compares them: Windows-1252 text whose
// letters match regardless of case, including the accented ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kes::registry {

// <0, 0, >0 as the registry orders names: by their upper-case forms, as the
// file system compares names.
int CompareNames(std::string_view a, std::string_view b);

inline bool SameName(std::string_view a, std::string_view b) {
    return CompareNames(a, b) == 0;
}

// Longest key name the registry takes, in characters.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// Splits a relative key path at its backslashes. A single trailing backslash
// is allowed; a leading one, an empty component or an over-long name is not.
// Returns false for a malformed path.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& components);

}  // namespace kes::registry
