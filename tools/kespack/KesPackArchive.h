// The product's ZIP archive: written from the manifest's files into a file,
// a block at a time, with fixed dates so that the same input gives the same
// bytes; or taken as given, and checked either way with the setup program's
// rules before any disk is written.
#pragma once

#include <filesystem>

#include "KesPackManifest.h"

class KesToolProgress;

// One entry per distinct file name (letter case aside), in manifest order,
// read from folder, written to the file at archive.
void KesPackBuildArchive(const KesPackManifest& manifest, const std::filesystem::path& folder,
                         const std::filesystem::path& archive, KesToolProgress& progress);

// std::runtime_error naming every fault, unless the archive at path is a
// readable ZIP archive that holds every file of the manifest (names compared
// as the setup compares them) and whose every entry the setup would write.
// readData also reads every entry to its end (method, size, CRC-32), for
// archives made elsewhere.
void KesPackCheckArchive(const std::filesystem::path& path, const KesPackManifest& manifest,
                         bool readData, KesToolProgress& progress);
