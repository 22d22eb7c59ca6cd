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

// std::runtime_error naming every fault, unless the setup's own archive
// reader lists the archive at path and finds every file of the manifest in
// it. readData also reads each of those entries as the setup would take it
// out (name, method, sizes, CRC-32), for archives made elsewhere.
void KesPackCheckArchive(const std::filesystem::path& path, const KesPackManifest& manifest,
                         bool readData, KesToolProgress& progress);
