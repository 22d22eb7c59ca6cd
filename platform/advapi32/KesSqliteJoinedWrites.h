// A VFS over the host's default one that joins each write-ahead log frame's
// header with the page written right after it into one host write. SQLite
// writes the two apart, and a registry value costs two frames: four system
// calls become two. Bytes are held back only from one write to the next
// within the log, never across any other call on the file, so that what other
// processes can see is the same.
#pragma once

namespace kes::registry {

// The VFS name to open connections with; registered on first use, null when
// it could not be.
const char* JoinedWritesVfs();

}  // namespace kes::registry
