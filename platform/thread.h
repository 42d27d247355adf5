#pragma once

#include <cstdint>
#include <memory>

#include "platform/export.h"
#include "platform/wintypes.h"

namespace plat {

// The entry procedure of a thread; its result is the thread's exit code.
using ThreadProc = uint32_t (*)(void* param);

// The id of the calling thread: never 0, unique among the threads of the process.
PLATFORM_API uint32_t CurrentThreadId();

// The handle of one thread of the process. The thread runs at once; destroying the handle (or
// creating another thread with it) while its thread still runs detaches that thread, which goes on
// to its end on its own. Once the thread has ended its exit code stays readable through the handle.
// Wait and ExitCode may be called from several threads at once, but not while one creates or closes.
class PLATFORM_API Thread {
 public:
  Thread();
  ~Thread();
  Thread(Thread const&) = delete;
  Thread& operator=(Thread const&) = delete;

  // Starts `proc(param)` on a new thread; false when the system refuses (the handle is then empty).
  // The stack size is only a hint: the thread gets the system's default stack, since sizes chosen for
  // another processor and run-time would be too small here.
  bool Create(ThreadProc proc, void* param, uint32_t stack_size_hint = 0);

  // Whether the handle holds a thread (running or ended).
  bool Valid() const;

  // The id of the held thread (as CurrentThreadId() answers on it); 0 without a thread.
  uint32_t Id() const;

  // Waits for the thread to end: WAIT_OBJECT_0 when it has ended, WAIT_TIMEOUT when `timeout_ms`
  // ran out first (INFINITE: no limit), WAIT_FAILED without a thread.
  uint32_t Wait(uint32_t timeout_ms);

  // The exit code of an ended thread; false while it runs or without a thread.
  bool ExitCode(uint32_t* code) const;

  // Gives the thread up (detaching it when it still runs) and empties the handle.
  void Close();

 private:
  struct State;
  static void* Trampoline(void* arg);
  std::shared_ptr<State> state_;
};

}  // namespace plat
