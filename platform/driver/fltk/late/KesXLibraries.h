// The X libraries are loaded when a window is first to be shown, not when the
// program starts: a headless install never maps them, which was a quarter of
// its start-up. Where stubs cannot be built, they are linked as before.
#pragma once

#include <string>

// Loads them once; false, with the loader's reason in why, when they cannot be.
bool KesLoadXLibraries(std::string& why);
