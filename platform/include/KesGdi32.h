// Fonts, palettes and device-independent bitmaps.
#pragma once

#include "KesWin32Types.h"
