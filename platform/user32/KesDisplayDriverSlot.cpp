// The display driver in use, and the one that stands in while none is
// installed: a process that never chose one has nobody at a screen.
#include "KesDisplayDriver.h"
#include "KesMessageBoxButtons.h"

namespace {

class KesNoUserDriver final : public KesDisplayDriver {
public:
    void WindowCreated(HWND) override {}
    void WindowChanged(HWND, KesWindowChange) override {}
    void WindowDestroyed(HWND) override {}
    void DrawImage(HWND, int, int, const KesImage&) override {}
    int MessageBox(HWND, const std::string&, const std::string&, UINT type) override {
        return KesMessageBoxWithdrawal(type);
    }
    bool BrowseForFolder(HWND, const std::string&, KesFolderChoice&) override { return false; }
    bool WaitForInput(HWND) override { return false; }
    void PollInput() override {}
    POINT ScreenSize() const override { return {1024, 768}; }
    // The base units of the 8-point dialog font that every template names.
    POINT DialogBaseUnits(const std::string&, int) const override { return {6, 13}; }
};

std::unique_ptr<KesDisplayDriver>& Installed() {
    static std::unique_ptr<KesDisplayDriver> driver;
    return driver;
}

}  // namespace

KesDisplayDriver& KesCurrentDisplayDriver() {
    static KesNoUserDriver nobody;
    auto& driver = Installed();
    return driver ? *driver : nobody;
}

void KesSetDisplayDriver(std::unique_ptr<KesDisplayDriver> driver) {
    Installed() = std::move(driver);
}
