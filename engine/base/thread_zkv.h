#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "platform/wintypes.h"

struct TEstadoThreadZKV;

// The base of every worker thread of the engine. It starts the thread, runs the derived class's Run
// on it and keeps exceptions that escape Run from ending the process. Stopping belongs to each
// worker: its own stop and finished flags and a TThreadEvent to wake its loop; its destructor stops
// the thread and waits for it before this destructor runs, which neither stops nor waits.
class QUORV_API TThreadZKV {
 public:
  // Only names the thread (for identification); the thread is created by Start.
  explicit TThreadZKV(char const* nombre);
  virtual ~TThreadZKV();
  TThreadZKV(TThreadZKV const&) = delete;
  TThreadZKV& operator=(TThreadZKV const&) = delete;

  // Creates the thread, which runs at once at the creator's priority; false when the system refuses,
  // and the handle is then empty. A worker that wants another priority sets it at the top of Run.
  // Once the thread exists Start touches the object no more, so Run may even free it.
  bool Start();

  // The thread's work; its result is not used.
  virtual int Run() = 0;

  // Asks the thread to stop; the base has nothing to stop.
  virtual void Request_Stop() {}

  // The thread's entry: runs Execute on the object and ends with exit code 1.
  static uint32_t Thread_Proc(void* objeto);

  // Runs Run between setting and clearing the running flag; whatever Run throws ends here, unlogged
  // (workers that want a record catch inside Run). After Run has left, the object is no longer
  // touched, so an owner may delete it as soon as its worker has said it is finished.
  void Execute();

  DString const& Name() const { return nombre_; }
  // The thread's handle, empty until Start succeeds; it is complete before Run begins.
  plat::Thread& Handle() { return hilo_; }
  // The id that thread creation gave (0 before); it lives in the handle.
  uint32_t Thread_Id() const { return hilo_.Id(); }

  // True from construction until Run has ended (so also for an object never started), true again
  // while a later start runs; readable from any thread.
  bool Running() const;

 private:
  DString nombre_;
  plat::Thread hilo_;
  // Holds the running flag apart from the object, shared with the running thread, so that the flag
  // written as Run leaves never lands in an object its owner has already freed.
  TEstadoThreadZKV* estado_;
};

// The wake-up event of a worker: auto-reset, created not signalled; a Set releases one waiter and
// resets itself, and Sets made before a Wait count once. Safe to set from any thread.
class QUORV_API TThreadEvent {
 public:
  TThreadEvent() = default;
  TThreadEvent(TThreadEvent const&) = delete;
  TThreadEvent& operator=(TThreadEvent const&) = delete;

  void Set();

  // WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT when `timeout_ms` ran out; INFINITE (or -1) waits
  // without limit.
  uint32_t Wait(uint32_t timeout_ms);

 private:
  plat::Event evento_;
};

// A critical section: recursive for the thread that holds it. Taken through TCriticalSectionLock.
class QUORV_API TCriticalSection {
 public:
  TCriticalSection() = default;
  TCriticalSection(TCriticalSection const&) = delete;
  TCriticalSection& operator=(TCriticalSection const&) = delete;

  void Enter() { seccion_.Enter(); }
  bool TryEnter() { return seccion_.TryEnter(); }
  void Leave() { seccion_.Leave(); }

 private:
  plat::CriticalSection seccion_;
};

// The scoped holder of a critical section. Without a section (owners that create theirs lazily)
// every operation does nothing and TryEnter succeeds. The holder enters at most once, so the
// destructor releases exactly what it took. Leave it before sleeping or waiting, Enter again after.
class QUORV_API TCriticalSectionLock {
 public:
  TCriticalSectionLock(TCriticalSection* seccion, bool enter);
  ~TCriticalSectionLock();
  TCriticalSectionLock(TCriticalSectionLock const&) = delete;
  TCriticalSectionLock& operator=(TCriticalSectionLock const&) = delete;

  void Enter();
  // Takes the section without waiting; true when held afterwards (also when already held).
  bool TryEnter();
  // The section stays remembered, so a later Enter takes it again.
  void Leave();

 private:
  TCriticalSection* seccion_;
  bool held_;
};
