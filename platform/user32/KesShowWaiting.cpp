// A wait for another program, told to the display driver.
#include "KesDisplayDriver.h"

void KesShowWaiting(LPCSTR reason) {
    KesCurrentDisplayDriver().ShowWaiting(reason ? reason : "");
}
