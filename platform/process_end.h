#pragma once

#include "platform/export.h"

namespace plat {

// Whether the process has begun to end (exit, or main returning): raised by the handler that
// Arm_Process_End hands to the runtime, never by a library's close. This library is never unloaded,
// so the handler stays callable however many libraries were opened and closed meanwhile.
PLATFORM_API bool Process_Ending();

// Hands the raising to the runtime's end-of-process handlers: as the process ends it runs before
// every handler registered earlier.
PLATFORM_API void Arm_Process_End();

}  // namespace plat
