/*
 * Each setter stores its values and then calls Refresh. Refresh runs the derived Update and
 * returns false once Cancel has set the flag, so any report made after a cancel tells its caller
 * to stop. Cancel only sets the flag, and nothing here clears it.
 */
#include "KesProgress.h"

bool KesProgress::Refresh() {
    Update();
    return !bCancelled;
}

bool KesProgress::SetText(const char* text) {
    strText = text;
    return Refresh();
}

bool KesProgress::SetRange(int minimum, int maximum) {
    iMinimum = minimum;
    iMaximum = maximum;
    return Refresh();
}

bool KesProgress::SetPosition(int position) {
    iPosition = position;
    return Refresh();
}

bool KesProgress::SetPositionAndRange(int position, int minimum, int maximum) {
    iPosition = position;
    iMinimum = minimum;
    iMaximum = maximum;
    return Refresh();
}

bool KesProgress::SetSecondaryRange(int minimum, int maximum) {
    iSecondaryMinimum = minimum;
    iSecondaryMaximum = maximum;
    return Refresh();
}

bool KesProgress::SetSecondaryPosition(int position) {
    iSecondaryPosition = position;
    return Refresh();
}

void KesProgress::Cancel() {
    bCancelled = true;
}

bool KesProgress::IsCancelled() const {
    return bCancelled;
}
