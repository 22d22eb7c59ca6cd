// minizip I/O functions over a byte vector: the joined archive read in memory.
#pragma once

#include <minizip/ioapi.h>

#include "KesFolderImage.h"

// The functions read and write bytes; opaque points at it.
zlib_filefunc_def KesInfoMemoryIo(KesBytes& bytes);
