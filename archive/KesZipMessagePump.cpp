/*
 * Drains the calling thread's pending window messages, dispatching each, without waiting.
 */
#include "KesZipMessagePump.h"

#include "KesUser32.h"

void KesZipLetMessagesThrough() {
    MSG message;
    // Returns as soon as the queue is empty, never blocking for new messages.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
