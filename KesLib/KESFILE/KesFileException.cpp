/*
 * Each constructor only writes a trace line naming its class, so every throw leaves a mark in the
 * trace, even when a caller later catches it.
 */
#include "KesFileException.h"

#include "KesTrace.h"

KesFileNonFatalException::KesFileNonFatalException() {
    KES_TRACE("KesFileNonFatalException\n");
}

KesFileIncompleteReadException::KesFileIncompleteReadException() {
    KES_TRACE("KesFileIncompleteReadException\n");
}

KesFileFolderNotFoundException::KesFileFolderNotFoundException() {
    KES_TRACE("KesFileFolderNotFoundException\n");
}

KesFileErrorException::KesFileErrorException() {
    KES_TRACE("KesFileErrorException\n");
}

KesFileCorruptFileException::KesFileCorruptFileException() {
    KES_TRACE("KesFileCorruptFileException\n");
}
