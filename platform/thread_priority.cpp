#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace plat {

bool SetCurrentThreadPriorityHint(int priority) {
  int const p = std::clamp(priority, 0, 7);
  // Normal (3) is nice 0; each step is 5 nice units, within the range Linux knows.
  int const nice_value = std::clamp((p - 3) * 5, -20, 19);
  auto const tid = static_cast<id_t>(syscall(SYS_gettid));
  return setpriority(PRIO_PROCESS, tid, nice_value) == 0;
}

}  // namespace plat
