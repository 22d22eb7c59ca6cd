// Whether a folder can take a product's files, judged from its path before
// anything is written: the setup's destination page and kesinstall's --dir
// refuse the same destinations, with the same words of the string table.
#pragma once

#include <cstddef>
#include <string>

#include "KesWin32Types.h"

struct KesDestinationCheck {
    UINT problemText = 0;  // the string-table text that tells the user why; 0: none
    std::string value;     // what that text names (Windows-1252)
    std::string fullPath;  // the destination made full, when it can take the files
};

// typed: the destination as the user gave it (Windows-1252), not empty.
// longestName: the length of the longest name (with its folders) of the
// files that go there. example: a full path the user could take, named when
// one is asked for.
KesDestinationCheck KesCheckDestination(const char* typed, size_t longestName,
                                        const std::string& example);

// The user's words for the check's problem, from the string table of module.
std::string KesDestinationProblemText(HINSTANCE module, const KesDestinationCheck& check);

// The program-files folder of the machine ("ProgramFilesDir"), or "C:\".
std::string KesProgramFilesFolder();
