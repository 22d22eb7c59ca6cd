/*
 * Compares names byte by byte through upper-case Windows-1252 folding, and splits backslash paths
 * into components that are checked for emptiness and length.
 */
#include "KesRegistryNames.h"

#include <algorithm>

#include "KesAnsiText.h"

namespace kes::registry {

int CompareNames(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Names in one key mostly share a start: equal bytes fold alike.
        if (a[i] == b[i])
            continue;
        const int fa = static_cast<unsigned char>(kes::kernel32::UpperAnsi(a[i]));
        const int fb = static_cast<unsigned char>(kes::kernel32::UpperAnsi(b[i]));
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // With the common part equal, the shorter name sorts first: "Run" before "RunOnce".
    return a.size() < b.size() ? -1 : 1;
}

bool SplitKeyPath(std::string_view path, std::vector<std::string>& components) {
    components.clear();
    if (path.empty())
        return true;
    // Only one trailing backslash is dropped: "A\" becomes "A", but with two the last component is
    // empty and the path is rejected.
    if (path.back() == '\\')
        path.remove_suffix(1);
    size_t start = 0;
    while (true) {
        const size_t end = std::min(path.find('\\', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        // A leading or doubled backslash gives an empty name here, and the whole path fails.
        if (name.empty() || name.size() > kMaxKeyNameLength)
            return false;
        components.emplace_back(name);
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

}  // namespace kes::registry
