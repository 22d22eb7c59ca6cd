// What killed runs leave behind: the temporary files and folders of the
// program's kinds that no live process claims, in the machine's temporary
// folder or in a folder that files are written to.
#pragma once

#include <initializer_list>

// Removes every entry of the temporary folder that matches one of the
// patterns ("KST*.tmp") and that no live process claims, folders with all
// they hold. What a live run claims is left alone.
void KesRemoveAbandonedTemporaries(std::initializer_list<const char*> patterns);
// The same in a folder that files are written to, files only: a folder there
// is the user's.
void KesRemoveAbandonedIn(const char* folder, std::initializer_list<const char*> patterns);

// Removes the folder and everything below it, read-only files included.
// Links are removed, never followed.
void KesRemoveFolderTree(const char* folder);
