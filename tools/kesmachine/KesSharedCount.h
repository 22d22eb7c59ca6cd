// The reference count of the uninstaller that all products share, as an
// uninstall lowers it.
#pragma once

enum class KesCountLowered {
    Above,   // products still rely on the uninstaller
    ToZero,  // the last one went: the count is gone and the uninstaller may go
    Missing  // there was no count to lower (it is left alone)
};

KesCountLowered KesLowerSharedRefCount();
