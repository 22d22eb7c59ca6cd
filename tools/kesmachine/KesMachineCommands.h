// The commands of the machine inspector. Each returns the process's exit
// status: 0 done, 1 the machine has no such path, key or product or its
// registry cannot be read, 2 bad usage, 3 the user said no.
#pragma once

#include <string>

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 3;

// An argument that is not UTF-8 is taken to be Windows-1252 already, as the
// process entry takes the command line.
std::string AnsiArgument(const std::string& argument);

// Arguments arrive in UTF-8 from the terminal and are taken to Windows-1252
// before they reach the machine.
int PrintHostPath(const std::string& windowsPath);
int ExportKey(const std::string& key);
int ListProducts();
