/*
 * Passes a run's result to the current display driver, with null sent as an empty string.
 */
#include "KesDisplayDriver.h"
#include "KesUser32.h"

void KesReportRunResult(LPCSTR result) {
    KesCurrentDisplayDriver().RunEnded(result ? result : "");
}
