// minizip I/O functions over a byte vector, so that archives are written and
// checked in memory.
#pragma once

#include <minizip/ioapi.h>

#include "KesFolderImage.h"

// The functions read and write bytes; opaque points at it.
zlib_filefunc_def KesPackMemoryIo(KesBytes& bytes);
