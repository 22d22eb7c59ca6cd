// The program's string table (English, United Kingdom; Windows-1252 texts).
#include <iterator>

#include "KesKernel32.h"

namespace {

constexpr WORD kStringType = 6;  // RT_STRING as the number the table stores

// One text, stored without its terminator.
template <size_t N>
constexpr KesResource Text(WORD id, const char (&text)[N]) {
    return KesResource{kStringType, id, text, static_cast<DWORD>(N - 1)};
}

const KesResource kStrings[] = {
    Text(1, "File %s is not a valid install file."),
    Text(2, "Setup"),
    Text(3, "Unknown Exception!"),
    Text(4, "Cannot create temporary file"),
    Text(5, "Extracting data file"),
    Text(6, "Extracting: %s"),
    Text(7, "Cannot extract %s. Installation is corrupt."),
    Text(8, "Installation Finished. Would you like to install %s as your current screensaver?"),
    Text(9, "Installation Finished."),
    Text(10, "Installation is corrupt."),
    Text(11, "%s - Created with Quillmoor software"),
    Text(12,
         "Could not create uninstall information - you will not be able to automatically "
         "uninstall this product.\nDo you want to install the product anyway?"),
    Text(13, "%s is already installed.  Do you want to re-install?"),
    Text(14, "This program will install %s on your computer."),
    Text(15, "Launch the program."),
    Text(16, "Please enter the destination as a full path, starting with its drive, such as %s."),
    Text(17, "The registry in %s cannot be read or written. It is left as it is."),
};

const bool registered = [] {
    KesRegisterModuleResources(kStrings, std::size(kStrings));
    return true;
}();

}  // namespace
