// The handler around the whole setup run: whatever escapes the run is shown
// to the user here, and the program then ends in order.
#pragma once

#include <functional>

// Runs run and reports what escapes it: a KesNewFailException or any
// KesException through its own Report (a thrown pointer is deleted after),
// a standard exception's text under the caption "Setup", and anything else as
// "Unknown Exception!" under the same caption.
void KesRunWithTopLevelHandler(const std::function<void()>& run);
