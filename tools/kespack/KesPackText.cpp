/*
 * Helpers that tidy and check text: trimming spaces, tabs and line ends, lowering case one byte at
 * a time, and reading a decimal or 0x number that must fit in 32 bits. Bad numbers throw
 * std::runtime_error, using the caller's what as the name.
 */
#include "KesPackText.h"

#include <cctype>
#include <stdexcept>

std::string KesPackTrim(const std::string& text) {
    // Empty text, or text made only of whitespace, has no first character and yields "".
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string KesPackLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

uint64_t KesPackNumber(const std::string& text, const char* what) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Capping the digits at 8 hex or 10 decimal keeps the sum below 2^64, so the range check after
    // the loop sees the true value. "0x" alone is not read as hex and fails as a non-digit.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u))
        throw std::runtime_error(std::string(what) + " is not a 32-bit number: " + text);
    uint64_t value = 0;
    for (const char c : digits) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : hex && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (digit < 0)
            throw std::runtime_error(std::string(what) + " is not a number: " + text);
        // For example "0x1F" gives 1, then 1*16+15 = 31.
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    if (value > 0xFFFFFFFFull)
        throw std::runtime_error(std::string(what) + " is not a 32-bit number: " + text);
    return value;
}
