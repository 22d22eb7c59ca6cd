// The commands of the machine inspector. Each returns the process's exit
// status: 0 done, 1 the machine has no such path or key or its registry
// cannot be read, 2 bad usage.
#pragma once

#include <string>

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Arguments arrive in UTF-8 from the terminal and are taken to Windows-1252
// before they reach the machine.
int PrintHostPath(const std::string& windowsPath);
int ExportKey(const std::string& key);
int ListProducts();
