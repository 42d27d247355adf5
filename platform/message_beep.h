#pragma once

// The system's message beep: what the user hears when a device stops answering or a wait is over.

#include <cstdint>

#include "platform/export.h"

namespace plat {

// The system's beep types; 0 is the plain one.
constexpr uint32_t kBeepSimple = 0;

// Sounds the beep of that type. Silent until the platform has a sound output; a handler set by a
// test sees every call. Safe from any thread.
PLATFORM_API void MessageBeep(uint32_t type);

// Tests only: the function every MessageBeep calls (null: none).
PLATFORM_API void Set_Beep_Handler(void (*handler)(uint32_t type));

}  // namespace plat
