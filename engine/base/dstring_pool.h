#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"

// The process-wide pool of small spare string buffers. Hot paths that make many short-lived strings
// (device sentences, file lines, XML reading) borrow a buffer instead of allocating one.
class QUORV_API DStringPool {
 public:
  static constexpr int kMaxBuffers = 256;
  // Larger buffers are never pooled: they would pin memory that few strings need.
  static constexpr int kMaxCapacidad = 256;

  DStringPool();
  ~DStringPool();
  DStringPool(DStringPool const&) = delete;
  DStringPool& operator=(DStringPool const&) = delete;

  // The one pool of the process, made when the engine library is loaded.
  static DStringPool& Global();
  // Frees the engine's pool (the library's unload, after every static string has gone).
  static void Release_Global();

  // Gives the newest spare buffer to a string without buffer.
  void Take(DString& s);
  // Keeps the string's buffer when it is small and the pool has room; the string is left without.
  void Give_Back(DString& s);
  // Frees every pooled buffer and closes the pool: afterwards (and for strings taken or given back
  // while it runs) pooled strings allocate and free normally. The lock stays, since other threads may
  // be waiting on it.
  void Clear();

  int Count() const;

 private:
  // Mutable so that Count, a read, can take it too.
  mutable TCriticalSection lock_;
  bool cerrado_;
  int32_t count_;
  char* slots_[kMaxBuffers];
};

// A string whose buffer comes from the pool and goes back to it.
class QUORV_API DStringPooled : public DString {
 public:
  DStringPooled();
  ~DStringPooled();
  DStringPooled(DStringPooled const&) = delete;
  using DString::operator=;
};
