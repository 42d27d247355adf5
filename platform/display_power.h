#pragma once

#include "platform/export.h"
#include "platform/wintypes.h"

namespace plat {

// The display driver's escapes, as ExtEscape on the screen's device context: QUERYESCSUPPORT with an
// escape number (an int32 as the input) answers 1 for the two power escapes and 0 for any other;
// SETPOWERMANAGEMENT takes a VIDEO_POWER_MANAGEMENT record and keeps its power state;
// GETPOWERMANAGEMENT writes the kept state back into the output record. The desktop keeps its own
// screen power, so the state is the engine's alone. Answers > 0 for done, 0 for an escape the driver
// does not have, < 0 for a record of the wrong size. Any thread; `dc` may be null (the screen).
PLATFORM_API int ExtEscape(HDC dc, int escape, int input_size, void const* input, int output_size, void* output);

// Tests only: a driver that replaces the stand-in (one without the escapes, one that records);
// null restores the stand-in.
using DisplayEscapeDriver = int (*)(int escape, int input_size, void const* input, int output_size, void* output);
PLATFORM_API void SetDisplayEscapeDriverForTesting(DisplayEscapeDriver driver);

}  // namespace plat
