/*
 * Reports a failed allocation by showing its byte count in a task-modal message box.
 */
#include "KesNewFailException.h"

#include "KesKernel32.h"
#include "KesUser32.h"

void KesNewFailException::Report() {
    char text[1024];
    wsprintfA(text, "New failed : %ld bytes", iSize);
    MessageBoxA(nullptr, text, "KESSEEXCEPTION", MB_TASKMODAL | MB_ICONEXCLAMATION);
}
