// The program's string table (English, United Kingdom; Windows-1252 texts).
#include <iterator>

#include "KesKernel32.h"

namespace {

constexpr WORD kStringType = 6;  // RT_STRING as the number the table stores

// One text, stored without its terminator.
template <size_t N>
constexpr KesResource Text(WORD id, const char (&text)[N]) {
    // N counts the literal's terminating null, so N - 1 is the text's length: Text(2, "Setup")
    // stores 5 bytes.
    return KesResource{kStringType, id, text, static_cast<DWORD>(N - 1)};
}

// Ids must match the numbers the code passes: 1 for an unusable package and 2 for every message
// box caption in KesSetupReport.cpp, and 17 for the registry message. Each placeholder takes the
// argument type its caller passes, %s a string and %d a number; string 27 receives its character
// limit as text, through %s.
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
    Text(18, "Installation Cancelled"),
    Text(19, "The installation was cancelled before any file was installed."),
    Text(20,
         "The installation was cancelled after %d of %d files. Those stay installed until the "
         "product is removed in Add/Remove Programs."),
    Text(21, "Nothing Installed"),
    Text(22, "Nothing was installed, as you chose."),
    Text(23,
         "%s is on a drive this computer does not have. Please choose a folder on one of its "
         "drives, such as C:."),
    Text(24, "%s is on a drive that cannot be written to. Please choose a folder on another drive."),
    Text(25,
         "%s holds a character that a folder name cannot hold (< > : \" | ? * or a control "
         "character). Please leave it out."),
    Text(26, "\"%s\" is not a folder name: a name needs more than blanks and dots. Please change it."),
    Text(27,
         "The destination is too long for the product's files: a folder path of at most %s "
         "characters fits them. Please choose a shorter one."),
};

// Registration happens at static initialisation; kStrings is at namespace scope, so the registered
// entries stay valid for the whole run.
const bool registered = [] {
    KesRegisterModuleResources(kStrings, std::size(kStrings));
    return true;
}();

}  // namespace
