// The inspector's printed sections, in a stable layout that tests compare.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "KesInfoDescription.h"
#include "KesInfoDisks.h"
#include "KesInfoPackage.h"

struct KesZipListing;

void KesInfoPrintContainer(std::FILE* out, KesInfoPackage& package);
void KesInfoPrintDescription(std::FILE* out, const KesSetupDescription& description);
void KesInfoPrintDisks(std::FILE* out, const KesInfoDisks& disks);
// Column headings, then one line an entry.
void KesInfoPrintArchive(std::FILE* out, const KesZipListing* listing, uint64_t bytes);
// The entries' names only, one a line.
void KesInfoPrintNames(std::FILE* out, const KesZipListing* listing);
// The name the entry at index means, in UTF-8 whichever encoding its flags
// give it.
std::string KesInfoShownName(const KesZipListing* listing, int32_t index);
