// A key read from the terminal as the stroke a user's keyboard makes: the
// dialog keys, the edit's keys, and characters in Windows-1252. Alt+letter
// reaches a terminal as Escape and the letter.
#pragma once

#include "KesKeyStroke.h"

class KesTextTerminal;

enum class KesTextKey { None, Stroke, Resize };

// Reads one key within timeoutMs.
KesTextKey KesReadTextKey(KesTextTerminal& terminal, int timeoutMs, KesKeyStroke& stroke);

// The stroke of a key as curses gives it (a character, or a function key
// when functionKey); false for a key the program has no use for.
bool KesTextKeyStroke(unsigned key, bool functionKey, KesKeyStroke& stroke);
