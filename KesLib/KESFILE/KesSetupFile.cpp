/*
 * Maps destination and role codes to and from their names, and reads and writes a file record as
 * its name followed by one destination byte and one role byte. Each table is indexed by code, so a
 * code's name is the entry at that position.
 */
#include "KesSetupFile.h"

#include <array>

#include "KesDescriptionFields.h"
#include "KesFolderFile.h"

namespace {

constexpr std::array<std::string_view, 3> kDestinationNames = {"chosen", "windows", "system"};
constexpr std::array<std::string_view, 4> kRoleNames = {"plain", "main", "main-alt", "uninstaller"};

// Codes beyond the table come back as decimal text: role 1 gives "main", role 7 gives "7".
template <size_t N>
std::string NameOf(const std::array<std::string_view, N>& names, uint32_t value) {
    return value < N ? std::string(names[value]) : std::to_string(value);
}

template <size_t N>
std::optional<uint32_t> ValueOf(const std::array<std::string_view, N>& names,
                                std::string_view name) {
    // An exact, case-sensitive linear match that returns the position, so "main-alt" yields 2.
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<uint32_t>(i);
    return std::nullopt;
}

}  // namespace

std::string KesDestinationName(uint32_t destination) {
    return NameOf(kDestinationNames, destination);
}

std::string KesRoleName(uint32_t role) {
    return NameOf(kRoleNames, role);
}

std::optional<uint32_t> KesDestinationByName(std::string_view name) {
    return ValueOf(kDestinationNames, name);
}

std::optional<uint32_t> KesRoleByName(std::string_view name) {
    return ValueOf(kRoleNames, name);
}

void KesSetupFile::Load(KesFolderFile& folder) {
    folder.ReadString(strName);
    // One byte each, into fields cleared first, so they hold 0 to 255.
    uint8_t byte = 0;
    iDestination = 0;
    // ReadExact throws on a short read, and the field then stays 0 rather than keeping an older
    // value.
    folder.ReadExact(&byte, 1);
    iDestination = byte;
    iRole = 0;
    folder.ReadExact(&byte, 1);
    iRole = byte;
}

void KesSetupFile::Store(KesBytes& out) const {
    KesPutDescriptionText(out, strName);
    // Only the low byte is stored, so a destination of 258 is written as 2 and codes above 255 do
    // not survive a round trip.
    out.push_back(static_cast<unsigned char>(iDestination));
    out.push_back(static_cast<unsigned char>(iRole));
}
