#pragma once

// A hint for the calling thread's priority, on the scale of the handheld systems the engine came
// from: 0 time-critical, 1 highest, 2 above normal, 3 normal, 4 below normal, 5 lowest, 6 above idle,
// 7 idle. Applied as the thread's nice value where Linux allows it; a refused raise (an unprivileged
// process may only lower its priority) is ignored, never a failure.

#include "platform/export.h"

namespace plat {

// True when the system took the hint.
PLATFORM_API bool SetCurrentThreadPriorityHint(int priority);

}  // namespace plat
