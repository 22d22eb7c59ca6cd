// For tests only: several runs of the log within one process.
#pragma once

// Makes the next write start the log file afresh, as a new run would.
void KesDebugLogRestartForTests();
