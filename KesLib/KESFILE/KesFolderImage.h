// The write side of a folder: items built in memory and laid out in the
// stored format (item header, then body), in the order they were added.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

using KesBytes = std::vector<unsigned char>;

class KesFolderImage {
public:
    KesFolderImage();
    ~KesFolderImage();
    KesFolderImage(const KesFolderImage&) = delete;
    KesFolderImage& operator=(const KesFolderImage&) = delete;

    // A data item; only the first one of a folder is the folder's data.
    void AddData(KesBytes bytes);
    // A child folder found by its key.
    KesFolderImage& AddChild(KesBytes key);
    // A child without a key, passed over by keyed lookups.
    KesFolderImage& AddUnkeyed();

    // Bytes of the folder content.
    uint64_t SerializedSize() const;
    // Appends the folder content to out; std::length_error when an item body
    // does not fit the 30 bits of its header.
    void SerializeInto(KesBytes& out) const;

private:
    struct Item;
    std::vector<std::unique_ptr<Item>> items;
};
