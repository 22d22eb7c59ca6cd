// A check of the dialogs' texts, for the GUI test: with KES_FLTK_FIT_LOG
// naming a file, each static text drawn that does not show whole in its box
// (a line below its bottom, a word or unwrapped line wider than it) is
// written there, once for each text and box.
#pragma once

#include <string>

void KesFltkNoteUnfitText(const std::string& utf8Text, int neededWidth, int neededHeight,
                          int width, int height);
