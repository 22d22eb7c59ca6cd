// A compiled folder file over any KesFile: a header with a signature, a type
// code and a table of entry offsets, then the entries, each a folder read by
// KesFileFolderRead. An entry is reached with one table lookup and one seek.
#pragma once

#include <cstdint>
#include <vector>

#include "KesFolderFile.h"

class KesFile;
class KesFileFolderRead;
class KesFileStream;

class KesCompiledFile : public virtual KesFolderFile {
public:
    // ownsFile: Close and the destructor delete the file object.
    KesCompiledFile(KesFile* file, uint32_t headerValue, bool ownsFile, uint32_t typeCode);
    ~KesCompiledFile() override;
    KesCompiledFile(const KesCompiledFile&) = delete;
    KesCompiledFile& operator=(const KesCompiledFile&) = delete;

    // Reads the header and the table. forWriting opens the file for reading
    // and writing so that data items can be rewritten in place; containers
    // are not created here (createNew fails).
    virtual int32_t OpenContainer(bool createNew, bool forWriting, bool streaming);

    int32_t Open(bool createNew, bool forWriting) override;
    void Close() override;
    void Write(const void* buffer, uint32_t count) override;
    void ReadExact(void* buffer, uint32_t count) override;
    void Read(void* buffer, uint32_t count, uint32_t& countRead) override;
    void OpenEntry(const void* key, uint32_t keyLength, bool create, bool inMemory,
                   bool locateData) override;
    bool CloseEntry() override;
    // With no entry open: the keys of the entries present, in table order.
    bool FirstChildKey(void* buffer, uint32_t length) override;
    bool NextChildKey(void* buffer, uint32_t length) override;
    bool IsIndexed() override { return true; }
    uint32_t GetHeaderValue() override { return iHeaderValue; }
    void GetEntrySize(uint32_t& size) override;
    bool SeekEntry(int32_t offset, int32_t origin) override;
    void IncrementCounter() override { ++iCounter; }
    int32_t GetCounter() override { return iCounter; }
    bool IsEntryAvailable(uint32_t) override { return true; }

    bool IsCompressed() const { return bCompressed; }
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(entryTable.size()); }
    // The table slot of an entry: its offset in the data area, or KesEmptySlot.
    uint32_t GetEntryOffset(uint32_t index) const { return entryTable.at(index); }

private:
    bool ReadHeader(bool streaming);
    bool ReadExactFromMain(void* buffer, uint32_t count, bool streaming);
    void FailOpen();

    KesFileFolderRead* pCurrentEntry = nullptr;
    bool bForWriting = false;
    bool bIsOpen = false;
    bool bOwnsFile;
    KesFile* pFile;
    KesFileStream* pMainStream = nullptr;
    uint32_t iEnumIndex = 0;
    uint32_t iHeaderValue;
    std::vector<uint32_t> entryTable;
    uint32_t iContainerSize = 0;
    int32_t iCounter = 0;
    uint32_t iTypeCode;
    bool bCompressed = false;
};
