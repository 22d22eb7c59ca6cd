// Spreads the archive over disks: part 1 goes into the first package's entry
// 2 beside the description, part i into entry 2 of disk i's container. Each
// container's header value is its disk number.
#pragma once

#include <cstdint>
#include <vector>

#include "KesFolderImage.h"
#include "KesPackManifest.h"

// The container of every disk, first disk first. firstDiskPrefix is what
// precedes the first package on its disk (the executable) plus its trailer.
std::vector<KesBytes> KesPackLayDisks(const KesPackManifest& manifest, const KesBytes& archive,
                                      uint64_t firstDiskPrefix);
