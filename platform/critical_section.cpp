#include "platform/critical_section.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/thread.h"

namespace plat {

namespace {

// A lock that cannot be taken leaves no safe way on: the caller would touch shared state unguarded.
[[noreturn]] void Falla(char const* que, int error) {
  std::fprintf(stderr, "CriticalSection: %s failed (error %d)\n", que, error);
  std::abort();
}

}  // namespace

CriticalSection::CriticalSection() {
  int rc = pthread_mutex_init(&mutex_, nullptr);
  if (rc != 0) Falla("init", rc);
}

CriticalSection::~CriticalSection() { pthread_mutex_destroy(&mutex_); }

void CriticalSection::Enter() {
  uint32_t yo = CurrentThreadId();
  if (owner_.load(std::memory_order_relaxed) == yo) {
    if (count_ == UINT32_MAX) Falla("enter (too deep)", EAGAIN);
    ++count_;
    return;
  }
  int rc = pthread_mutex_lock(&mutex_);
  if (rc != 0) Falla("enter", rc);
  owner_.store(yo, std::memory_order_relaxed);
  count_ = 1;
}

bool CriticalSection::TryEnter() {
  uint32_t yo = CurrentThreadId();
  if (owner_.load(std::memory_order_relaxed) == yo) {
    if (count_ == UINT32_MAX) return false;
    ++count_;
    return true;
  }
  int rc = pthread_mutex_trylock(&mutex_);
  if (rc == EBUSY) return false;
  if (rc != 0) Falla("try-enter", rc);
  owner_.store(yo, std::memory_order_relaxed);
  count_ = 1;
  return true;
}

bool CriticalSection::Leave() {
  // Checked here rather than left to the mutex: unlocking from a foreign thread is undefined.
  if (owner_.load(std::memory_order_relaxed) != CurrentThreadId()) return false;
  if (--count_ == 0) {
    owner_.store(0, std::memory_order_relaxed);
    pthread_mutex_unlock(&mutex_);
  }
  return true;
}

}  // namespace plat
