#pragma once

#include <cstdint>
#include <memory>

#include "platform/export.h"
#include "platform/wintypes.h"

namespace plat {

// An auto-reset event: created not signalled; a Set releases one waiter (or the next wait, when
// nobody waits yet) and resets itself. Sets that pile up before a wait count once. Safe to set from
// any thread.
class PLATFORM_API Event {
 public:
  Event();
  ~Event();
  Event(Event const&) = delete;
  Event& operator=(Event const&) = delete;

  void Set();

  // Waits until the event is signalled or `timeout_ms` has passed on the monotonic clock (INFINITE:
  // no limit, 0: only a look). WAIT_OBJECT_0 when signalled (and the signal is consumed),
  // WAIT_TIMEOUT otherwise.
  uint32_t Wait(uint32_t timeout_ms);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace plat
