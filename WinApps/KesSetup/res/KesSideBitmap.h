// Bitmap resource 108: the side picture as a packed DIB (no file header).
#pragma once

extern const unsigned char kSideBitmap[];
extern const unsigned kSideBitmapSize;
