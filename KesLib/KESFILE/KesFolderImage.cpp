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

KesBytes KesFolderImage::Serialize() const {
    KesBytes out;
    for (const auto& item : items) {
        KesBytes body = item->key;
        const KesBytes content = item->folder ? item->folder->Serialize() : item->data;
        body.insert(body.end(), content.begin(), content.end());
        if (body.size() > KesItemLengthMask)
            throw std::length_error("folder item too large");
        unsigned char header[4];
        KesPutLe32(header, item->flags | static_cast<uint32_t>(body.size()));
        out.insert(out.end(), header, header + 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}
