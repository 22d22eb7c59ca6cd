#include "KesStubLocation.h"

namespace {

constexpr const char* kStubName = "kessetup";

std::filesystem::path ToolFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

std::vector<std::filesystem::path> Places() {
    std::vector<std::filesystem::path> places;
    const std::filesystem::path folder = ToolFolder();
    if (!folder.empty()) {
        places.push_back(folder / kStubName);
        // tools/NAME/ of a build tree holds the tool, WinApps/KesSetup/ the stub.
        places.push_back((folder / "../../WinApps/KesSetup" / kStubName).lexically_normal());
        // PREFIX/bin/ holds the tool, PREFIX/libexec/kessetup/ the stub.
        places.push_back((folder / "../libexec/kessetup" / kStubName).lexically_normal());
    }
    const std::filesystem::path configured =
        std::filesystem::path(KES_STUB_INSTALL_DIR) / kStubName;
    bool known = false;
    for (const std::filesystem::path& place : places)
        known = known || place == configured;
    if (!known)
        places.push_back(configured);
    return places;
}

}  // namespace

KesStubSearch KesFindStub() {
    KesStubSearch search;
    for (const std::filesystem::path& place : Places()) {
        search.looked.push_back(place);
        std::error_code error;
        if (std::filesystem::is_regular_file(place, error)) {
            search.found = place;
            break;
        }
    }
    return search;
}

std::string KesDescribeStubSearch(const KesStubSearch& search) {
    std::string text = "no setup program found; looked in:";
    for (size_t i = 0; i < search.looked.size(); ++i)
        text += (i ? ", " : " ") + search.looked[i].string();
    return text;
}
