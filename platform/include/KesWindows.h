// Everything the program calls of the platform, in place of the platform's own headers.
#pragma once

#include "KesAdvapi32.h"
#include "KesComctl32.h"
#include "KesCrt.h"
#include "KesGdi32.h"
#include "KesKernel32.h"
#include "KesShell32.h"
#include "KesUser32.h"
#include "KesVersion.h"
#include "KesWin32Types.h"
