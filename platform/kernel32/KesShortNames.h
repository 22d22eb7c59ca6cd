// Short (8.3) names, derived as Windows derives them for names that are not
// 8.3 already: upper case, spaces and extra dots dropped, characters that a
// short name cannot hold replaced by '_', the first six characters and "~N"
// with N the smallest number no other entry of the folder uses, and at most
// three characters of extension. Entries get their numbers in name order, so a
// short name depends only on what the folder holds (the host keeps no record
// of the order in which Windows would have handed the numbers out). On a Wine
// prefix the names are Wine's instead (KesShortNames.cpp), so that Wine opens
// what the setup wrote.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kes::kernel32 {

// A name that is a valid 8.3 name as it is (letter case aside).
bool IsShortName(std::string_view ansiName);

// A name that a derived short name could be: 8.3, its base ending in "~N".
bool IsAliasShaped(std::string_view ansiName);

// The short names of the entries of a host folder that need one, keyed by the
// upper-case Windows-1252 name.
std::map<std::string, std::string> ShortNamesIn(const std::filesystem::path& folder);

// The short name of an existing entry of a host folder (Windows-1252); the
// name itself when it is 8.3 already.
std::string ShortNameOf(const std::filesystem::path& folder, std::string_view ansiName);

}  // namespace kes::kernel32
