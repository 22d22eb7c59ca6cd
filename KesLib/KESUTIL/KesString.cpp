/*
 * Implements KesString's copying, appending and suffix operations. Every write builds a new
 * exact-size buffer (the length plus the terminating NUL), fills it and only then frees the old
 * one. That way a source pointing into the string's own text stays readable during the copy. A
 * string with no buffer reads as "" through the const char* conversion, which Append and EndsWith
 * use instead of the null pointer.
 */
#include "KesString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kFormatBufferSize = 1000;

// Only the ASCII letters A to Z fold; every other byte, accented ones included, compares as it is.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Null arguments are read as the empty text rather than dereferenced.
const char* OrEmpty(const char* text) {
    return text ? text : "";
}

// Compares exactly count bytes without stopping at a NUL, so both texts must hold at least count
// characters; EndsWith ensures this by checking the lengths first.
bool SameText(const char* a, const char* b, unsigned count, bool caseSensitive) {
    for (unsigned i = 0; i < count; ++i) {
        const char x = caseSensitive ? a[i] : FoldAscii(a[i]);
        const char y = caseSensitive ? b[i] : FoldAscii(b[i]);
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

KesString::KesString(const char* source) {
    if (source) {
        CopyFrom(source, static_cast<unsigned>(std::strlen(source)));
    }
}

KesString::KesString(const KesString& other) {
    if (other.length > 0) {
        CopyFrom(other.text, other.length);
    }
}

KesString::~KesString() {
    Empty();
}

KesString& KesString::operator=(const char* source) {
    if (source != nullptr && source == text) {
        return *this;
    }
    if (source) {
        CopyFrom(source, static_cast<unsigned>(std::strlen(source)));
    } else {
        Empty();
    }
    return *this;
}

KesString& KesString::operator=(const KesString& other) {
    if (text == other.text) {
        return *this;
    }
    if (other.length > 0) {
        CopyFrom(other.text, other.length);
    } else {
        Empty();
    }
    return *this;
}

void KesString::Assign(const char* source, unsigned count) {
    if (source != nullptr && source == text) {
        return;
    }
    if (count == 0 || source == nullptr) {
        Empty();
        return;
    }
    // The copy stops at an embedded NUL. Example: Assign("ab", 5) finds the NUL at offset 2,
    // copies 2 bytes into a 6-byte zero-filled buffer and sets the length to 2.
    const void* end = std::memchr(source, '\0', count);
    const size_t copied = end ? static_cast<size_t>(static_cast<const char*>(end) - source) : count;
    char* buffer = new char[size_t{count} + 1];
    std::memcpy(buffer, source, copied);
    std::memset(buffer + copied, 0, size_t{count} + 1 - copied);
    delete[] text;
    text = buffer;
    length = static_cast<uint32_t>(copied);
}

void KesString::Adopt(char* buffer) {
    Empty();
    if (buffer == nullptr) {
        return;
    }
    text = buffer;
    // The length is measured, not passed, so the buffer must be NUL-terminated.
    length = static_cast<uint32_t>(std::strlen(buffer));
}

KesString& KesString::operator+=(const KesString& other) {
    // An empty other converts to "", so its zero-byte copy reads a valid pointer.
    Append(other, other.length);
    return *this;
}

KesString& KesString::operator+=(const char* tail) {
    tail = OrEmpty(tail);
    Append(tail, static_cast<unsigned>(std::strlen(tail)));
    return *this;
}

void KesString::Empty() {
    delete[] text;
    text = nullptr;
    length = 0;
}

void KesString::Format(const char* format, ...) {
    char output[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(output, sizeof output, format, arguments);
    va_end(arguments);
    // A result of 1000 characters or more, or a format error, leaves the string unchanged.
    // Formatting into the local buffer first lets the format be this string's own text.
    if (written >= 0 && static_cast<size_t>(written) < sizeof output) {
        *this = output;
    }
}

KesString KesString::Left(unsigned count) const {
    // Example: "abcdef".Left(2) gives "ab"; Left(6) or more returns a copy of the whole string.
    if (count >= length) {
        return *this;
    }
    KesString result;
    result.Assign(text, count);
    return result;
}

KesString KesString::Right(unsigned count) const {
    if (count >= length) {
        return *this;
    }
    KesString result;
    // Example: for "abcdef", Right(2) starts at text + 4 and gives "ef".
    result.Assign(text + (length - count), count);
    return result;
}

bool KesString::EnsureSuffix(const char* suffix, bool caseSensitive) {
    suffix = OrEmpty(suffix);
    const auto suffixLength = static_cast<unsigned>(std::strlen(suffix));
    // An empty suffix always counts as present, so nothing is appended and the result is false.
    if (EndsWith(suffix, suffixLength, caseSensitive)) {
        return false;
    }
    Append(suffix, suffixLength);
    return true;
}

bool KesString::RemoveSuffix(const char* suffix, bool caseSensitive) {
    suffix = OrEmpty(suffix);
    const auto suffixLength = static_cast<unsigned>(std::strlen(suffix));
    if (!EndsWith(suffix, suffixLength, caseSensitive)) {
        return false;
    }
    // An empty suffix counts as found and is reported true without changing the string. Example:
    // "C:\Temp\" with suffix "\" becomes Left(7), "C:\Temp".
    if (suffixLength > 0) {
        *this = Left(length - suffixLength);
    }
    return true;
}

void KesString::AppendPath(const char* name) {
    // Example: "C:\Temp" plus "a.txt" gives "C:\Temp\a.txt"; "C:\Temp\" gains no second backslash.
    EnsureSuffix("\\", true);
    *this += name;
}

void KesString::CopyFrom(const char* source, unsigned count) {
    // The source may lie inside the old buffer: free that only after the copy.
    char* buffer = new char[size_t{count} + 1];
    std::memcpy(buffer, source, count);
    buffer[count] = '\0';
    delete[] text;
    text = buffer;
    length = count;
}

void KesString::Append(const char* tail, unsigned tailLength) {
    // The new buffer stays owned by the holder until it is complete; the tail
    // may be this string's own text, so the old buffer goes only afterwards.
    const size_t newLength = size_t{length} + tailLength;
    std::unique_ptr<char[]> buffer(new char[newLength + 1]);
    std::memcpy(buffer.get(), static_cast<const char*>(*this), length);
    std::memcpy(buffer.get() + length, tail, tailLength);
    buffer[newLength] = '\0';
    delete[] text;
    text = buffer.release();
    length = static_cast<uint32_t>(newLength);
}

bool KesString::EndsWith(const char* suffix, unsigned suffixLength, bool caseSensitive) const {
    if (length < suffixLength) {
        return false;
    }
    return SameText(static_cast<const char*>(*this) + (length - suffixLength), suffix, suffixLength,
                    caseSensitive);
}
