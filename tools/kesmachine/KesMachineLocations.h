// Paths of the machine as an uninstall compares them: every path in one
// canonical spelling, and the folders that are never removed.
#pragma once

#include <string>
#include <vector>

// The full Windows path of path with every name as the machine spells it
// (short aliases and letter case resolved, "." and ".." gone); empty unless
// path is a full path on a drive of this machine ("X:\..."): host paths,
// relative paths and paths of unknown drives have none. Short aliases
// depend on what their folder holds, so take this before removing anything.
std::string KesCanonicalPath(const std::string& path);

// The folder of a canonical path; empty for a drive's root.
std::string KesParentFolder(const std::string& canonical);

// Whether two canonical paths name the same entry (letter case aside).
bool KesSamePath(const std::string& a, const std::string& b);

// The Windows folder (canonical).
std::string KesWindowsFolder();

// The folders an uninstall leaves even when empty: the Windows, System and
// temporary folders and the program-files folder (canonical).
std::vector<std::string> KesKeptFolders();
