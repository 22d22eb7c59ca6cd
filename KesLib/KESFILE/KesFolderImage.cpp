/*
 * Builds folders as trees of items in memory and writes them in the layout KesFileFolderRead
 * parses. Each item is written as a 4-byte header with its flags and body length, then the key,
 * then either the nested folder's content or the raw data. A child's length is only known once its
 * own content is sized, so SerializeInto asks SerializedSize of each nested folder before writing
 * it.
 */
#include "KesFolderImage.h"

#include <stdexcept>

#include "KesPackageFormat.h"

struct KesFolderImage::Item {
    uint32_t flags = 0;
    KesBytes key;
    KesBytes data;
    std::unique_ptr<KesFolderImage> folder;
};

KesFolderImage::KesFolderImage() = default;
KesFolderImage::~KesFolderImage() = default;

void KesFolderImage::AddData(KesBytes bytes) {
    auto item = std::make_unique<Item>();
    item->flags = KesItemData;
    item->data = std::move(bytes);
    items.push_back(std::move(item));
}

KesFolderImage& KesFolderImage::AddChild(KesBytes key) {
    auto item = std::make_unique<Item>();
    item->key = std::move(key);
    item->folder = std::make_unique<KesFolderImage>();
    items.push_back(std::move(item));
    return *items.back()->folder;
}

KesFolderImage& KesFolderImage::AddUnkeyed() {
    auto item = std::make_unique<Item>();
    item->flags = KesItemUnkeyed;
    item->folder = std::make_unique<KesFolderImage>();
    items.push_back(std::move(item));
    return *items.back()->folder;
}

// Each item costs its 4-byte header plus key and body, counted recursively. Example: a child with
// a 2-byte key holding 5 bytes of data is 4+2+(4+5) = 15.
uint64_t KesFolderImage::SerializedSize() const {
    uint64_t size = 0;
    for (const auto& item : items)
        size += 4 + item->key.size() +
                (item->folder ? item->folder->SerializedSize() : item->data.size());
    return size;
}

void KesFolderImage::SerializeInto(KesBytes& out) const {
    for (const auto& item : items) {
        const uint64_t body =
            item->key.size() + (item->folder ? item->folder->SerializedSize() : item->data.size());
        // The limit applies to each item's own body; a folder's total is not bounded here.
        if (body > KesItemLengthMask)
            throw std::length_error("folder item too large");
        unsigned char header[4];
        KesPutLe32(header, item->flags | static_cast<uint32_t>(body));
        out.insert(out.end(), header, header + 4);
        out.insert(out.end(), item->key.begin(), item->key.end());
        if (item->folder)
            item->folder->SerializeInto(out);
        else
            out.insert(out.end(), item->data.begin(), item->data.end());
    }
}
