// Word wrapping as a static text control does it: lines break at line
// feeds and between words; a word wider than the line breaks where it
// reaches the edge. What does not fit below is left to clipping.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// measure gives a text's width in the same units as width.
std::vector<std::string> KesWrapWords(std::string_view text, int width,
                                      const std::function<int(std::string_view)>& measure);
