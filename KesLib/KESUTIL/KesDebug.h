// Logged trace points: each text goes to the debugger output and to the debug
// log file "c:\debug.txt", which the first write of each run starts afresh.
#pragma once

// Formats like wvsprintfA (at most 1023 characters) and writes the text under
// the process-wide debug lock; dropped outside the lock's lifetime.
void KesDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A logged trace point: the "file(line): " prefix and the message, as two writes.
#define KES_DEBUG_LOG(...) (KesDebugLog("%s(%d): ", __FILE__, __LINE__), KesDebugLog(__VA_ARGS__))
