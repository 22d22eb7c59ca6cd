#include "KesSetupDescription.h"

KesBytes KesSetupDescription::Store() const {
    KesSetupInfo header = info;
    header.iFileCount = static_cast<uint32_t>(files.size());
    KesBytes out;
    header.Store(out);
    for (const KesSetupFile& file : files)
        file.Store(out);
    return out;
}

std::string KesSetupDescription::MainFile() const {
    std::string main;
    for (const KesSetupFile& file : files)
        if (file.iRole == KesRoleMainFile || file.iRole == KesRoleMainFileAlt)
            main.assign(file.strName, file.strName.GetLength());
    return main;
}

bool KesSetupDescription::IsAnimation() const {
    for (const KesSetupFile& file : files)
        if (file.iDestination == KesDestChosen)
            return true;
    return false;
}
