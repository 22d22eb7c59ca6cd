// The base of application objects, and the per-thread registry through which
// any code reaches the running application (and the module whose resources it
// uses) without being handed a pointer.
#pragma once

#include "KesWin32Types.h"

class KesApp {
public:
    virtual ~KesApp() = default;
    // The module instance whose resources the application uses.
    virtual HINSTANCE GetInstance() = 0;
};

// With an application: registers it for the calling thread (dropped without
// notice when all 20 slots are taken). With null: removes the calling
// thread's first registration.
void KesSetApp(KesApp* app);
// The first application registered for the calling thread, or null.
KesApp* KesGetApp();
