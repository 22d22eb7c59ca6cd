// The display driver the environment asks for (platform/driver/README.md):
// KES_UI names it, "fltk" (a real window, the default when a display can be
// opened) or "headless"; KES_UI_SCRIPT and KES_UI_TRANSCRIPT set up the
// headless one.
#pragma once

#include <memory>

#include "KesDisplayDriver.h"

std::unique_ptr<KesDisplayDriver> KesChooseDisplayDriver();
