// The trailer of an appended package: any file either opens with a region
// inside it or is refused, and reads never leave the region.
#include <cstdlib>
#include <vector>

#include "KesEmbeddedFile.h"
#include "KesFuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KesEmbeddedFile file(KesFuzzWrite(data, size).c_str());
    if (!file.Open(KesOpenRead))
        return 0;
    std::vector<char> buffer(4096);
    size_t total = 0;
    for (uint32_t got = 0; file.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), got);)
        total += got;
    if (total + 20 > size)
        std::abort();
    file.Seek(-1, KesSeekStart);
    file.Seek(0, KesSeekEnd);
    file.Close();
    return 0;
}
