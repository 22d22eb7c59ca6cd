// A product's uninstall record: its key under HKEY_LOCAL_MACHINE, the values
// the setup writes there and what they mean to every program that reads them
// (the setup asking whether to re-install, the tools listing, installing and
// removing). Value names are compared as the registry compares them: in any
// letter case.
#pragma once

#include <string>

#include "KesWin32Types.h"

// Below HKEY_LOCAL_MACHINE: the products' uninstall keys.
inline constexpr char kKesUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall";
inline constexpr char kKesDisplayNameValue[] = "DisplayName";
// Written last, once every file is in: its presence is what makes the
// product installed.
inline constexpr char kKesUninstallStringValue[] = "UninstallString";
// Written last instead by a product that has no uninstaller, which has no
// "UninstallString" to mark it installed; its data is "1".
inline constexpr char kKesInstallCompleteValue[] = "InstallComplete";

// The key's path below HKEY_LOCAL_MACHINE.
std::string KesProductKeyPath(const std::string& productName);

// "File<n>", the value of the n-th installed file (n from 1).
std::string KesFileValueName(unsigned number);

// Whether valueName is "File" and a decimal number in any letter case; the
// number goes to number.
bool KesParseFileValueName(const std::string& valueName, unsigned& number);

// "UninstallString": the uninstaller's path, a blank and the product's name in
// double quotes.
std::string KesComposeUninstallString(const std::string& uninstallerPath,
                                      const std::string& productName);

// The uninstaller's path of an "UninstallString": all before the blank and
// quote (a path holds no quote), the whole text when there is none.
std::string KesUninstallerPathOf(const std::string& uninstallString);

// Installed means complete: a key with "UninstallString" or
// "InstallComplete" is an installed product; one without either was left by a
// run that did not finish.
enum class KesProductState { Absent, Interrupted, Installed };

// The state of the product's key under an open UnInstall key.
KesProductState KesReadProductState(HKEY uninstallKey, const std::string& productName);

// The same from HKEY_LOCAL_MACHINE; Absent also when UnInstall cannot be opened.
KesProductState KesReadProductState(const std::string& productName);

// Whether the product's key under an open UnInstall key names an uninstaller:
// an installation that relies on it, and was counted if it is the shared one.
bool KesProductNamesUninstaller(HKEY uninstallKey, const std::string& productName);

// The screensaver setting the Display panel changes when the setup makes the
// product's screensaver current: the setup keeps the "ScreenSaveActive" text
// the machine had before in the product's key (an empty text when it had
// none; a re-install keeps the first), and the uninstall that removes the
// current screensaver puts it back.
inline constexpr char kKesPriorScreenSaveActiveValue[] = "PriorScreenSaveActive";

// Keeps the machine's present "ScreenSaveActive" in the product's key, unless
// the key keeps one already.
void KesKeepScreenSaveActive(const std::string& productName);

// The current screensaver's path as the setting has it; empty when none.
std::string KesCurrentScreenSaver();

// Removes "SCRNSAVE.EXE" and puts "ScreenSaveActive" back as productKey kept
// it (removed when it kept an empty text or nothing).
void KesRestoreScreenSaverSetting(HKEY productKey);
