// The setup description, entry 1 of the first disk's package.
#pragma once

#include "KesFolderImage.h"
#include "KesPackManifest.h"

#include "KesSetupDescription.h"

KesSetupDescription KesPackDescription(const KesPackManifest& manifest, uint32_t diskCount);
KesBytes KesPackDescribe(const KesPackManifest& manifest, uint32_t diskCount);
