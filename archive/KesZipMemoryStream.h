// minizip's file functions over a byte vector, so that the tools write and
// read whole archives in memory.
#pragma once

#include <minizip/ioapi.h>

#include <vector>

// The functions read and write bytes, which must outlive every archive opened
// with them; opening for creation empties it.
zlib_filefunc_def KesZipMemoryIo(std::vector<unsigned char>& bytes);
