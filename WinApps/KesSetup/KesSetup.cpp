#include "KesSetup.h"

KesSetup::KesSetup(HINSTANCE instance) : hInstance(instance) {
    KesSetApp(this);
}

KesSetup::~KesSetup() {
    // First, so that nothing finds a half-destroyed setup through the registry;
    // the members then go in reverse order: files, strings, finally the pages.
    KesSetApp(nullptr);
}

HINSTANCE KesSetup::GetInstance() {
    return hInstance;
}
