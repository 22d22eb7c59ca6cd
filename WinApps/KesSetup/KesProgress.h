// How the installation reports what it does and how far it has come, and
// learns that the user wants it to stop. Every setter shows the new state and
// returns false once the user has cancelled.
#pragma once

#include "KesString.h"

class KesProgress {
public:
    KesProgress() = default;
    virtual ~KesProgress() = default;
    KesProgress(const KesProgress&) = delete;
    KesProgress& operator=(const KesProgress&) = delete;

    virtual bool SetText(const char* text);
    virtual bool SetRange(int minimum, int maximum);
    virtual bool SetPosition(int position);
    virtual bool SetPositionAndRange(int position, int minimum, int maximum);
    virtual bool SetSecondaryRange(int minimum, int maximum);
    virtual bool SetSecondaryPosition(int position);
    virtual void Cancel();
    virtual bool IsCancelled() const;
    virtual void Update() = 0;

protected:
    // Shows the state, then answers whether the caller may go on; the flag is
    // read after the update, which may itself have delivered the cancel.
    bool Refresh();

    KesString strText;
    int iMinimum = 0;
    int iMaximum = 100;
    int iPosition = 0;
    int iSecondaryMinimum = 0;
    int iSecondaryMaximum = 0;
    int iSecondaryPosition = 0;
    bool bCancelled = false;
};
