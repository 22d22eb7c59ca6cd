// The container with its folders: every entry, child, data item and key of
// any file is read without harm, directly and behind a trailer.
#include "KesCompiledFile.h"
#include "KesContainerWalk.h"
#include "KesFuzzFile.h"
#include "KesPackageFormat.h"
#include "KesWin32File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KesWin32File file(KesFuzzWrite(data, size).c_str());
    KesCompiledFile container(&file, 0, false, KesInstallPackageType);
    if (container.Open(false, false)) {
        KesWalkContainer(container);
        container.Close();
    }
    return 0;
}
