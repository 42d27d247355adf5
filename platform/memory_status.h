#pragma once

// The memory status: how much memory the process may still take, for sizing caches.

#include <cstdint>

#include "platform/export.h"

namespace plat {

struct MemoryStatus {
  // Physical memory still available: MemAvailable of /proc/meminfo, lowered to what the process's
  // cgroup still allows.
  uint64_t avail_phys = 0;
  // Address space still available: the RLIMIT_AS limit minus the process's size when a limit is set,
  // else the available physical memory plus free swap.
  uint64_t avail_virtual = 0;
  // The process's resident memory.
  uint64_t process_used = 0;
};

// False when /proc/meminfo cannot be read (the status is then all zero).
PLATFORM_API bool GlobalMemoryStatus(MemoryStatus& status);

// Tests only: every following GlobalMemoryStatus answers these values (null: the system's again).
PLATFORM_API void Set_Memory_Status_For_Testing(MemoryStatus const* fixed);

}  // namespace plat
