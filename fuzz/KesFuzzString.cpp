// The string reader: any data item read as a run of strings and numbers ends
// in a clean exception or at the end, with memory bounded by the data.
#include "KesCompiledFile.h"
#include "KesContainerImage.h"
#include "KesFileException.h"
#include "KesFuzzFile.h"
#include "KesPackageFormat.h"
#include "KesString.h"
#include "KesWin32File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KesContainerImage image(KesInstallPackageType);
    image.AddEntry(1).AddData(KesBytes(data, data + size));
    const KesBytes package = image.Serialize();
    KesWin32File file(KesFuzzWrite(package.data(), package.size()).c_str());
    KesCompiledFile container(&file, 0, false, KesInstallPackageType);
    if (!container.Open(false, false))
        return 0;
    try {
        KesOpenPackageEntry(container, KesDescriptionEntry);
        for (int i = 0; i < 64; ++i) {
            KesString text;
            container.ReadString(text);
            unsigned char byte = 0;
            container.ReadExact(&byte, 1);
        }
    } catch (const KesFileException&) {
    }
    container.Close();
    return 0;
}
