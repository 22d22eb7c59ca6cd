/*
 * Parses a registry path whose first component names a root, full or short and in any letter case,
 * into the root handle, the root's full name and the rest after the first backslash; on no match
 * it returns false and leaves path unchanged.
 */
#include <iterator>

#include "KesRegExport.h"
#include "KesRegistryNames.h"

namespace kes::registry {
namespace {

struct RootName {
    const char* full;
    const char* shortName;
    HKEY root;
};

}  // namespace

bool ParseKeyPath(std::string_view text, KeyPath& path) {
    const RootName roots[] = {
        {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", "HKU", HKEY_USERS},
    };
    // With no backslash, npos makes first the whole text and the subkey empty; "hklm\Software"
    // gives HKEY_LOCAL_MACHINE and "Software".
    const size_t separator = text.find('\\');
    const std::string_view first = text.substr(0, separator);
    for (const RootName& name : roots) {
        if (SameName(first, name.full) || SameName(first, name.shortName)) {
            path.root = name.root;
            path.rootName = name.full;
            path.subKey = separator == std::string_view::npos ? "" : text.substr(separator + 1);
            return true;
        }
    }
    return false;
}

}  // namespace kes::registry
