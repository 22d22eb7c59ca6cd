// Lets the thread's pending window messages through while an entry is
// extracted, so that the wizard keeps repainting during a long entry.
#pragma once

void KesZipLetMessagesThrough();
