#include "platform/thread.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/wait_for.h"

namespace plat {

namespace {

// Ids are handed out once, so an id never names two threads, unlike kernel ids, which are reused.
std::atomic<uint32_t> g_next_id{1};

uint32_t NewId() {
  uint32_t id = g_next_id.fetch_add(1, std::memory_order_relaxed);
  if (id == 0) id = g_next_id.fetch_add(1, std::memory_order_relaxed);  // after 2^32 threads
  return id;
}

thread_local uint32_t t_current_id = 0;

}  // namespace

uint32_t CurrentThreadId() {
  // Threads that this layer did not create (the main thread, library threads) get an id on first ask.
  if (t_current_id == 0) t_current_id = NewId();
  return t_current_id;
}

// Shared between the handle and its thread, so that either may go first.
struct Thread::State {
  ThreadProc proc = nullptr;
  void* param = nullptr;
  uint32_t id = 0;
  pthread_t native{};

  std::mutex mutex;
  // The thread waits here until its creator has filled the handle, so that a thread which frees
  // its own handle (a worker deleting itself) never meets a half-made one.
  std::condition_variable published_cond;
  bool published = false;
  std::condition_variable ended_cond;
  bool ended = false;
  uint32_t exit_code = 0;
};

void* Thread::Trampoline(void* arg) {
  // The thread's own reference keeps the state alive after the handle is gone.
  std::shared_ptr<Thread::State> state(std::move(*static_cast<std::shared_ptr<Thread::State>*>(arg)));
  delete static_cast<std::shared_ptr<Thread::State>*>(arg);
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->published_cond.wait(lock, [&] { return state->published; });
  }
  t_current_id = state->id;
  uint32_t code = state->proc(state->param);
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->exit_code = code;
    state->ended = true;
  }
  state->ended_cond.notify_all();
  return nullptr;
}

Thread::Thread() = default;

Thread::~Thread() { Close(); }

bool Thread::Create(ThreadProc proc, void* param, uint32_t /*stack_size_hint*/) {
  Close();
  auto state = std::make_shared<State>();
  state->proc = proc;
  state->param = param;
  state->id = NewId();
  auto* arg = new std::shared_ptr<State>(state);
  pthread_t native;
  // No attributes: the system's default stack and the creator's scheduling.
  if (pthread_create(&native, nullptr, Trampoline, arg) != 0) {
    delete arg;
    return false;
  }
  state_ = state;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->native = native;
    state->published = true;
  }
  // From here on the thread may have freed this handle: only the local reference is used.
  state->published_cond.notify_one();
  return true;
}

bool Thread::Valid() const { return state_ != nullptr; }

uint32_t Thread::Id() const { return state_ ? state_->id : 0; }

uint32_t Thread::Wait(uint32_t timeout_ms) {
  if (!state_) return WAIT_FAILED;
  std::unique_lock<std::mutex> lock(state_->mutex);
  if (!WaitFor(state_->ended_cond, lock, timeout_ms, [this] { return state_->ended; })) return WAIT_TIMEOUT;
  return WAIT_OBJECT_0;
}

bool Thread::ExitCode(uint32_t* code) const {
  if (!state_) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->ended) return false;
  if (code) *code = state_->exit_code;
  return true;
}

void Thread::Close() {
  if (!state_) return;
  bool ended;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ended = state_->ended;
  }
  // An ended thread has only its return left to do, so the join is short; a running one is let go.
  if (ended)
    pthread_join(state_->native, nullptr);
  else
    pthread_detach(state_->native);
  state_.reset();
}

}  // namespace plat
