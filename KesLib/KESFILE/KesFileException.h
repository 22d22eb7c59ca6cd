// Exceptions of the file library: empty objects thrown by value by the
// container and folder layers. Constructing one leaves a trace point.
#pragma once

class KesFileException {};

// A condition the caller may survive.
class KesFileNonFatalException : public KesFileException {
public:
    KesFileNonFatalException();
};

// Fewer bytes were available than required, or a folder has no data item.
class KesFileIncompleteReadException : public KesFileNonFatalException {
public:
    KesFileIncompleteReadException();
};

// No entry or child folder matches the requested index or key.
class KesFileFolderNotFoundException : public KesFileNonFatalException {
public:
    KesFileFolderNotFoundException();
};

// An underlying read, write, seek or stream clone failed.
class KesFileErrorException : public KesFileException {
public:
    KesFileErrorException();
};

// The structure contradicts itself: an item runs past its folder or its
// file, or data is asked of a folder that has none.
class KesFileCorruptFileException : public KesFileException {
public:
    KesFileCorruptFileException();
};
