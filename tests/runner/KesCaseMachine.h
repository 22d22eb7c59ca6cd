// The runner's view of a modelled machine from the host side: Windows paths
// on drive C: found regardless of letter case, and snapshots of the drive.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The host path of "C:\..." on the drive whose host folder is drive, matching
// existing components without regard to case; components that do not exist
// are kept as written.
std::filesystem::path KesCaseHostPath(const std::filesystem::path& drive,
                                      const std::string& windowsPath);

// Every file, folder and link of drive C:, by its path relative to the drive,
// with its size and write time ("folder" for a folder, "->target" for a link).
using KesDriveSnapshot = std::map<std::string, std::string>;
KesDriveSnapshot KesSnapshotDrive(const std::filesystem::path& drive);

// Paths added, removed or changed between two snapshots.
std::vector<std::string> KesChangedPaths(const KesDriveSnapshot& before,
                                         const KesDriveSnapshot& after);

// Whether relative path is, or lies in, "C:\..." (letter case ignored).
bool KesIsUnder(const std::string& relativePath, const std::string& windowsFolder);
