// A folder of a container: its own data, and child folders found by key.
#pragma once

#include <cstdint>

class KesFolder {
public:
    virtual ~KesFolder() = default;
    virtual void ReleaseData() = 0;
    virtual void Write(const void* buffer, uint32_t count) = 0;
    virtual void Read(void* buffer, uint32_t count, uint32_t& countRead) = 0;
    virtual bool FirstChildKey(void* buffer, uint32_t length) = 0;
    virtual bool NextChildKey(void* buffer, uint32_t length) = 0;
    // In the reading folder, create is only passed down the chain of open children.
    virtual void OpenChild(const void* key, uint32_t keyLength, bool create, bool inMemory,
                           bool locateData) = 0;
    virtual bool CloseChild() = 0;
    virtual void GetDataSize(uint32_t& size) = 0;
    // In the reading folder, false when the target lies outside the data.
    virtual bool SeekData(int32_t offset, int32_t origin) = 0;
    // Defaults for implementations that have neither flags nor a value: no flag set, value zero.
    virtual bool QueryFlag(int32_t) { return false; }
    virtual int32_t QueryValue() { return 0; }
};
