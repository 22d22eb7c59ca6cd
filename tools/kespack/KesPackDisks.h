// Spreads the archive over disks: part 1 goes into the first package's entry
// 2 beside the description, part i into entry 2 of disk i's container. Each
// container's header value is its disk number. Every part holds at least one
// byte of the archive: the setup program copies each disk's part in turn.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "KesPackManifest.h"

class KesPackTemporary;
class KesToolProgress;

// The size of each disk's part, first disk first: as even as the disk count
// allows, or as large as disk-size allows. firstDiskPrefix is what precedes
// the first package on its disk (the setup program) plus its trailer.
// std::runtime_error when a disk would get no part, or a part more than a
// container's item can hold.
std::vector<uint64_t> KesPackPlanDisks(const KesPackManifest& manifest, uint64_t archiveSize,
                                       uint64_t firstDiskPrefix);

// The container of disk number (of count) with the part of size bytes read
// from archive at offset, written to out; returns the container's length.
uint64_t KesPackWriteDisk(KesPackTemporary& out, const KesPackManifest& manifest, uint32_t number,
                          uint32_t count, std::FILE* archive, uint64_t offset, uint64_t size,
                          KesToolProgress& progress);
