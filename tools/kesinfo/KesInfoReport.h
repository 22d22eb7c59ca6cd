// The inspector's printed sections, in a stable layout that tests compare.
#pragma once

#include <cstdio>

#include "KesInfoArchive.h"
#include "KesInfoDescription.h"
#include "KesInfoDisks.h"
#include "KesInfoPackage.h"

void KesInfoPrintContainer(std::FILE* out, KesInfoPackage& package);
void KesInfoPrintDescription(std::FILE* out, const KesSetupDescription& description);
void KesInfoPrintDisks(std::FILE* out, const KesInfoDisks& disks);
// Column headings, then one line an entry.
void KesInfoPrintArchive(std::FILE* out, const KesInfoArchive& archive, uint64_t bytes);
// The entries' names only, one a line.
void KesInfoPrintNames(std::FILE* out, const KesInfoArchive& archive);
