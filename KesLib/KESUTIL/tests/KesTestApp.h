// An application object for tests: its resources are the main module's, which
// carries the program's string table.
#pragma once

#include "KesApp.h"
#include "KesKernel32.h"

class KesTestApp : public KesApp {
public:
    HINSTANCE GetInstance() override { return GetModuleHandleA(nullptr); }
};

// Registers an application for the calling thread for the guard's lifetime,
// and leaves the thread with no registration at all afterwards.
class KesTestAppRegistration {
public:
    explicit KesTestAppRegistration(KesApp* app) { KesSetApp(app); }
    ~KesTestAppRegistration() {
        while (KesGetApp() != nullptr) {
            KesSetApp(nullptr);
        }
    }
    KesTestAppRegistration(const KesTestAppRegistration&) = delete;
    KesTestAppRegistration& operator=(const KesTestAppRegistration&) = delete;
};
