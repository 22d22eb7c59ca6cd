/*
 * Builds the sample install package whose byte layout the hostile-package tests rely on, offset by
 * offset.
 */
#include "KesFileTestSupport.h"

#include "KesPackageFormat.h"

KesBytes KesSamplePackage(bool compressedSignature) {
    KesContainerImage image(KesInstallPackageType, 7, compressedSignature);
    KesFolderImage& description = image.AddEntry(1);
    // The data item is 9 bytes: a little-endian length of 5 followed by "hello".
    description.AddData(KesToBytes(std::string("\x05\0\0\0hello", 9)));
    description.AddChild(KesIndexKey(1)).AddData(KesToBytes("first child"));
    description.AddChild(KesIndexKey(2)).AddData(KesToBytes("second"));
    image.AddEntry(2).AddData(KesToBytes("the data of entry two"));
    KesFolderImage& fourth = image.AddEntry(4);
    // The unkeyed child is added before entry 4's data, so a search for that data must first step
    // over it.
    fourth.AddUnkeyed().AddData(KesToBytes("unkeyed"));
    fourth.AddData(KesToBytes("four"));
    // Six slots make the header 28 + 4 * 6 = 52 bytes, and entry 1 begins right after it.
    image.SetSlotCount(6);
    return image.Serialize();
}
