#include "KesFltkTextWrap.h"

#include <algorithm>

namespace {

// UTF-8: where the character after `at` starts.
size_t NextCharacter(std::string_view text, size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// The longest start of a word that fits, at least one character.
size_t FittingPart(std::string_view word, int width,
                   const std::function<int(std::string_view)>& measure) {
    size_t fits = NextCharacter(word, 0);
    for (size_t next = NextCharacter(word, fits);
         fits < word.size() && measure(word.substr(0, next)) <= width;
         next = NextCharacter(word, next))
        fits = next;
    return fits;
}

void WrapParagraph(std::string_view paragraph, int width,
                   const std::function<int(std::string_view)>& measure,
                   std::vector<std::string>& lines) {
    const size_t first = lines.size();
    std::string line;  // empty until a word is on it
    size_t at = 0;
    for (;;) {
        const size_t wordStart = paragraph.find_first_not_of(' ', at);
        if (wordStart == std::string_view::npos)
            break;  // blanks at the end of a line are not shown
        const size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
        // The blanks before the word go with it, except at the start of a wrapped line.
        std::string candidate = line + std::string(paragraph.substr(at, wordEnd - at));
        if (measure(candidate) <= width) {
            line = std::move(candidate);
            at = wordEnd;
        } else if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
            at = wordStart;
        } else {
            // Alone on its line and still too wide: broken at the edge.
            const std::string blanks(paragraph.substr(at, wordStart - at));
            const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
            const size_t fits = FittingPart(word, width - measure(blanks), measure);
            lines.push_back(blanks + std::string(word.substr(0, fits)));
            at = wordStart + fits;
        }
    }
    // An empty paragraph is an empty line; a word broken at its end leaves none.
    if (!line.empty() || lines.size() == first)
        lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> KesWrapWords(std::string_view text, int width,
                                      const std::function<int(std::string_view)>& measure) {
    std::vector<std::string> lines;
    while (true) {
        const size_t end = text.find_first_of("\r\n");
        WrapParagraph(text.substr(0, end), width, measure, lines);
        if (end == std::string_view::npos)
            break;
        // "\r\n" is one line end.
        const size_t skip = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        text.remove_prefix(end + skip);
    }
    return lines;
}
