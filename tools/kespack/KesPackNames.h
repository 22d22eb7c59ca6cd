// The texts and names of a manifest held to what the setup program can use:
// texts in Windows-1252, file names it would write out of the archive, a
// product name that is one folder name, a destination that is a folder path.
// Each check throws std::runtime_error saying what is wrong.
#pragma once

#include <string>

// The Windows-1252 form of a UTF-8 text of the manifest.
std::string KesPackAnsi(const std::string& utf8, const char* what);

// name is Windows-1252, shown is how the manifest wrote it.
void KesPackCheckFileName(const std::string& name, const std::string& shown);
void KesPackCheckProductName(const std::string& name, const std::string& shown);
void KesPackCheckDestination(const std::string& folder, const std::string& shown);
