#pragma once

// The system's message beep: what the user hears when a device stops answering or a wait is over.

#include <cstdint>

#include "platform/export.h"

namespace plat {

// The system's beep types; 0 is the plain one.
constexpr uint32_t kBeepSimple = 0;

// Sounds the beep of that type: a short built-in tone through the sound output, without waiting for
// it; a beep while one sounds is dropped. A handler set by a test sees every call instead. Safe from
// any thread.
PLATFORM_API void MessageBeep(uint32_t type);

// Tests only: the function every MessageBeep calls (null: none).
PLATFORM_API void Set_Beep_Handler(void (*handler)(uint32_t type));

}  // namespace plat
