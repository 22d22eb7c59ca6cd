// CopyDataStream: one disk's share of the data archive, folder 2 of its
// container, onto the end of the temporary archive.

#include <cstdint>
#include <memory>

#include "KesCompiledFile.h"
#include "KesPackageFormat.h"
#include "KesProgress.h"
#include "KesSetup.h"
#include "KesWin32File.h"

namespace {

constexpr uint32_t kBlockSize = 65536;

// Closes the open entry on every way out, also when a read throws.
class EntryCloser {
public:
    explicit EntryCloser(KesFolderFile& folder) : rFolder(folder) {}
    ~EntryCloser() {
        try {
            rFolder.CloseEntry();
        } catch (...) {
            // The container is being abandoned anyway.
        }
    }
    EntryCloser(const EntryCloser&) = delete;
    EntryCloser& operator=(const EntryCloser&) = delete;

private:
    KesFolderFile& rFolder;
};

int Percent(uint64_t copied, uint64_t size) {
    if (size == 0 || copied >= size)
        return 100;
    return static_cast<int>(copied * 100 / size);
}

}  // namespace

bool KesSetup::CopyDataStream(KesCompiledFile* container, const char* archivePath,
                              KesProgress* progress, bool append) {
    KesFolderFile& folder = *container;
    KesOpenPackageEntry(folder, KesDataEntry);
    const EntryCloser entryCloser(folder);
    uint32_t size = 0;
    folder.GetEntrySize(size);

    const auto archive = std::make_unique<KesWin32File>(KesString(archivePath));
    // The archive is the empty file its name was made with, never one made
    // anew under that name: nothing is created here.
    if (!archive->Open(KesOpenWrite | KesOpenDenyWrite)) {
        ReportError(4);
        return false;
    }
    archive->Seek(0, append ? KesSeekEnd : KesSeekStart);

    const auto buffer = std::make_unique<char[]>(kBlockSize);
    uint64_t copied = 0;
    uint32_t count = 0;
    folder.Read(buffer.get(), kBlockSize, count);
    while (count != 0) {
        uint32_t written = 0;
        // A short write would only show later as a damaged archive: say so now.
        if (!archive->Write(buffer.get(), count, written) || written != count) {
            ReportError(4);
            return false;
        }
        copied += count;
        if (!progress->SetPosition(Percent(copied, size)))
            return false;
        folder.Read(buffer.get(), kBlockSize, count);
    }
    return true;
}
