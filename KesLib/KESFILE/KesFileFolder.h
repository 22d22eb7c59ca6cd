// A folder stored in a file: a base stream on its first byte and a cursor
// that walks its items.
#pragma once

#include "KesFolder.h"

class KesFileFolderRead;
class KesFileStream;

class KesFileFolder : public KesFolder {
public:
    // Takes over the stream.
    explicit KesFileFolder(KesFileStream* stream);
    ~KesFileFolder() override;
    KesFileFolder(const KesFileFolder&) = delete;
    KesFileFolder& operator=(const KesFileFolder&) = delete;

    void Write(const void*, uint32_t) override {}
    void Read(void*, uint32_t, uint32_t&) override {}
    bool FirstChildKey(void*, uint32_t) override { return false; }
    bool NextChildKey(void*, uint32_t) override { return false; }
    virtual void LocateData() = 0;

protected:
    KesFileFolderRead* pChild = nullptr;
    KesFileStream* pBaseStream;
    KesFileStream* pCursor = nullptr;
};
