// The setup description (entry 1), read as the setup program reads it.
#pragma once

#include "KesSetupDescription.h"

class KesFolderFile;

// std::runtime_error naming what could not be read.
KesSetupDescription KesInfoReadDescription(KesFolderFile& container);
