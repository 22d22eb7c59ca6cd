#include "KesPackDescription.h"

#include <stdexcept>

#include "KesPackageFormat.h"

namespace {

void PutNumber(KesBytes& out, uint32_t value) {
    unsigned char bytes[4];
    KesPutLe32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void PutString(KesBytes& out, const std::string& text) {
    // A zero byte would end the text early when it is read back.
    if (text.find('\0') != std::string::npos)
        throw std::runtime_error("texts of the description cannot hold a zero byte");
    PutNumber(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

KesBytes KesPackDescribe(const KesPackManifest& manifest, uint32_t diskCount) {
    KesBytes out;
    PutNumber(out, diskCount);
    PutString(out, manifest.productName);
    PutNumber(out, static_cast<uint32_t>(manifest.reserved1));
    PutNumber(out, static_cast<uint32_t>(manifest.reserved2));
    PutString(out, manifest.destination);
    PutString(out, manifest.reserved);
    PutNumber(out, static_cast<uint32_t>(manifest.files.size()));
    for (const KesPackFile& file : manifest.files) {
        PutString(out, file.name);
        out.push_back(static_cast<unsigned char>(file.destination));
        out.push_back(static_cast<unsigned char>(file.role));
    }
    return out;
}
