// Reads one folder of a container: finds its data item and reads or moves
// within it, opens child folders by key (forward only, in stored order) and
// lists the keys of its children. Open children form a chain; everything but
// LocateData and ReleaseData is handed down to the innermost open folder.
#pragma once

#include "KesFileFolder.h"

class KesFileFolderRead : public KesFileFolder {
public:
    // Takes over the stream, which stands on the folder's first byte.
    KesFileFolderRead(KesFileStream* stream, uint32_t folderLength);
    ~KesFileFolderRead() override;

    void ReleaseData() override;
    void Write(const void* buffer, uint32_t count) override;
    void Read(void* buffer, uint32_t count, uint32_t& countRead) override;
    bool FirstChildKey(void* buffer, uint32_t length) override;
    bool NextChildKey(void* buffer, uint32_t length) override;
    void OpenChild(const void* key, uint32_t keyLength, bool create, bool inMemory,
                   bool locateData) override;
    bool CloseChild() override;
    void GetDataSize(uint32_t& size) override;
    bool SeekData(int32_t offset, int32_t origin) override;
    void LocateData() override;

private:
    KesFileStream* MakeChildStream(bool inMemory, uint32_t length);

    uint32_t iFolderLength;
    uint32_t iScanPosition = 0;
    uint32_t iDataPosition = 0;
    uint32_t iDataSize = 0;
    KesFileStream* pDataStream = nullptr;
    KesFileStream* pEnumStream = nullptr;
    uint32_t iEnumPosition = 0;
};
