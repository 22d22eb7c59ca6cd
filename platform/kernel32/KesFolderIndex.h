// Case-insensitive lookup of names in host folders. A folder is listed once
// and its names kept by their folded Windows spelling while its inode and
// modification time stay the same; the calls that add or remove names here
// bring the index up to date themselves, so taking many new files into one
// folder does not list it again for each of them. A change made from outside
// is seen once it moves the folder's modification time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kes::kernel32 {

// The host name in folder that folds to the same Windows name as ansiName,
// the first in byte order when several do; none when no entry matches.
// listed (when given) tells whether folder was a folder that could be looked at.
std::optional<std::string> FindNoCase(const std::string& folder, std::string_view ansiName,
                                      bool* listed = nullptr);

// Whether an index of folder is held, current or not (no look at the host).
bool HoldsIndexOf(const std::string& folder);

// After this process added or removed the host entry.
void NoteAdded(const std::string& host);
void NoteRemoved(const std::string& host);
void NoteRenamed(const std::string& from, const std::string& to);

void ForgetFolderIndexes();

}  // namespace kes::kernel32
