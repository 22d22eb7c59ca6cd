// The package container as the setup sees it: numbered entries, each a tree
// of folders whose data is read by exact and counted reads. Operations above
// the file level report failure by throwing KesFileException objects.
#pragma once

#include <cstdint>

class KesString;

class KesFolderFile {
public:
    virtual ~KesFolderFile() = default;

    virtual int32_t Open(bool createNew, bool forWriting) = 0;
    virtual void Close() = 0;
    virtual void Write(const void* buffer, uint32_t count) = 0;
    // Exactly count bytes, or KesFileIncompleteReadException.
    virtual void ReadExact(void* buffer, uint32_t count) = 0;
    virtual void Read(void* buffer, uint32_t count, uint32_t& countRead) = 0;
    // With an entry open, a child of the innermost open folder.
    virtual void OpenEntry(const void* key, uint32_t keyLength, bool create, bool inMemory,
                           bool locateData) = 0;
    // Closes the innermost open level; true when that was not the entry itself.
    virtual bool CloseEntry() = 0;
    virtual bool FirstChildKey(void* buffer, uint32_t length) = 0;
    virtual bool NextChildKey(void* buffer, uint32_t length) = 0;
    virtual bool IsIndexed() = 0;
    virtual uint32_t GetHeaderValue() = 0;
    virtual void GetEntrySize(uint32_t& size) = 0;
    virtual bool SeekEntry(int32_t offset, int32_t origin) = 0;
    virtual void IncrementCounter() = 0;
    virtual int32_t GetCounter() = 0;
    virtual bool IsEntryAvailable(uint32_t index) = 0;

    // A 32-bit length and that many bytes; a zero byte ends the text early.
    // A length that cannot be read at all reads as the empty string.
    void ReadString(KesString& out);
};

// Opens entry index of an install package, keyed by its index, with the read
// position at its data: what every reader of a package does.
void KesOpenPackageEntry(KesFolderFile& folder, uint32_t index);
