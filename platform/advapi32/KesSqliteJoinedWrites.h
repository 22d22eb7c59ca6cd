// A VFS over the host's default one that joins the write-ahead log's writes
// of one commit into one host write. SQLite writes each frame's header and
// page apart, and a registry value costs two frames: four system calls become
// one. Bytes are held back only from one write to the next within the log,
// never across any other call on the file nor past the last frame of a
// commit, so that what other connections and processes see is the same.
#pragma once

namespace kes::registry {

// The VFS name to open connections with; registered on first use, null when
// it could not be.
const char* JoinedWritesVfs();

}  // namespace kes::registry
