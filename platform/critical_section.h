#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "platform/export.h"

namespace plat {

// A critical section: a mutex that the owning thread may enter again; it is free once every Enter
// has been matched by a Leave.
class PLATFORM_API CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(CriticalSection const&) = delete;
  CriticalSection& operator=(CriticalSection const&) = delete;

  void Enter();

  // Enters without waiting; false when another thread holds the section.
  bool TryEnter();

  // Undoes one Enter of the calling thread; false (and nothing changes) when the calling thread does
  // not hold the section.
  bool Leave();

 private:
  pthread_mutex_t mutex_;
  // The holder's CurrentThreadId(), 0 when free. Only the holder ever finds its own id here, so a
  // relaxed read answers "do I hold it" exactly; the count is touched by the holder alone.
  std::atomic<uint32_t> owner_{0};
  uint32_t count_ = 0;
};

}  // namespace plat
