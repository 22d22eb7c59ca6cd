/*
 * Appends a line to the file that KES_FLTK_FIT_LOG names for each text that does not fit its box,
 * writing each distinct text, needed size and box only once per run.
 */
#include "KesFltkFitCheck.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

void KesFltkNoteUnfitText(const std::string& utf8Text, int neededWidth, int neededHeight,
                          int width, int height) {
    // Read once, on the first call; a later change to the environment is not seen.
    static const char* const log = std::getenv("KES_FLTK_FIT_LOG");
    if (!log || !*log)
        return;
    static std::set<std::string> noted;
    const std::string line = "\"" + utf8Text + "\" needs " + std::to_string(neededWidth) + "x" +
                             std::to_string(neededHeight) + " pixels in a box of " +
                             std::to_string(width) + "x" + std::to_string(height);
    // A repeat of the same text with the same needed size and box writes nothing.
    if (!noted.insert(line).second)
        return;
    if (FILE* file = std::fopen(log, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}
