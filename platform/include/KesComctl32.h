// Common controls: the wizard property sheet and the progress bar.
#pragma once

#include "KesUser32.h"
