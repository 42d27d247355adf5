#pragma once

// The screen the window is shown on: its pixel density and its size.

#include "platform/export.h"

namespace plat {

// Horizontal pixels per inch of the first display; 96 when the display does not tell (or there is no
// video system).
PLATFORM_API int ScreenPixelsPerInch();
// The desktop display mode's size; false (and the sizes untouched) without a video system.
PLATFORM_API bool ScreenSize(int& width, int& height);

// Tests only: the density answered from now on instead of the display's (0: the display's again).
PLATFORM_API void Set_Screen_Pixels_Per_Inch(int ppi);

}  // namespace plat
