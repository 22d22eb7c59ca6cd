// The one string type: an owning, NUL-terminated single-byte (ANSI) text with
// deep copies and exact-size buffers. An empty string may hold no buffer at
// all; every reader sees it as "".
#pragma once

#include "KesWin32Types.h"

class KesString {
public:
    KesString() = default;
    KesString(const char* text);  // NOLINT(google-explicit-constructor): used like a literal
    KesString(const KesString& other);
    // Loads text id of the string table (see LoadText).
    explicit KesString(UINT id);
    ~KesString();

    KesString& operator=(const char* text);
    KesString& operator=(const KesString& other);

    // At most count characters of text (fewer when text ends earlier).
    void Assign(const char* text, unsigned count);
    // Takes over a buffer allocated with new char[].
    void Adopt(char* buffer);
    KesString& operator+=(const KesString& other);
    KesString& operator+=(const char* text);
    void Empty();

    // printf-style into 1000 characters; output that does not fit leaves the
    // string as it was. The format may be this string's own text.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Text id of the string table used as the format for the arguments.
    void FormatText(UINT id, ...);
    // Text id of the running application's string table (false, string
    // unchanged, when no application is registered for this thread).
    bool LoadText(UINT id);
    // Text id of module's string table; false when it is missing or empty.
    bool LoadText(HINSTANCE module, UINT id);

    KesString Left(unsigned count) const;
    KesString Right(unsigned count) const;
    bool EnsureSuffix(const char* suffix, bool caseSensitive);
    bool RemoveSuffix(const char* suffix, bool caseSensitive);
    // Joins a directory path and a name with exactly one backslash between them.
    void AppendPath(const char* name);

    operator const char*() const { return text ? text : ""; }  // NOLINT: reads like a C string
    unsigned GetLength() const { return length; }

private:
    void CopyFrom(const char* source, unsigned count);
    void Append(const char* tail, unsigned tailLength);
    bool EndsWith(const char* suffix, unsigned suffixLength, bool caseSensitive) const;

    char* text = nullptr;
    uint32_t length = 0;
};
