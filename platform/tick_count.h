#pragma once

#include <cstdint>

#include "platform/export.h"

namespace plat {

// Milliseconds of a monotonic clock since an arbitrary origin; never goes back.
PLATFORM_API uint64_t TickCount64();

// The 32-bit tick where a caller keeps one: it wraps every 49.7 days, so compare with TickElapsed.
PLATFORM_API uint32_t TickCount();

// Milliseconds from `since` to `now` on the 32-bit tick, correct across one wrap.
inline uint32_t TickElapsed(uint32_t since, uint32_t now) { return now - since; }

// Sleeps the calling thread for at least `ms` milliseconds.
PLATFORM_API void SleepMs(uint32_t ms);

}  // namespace plat
