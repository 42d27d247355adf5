#include "platform/critical_section.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

// A lock that cannot be taken leaves no safe way on: the caller would touch shared state unguarded.
[[noreturn]] void Falla(char const* que, int error) {
  std::fprintf(stderr, "CriticalSection: %s failed (error %d)\n", que, error);
  std::abort();
}

}  // namespace

CriticalSection::CriticalSection() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive mutexes also check the owner on unlock, which lets Leave refuse a foreign thread.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  int rc = pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
  if (rc != 0) Falla("init", rc);
}

CriticalSection::~CriticalSection() { pthread_mutex_destroy(&mutex_); }

void CriticalSection::Enter() {
  int rc = pthread_mutex_lock(&mutex_);
  if (rc != 0) Falla("enter", rc);
}

bool CriticalSection::TryEnter() {
  int rc = pthread_mutex_trylock(&mutex_);
  if (rc == 0) return true;
  if (rc == EBUSY) return false;
  Falla("try-enter", rc);
}

bool CriticalSection::Leave() { return pthread_mutex_unlock(&mutex_) == 0; }

}  // namespace plat
