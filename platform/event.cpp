#include "platform/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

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
  auto signalled = [this] { return state_->signalled; };
  if (timeout_ms == INFINITE) {
    state_->cond.wait(lock, signalled);
  } else {
    // A deadline on the steady clock, so a change of the wall clock neither shortens nor stretches it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    if (!state_->cond.wait_until(lock, deadline, signalled)) return WAIT_TIMEOUT;
  }
  state_->signalled = false;
  return WAIT_OBJECT_0;
}

}  // namespace plat
