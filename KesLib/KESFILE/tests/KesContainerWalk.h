// Reads everything a container offers: every entry (plain and in memory),
// every folder's data, strings and child keys, every child. Shared by the
// hostile-package tests and the fuzz targets.
#pragma once

#include <cstddef>

class KesCompiledFile;

// Swallows the file library's exceptions; returns the bytes of data read. A
// hostile container must come through this without harm.
size_t KesWalkContainer(KesCompiledFile& container);
