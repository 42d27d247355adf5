#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/wintypes.h"

namespace plat {

// Waits on `cond` until `pred` holds, at most `timeout_ms` (INFINITE: without limit); true when it
// holds. The deadline is on the steady clock, so a change of the wall clock neither shortens nor
// stretches it.
template <class Pred>
bool WaitFor(std::condition_variable& cond, std::unique_lock<std::mutex>& lock, uint32_t timeout_ms, Pred pred) {
  if (timeout_ms == INFINITE) {
    cond.wait(lock, pred);
    return true;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  return cond.wait_until(lock, deadline, pred);
}

}  // namespace plat
