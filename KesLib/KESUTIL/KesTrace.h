// Ordinary trace points: they name their source file and line, then say what
// happened, and produce no output at all.
#pragma once

// Ignores its arguments; the format attribute keeps the trace texts checked.
inline void KesTrace(const char* /*format*/, ...) __attribute__((format(printf, 1, 2)));
inline void KesTrace(const char* /*format*/, ...) {}

// A trace point: the "file(line): " prefix and the message, as two calls.
#define KES_TRACE(...) (KesTrace("%s(%d): ", __FILE__, __LINE__), KesTrace(__VA_ARGS__))
