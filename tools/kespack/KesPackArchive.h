// The product's ZIP archive: written in memory from the manifest's files with
// fixed dates so that the same input gives the same bytes, or taken as given
// and checked to hold every file the manifest names.
#pragma once

#include <filesystem>

#include "KesFolderImage.h"
#include "KesPackManifest.h"

// One entry per distinct file name, in manifest order, read from folder;
// std::runtime_error for a name the setup would refuse to write.
KesBytes KesPackBuildArchive(const KesPackManifest& manifest, const std::filesystem::path& folder);
// std::runtime_error unless bytes are a readable ZIP archive holding every
// file of the manifest (names compared without regard to letter case).
void KesPackCheckArchive(const KesBytes& bytes, const KesPackManifest& manifest);
