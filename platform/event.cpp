#include "platform/event.h"

#include <condition_variable>
#include <mutex>

#include "platform/wait_for.h"

namespace plat {

struct Event::State {
  std::mutex mutex;
  std::condition_variable cond;
  bool signalled = false;
};

Event::Event() : state_(std::make_unique<State>()) {}

Event::~Event() = default;

void Event::Set() {
  // Notified under the lock: the woken waiter cannot return (and perhaps destroy the event, as an
  // owner does once its worker says it is done) until this call no longer touches it. One waiter at
  // most can consume the signal, so waking more would only make them sleep again.
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->signalled = true;
  state_->cond.notify_one();
}

uint32_t Event::Wait(uint32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  if (!WaitFor(state_->cond, lock, timeout_ms, [this] { return state_->signalled; })) return WAIT_TIMEOUT;
  state_->signalled = false;
  return WAIT_OBJECT_0;
}

}  // namespace plat
