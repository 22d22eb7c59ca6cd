/*
 * Drives every reading path of a container recursively. Entry indices run up to the entry count
 * plus two, capped at 64, and each is opened both streamed and in memory. WalkFolder reads the
 * data to its end, rereads a string from the start, counts child keys, and descends into children
 * 0 to 3 and into the keyless lookup. Each library exception is caught where it arises, so a
 * broken item ends only its own step.
 */
#include "KesContainerWalk.h"

#include "KesCompiledFile.h"
#include "KesFile.h"
#include "KesFileException.h"
#include "KesPackageFormat.h"
#include "KesString.h"

namespace {

size_t WalkFolder(KesCompiledFile& container, int depth) {
    size_t total = 0;
    try {
        uint32_t size = 0;
        container.GetEntrySize(size);
        char buffer[64];
        uint32_t got = 0;
        do {
            container.Read(buffer, sizeof buffer, got);
            total += got;
        } while (got > 0);
        container.SeekEntry(0, KesSeekStart);
        KesString text;
        container.ReadString(text);
    } catch (const KesFileException&) {
    }
    // The depth cap of 8 bounds recursion when items nest deeply.
    if (depth > 8)
        return total;
    unsigned char key[4];
    int children = 0;
    try {
        // At most 16 keys are counted, so a very long or endless key chain cannot hang the walk.
        for (bool more = container.FirstChildKey(key, 4); more && children < 16;
             more = container.NextChildKey(key, 4))
            ++children;
    } catch (const KesFileException&) {
    }
    // Every child in stored order, forward only, then any child at all.
    for (uint32_t wanted = 0; wanted < 4; ++wanted) {
        unsigned char lookup[4];
        KesPutLe32(lookup, wanted);
        try {
            // Odd keys open in memory and even ones streamed, so both paths are taken at every
            // level.
            container.OpenEntry(lookup, 4, false, wanted % 2 == 1, true);
        } catch (const KesFileException&) {
            continue;
        }
        total += WalkFolder(container, depth + 1);
        container.CloseEntry();
    }
    try {
        // A null key of length 0 asks for any child.
        container.OpenEntry(nullptr, 0, false, false, true);
        total += WalkFolder(container, depth + 1);
        container.CloseEntry();
    } catch (const KesFileException&) {
    }
    return total;
}

}  // namespace

size_t KesWalkContainer(KesCompiledFile& container) {
    size_t total = 0;
    for (uint32_t index = 0; index < container.GetEntryCount() + 2 && index < 64; ++index) {
        for (const bool inMemory : {false, true}) {
            unsigned char key[4];
            KesPutLe32(key, index);
            try {
                container.OpenEntry(key, 4, false, inMemory, true);
            } catch (const KesFileException&) {
                continue;
            }
            total += WalkFolder(container, 0);
            // Closes until CloseEntry returns false, so nothing stays open even if an exception
            // skipped a close inside WalkFolder.
            while (container.CloseEntry()) {
            }
        }
    }
    return total;
}
