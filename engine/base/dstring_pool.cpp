#include "engine/base/dstring_pool.h"

#include <cstdlib>

#include "engine/base/dustring.h"
#include "engine/base/thread_zkv.h"

namespace {

// Made on first use (another file's object may be made at the load before this file's) and freed at
// the library's close only: strings in other static objects may still give buffers back while the
// process exits, and must find the pool and its lock.
DStringPool*& Pool() {
  static DStringPool* pool = new DStringPool();
  return pool;
}

}  // namespace

DStringPool::DStringPool() : cerrado_(false), count_(0), slots_() {}

DStringPool::~DStringPool() { Clear(); }

DStringPool& DStringPool::Global() { return *Pool(); }

void DStringPool::Release_Global() {
  delete Pool();
  Pool() = nullptr;
}

void DStringPool::Take(DString& s) {
  if (s.m_str != nullptr) return;
  TCriticalSectionLock holder(&lock_, true);
  if (cerrado_ || count_ == 0) return;
  s.m_str = slots_[--count_];
  slots_[count_] = nullptr;
  s.m_str[0] = 0;
  // A borrowed buffer starts like a new one: the code page and precision of its last user must not
  // leak into an unrelated string.
  DString::Cabecera* cab = s.Cab();
  cab->precision = 1;
  cab->codepage = DUString::default_codepage >= 0 ? static_cast<uint16_t>(DUString::default_codepage) : 0;
}

void DStringPool::Give_Back(DString& s) {
  if (s.m_str == nullptr || s.Cab()->capacidad > kMaxCapacidad) return;
  TCriticalSectionLock holder(&lock_, true);
  if (cerrado_ || count_ >= kMaxBuffers) return;
  slots_[count_++] = s.m_str;
  s.m_str = nullptr;
}

void DStringPool::Clear() {
  TCriticalSectionLock holder(&lock_, true);
  for (int i = 0; i < count_; ++i) {
    std::free(slots_[i] - sizeof(DString::Cabecera));
    slots_[i] = nullptr;
  }
  count_ = 0;
  cerrado_ = true;
}

int DStringPool::Count() const {
  TCriticalSectionLock holder(&lock_, true);
  return count_;
}

DStringPooled::DStringPooled() { DStringPool::Global().Take(*this); }

DStringPooled::~DStringPooled() { DStringPool::Global().Give_Back(*this); }
