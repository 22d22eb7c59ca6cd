/*
 * The cursor starts as a clone of the base stream; the folder owns and deletes both.
 */
#include "KesFileFolder.h"

#include "KesFileStream.h"

KesFileFolder::KesFileFolder(KesFileStream* stream) : pBaseStream(stream) {
    pBaseStream->Clone(pCursor);
}

KesFileFolder::~KesFileFolder() {
    delete pCursor;
    delete pBaseStream;
}
