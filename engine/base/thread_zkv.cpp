#include "engine/base/thread_zkv.h"

#include <cxxabi.h>

#include <atomic>

// Owned jointly by the thread object and each thread running its body: the last one frees it.
struct TEstadoThreadZKV {
  std::atomic<int32_t> referencias{1};
  std::atomic<int32_t> running{1};

  void Retiene() { referencias.fetch_add(1, std::memory_order_relaxed); }
  void Suelta() {
    if (referencias.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
};

namespace {

// What the thread base asks for; here only a hint, the thread gets the system's default stack.
constexpr uint32_t kPilaPedida = 5000;

}  // namespace

TThreadZKV::TThreadZKV(char const* nombre) : nombre_(nombre), estado_(new TEstadoThreadZKV) {}

TThreadZKV::~TThreadZKV() { estado_->Suelta(); }

bool TThreadZKV::Start() { return hilo_.Create(&TThreadZKV::Thread_Proc, this, kPilaPedida); }

uint32_t TThreadZKV::Thread_Proc(void* objeto) {
  static_cast<TThreadZKV*>(objeto)->Execute();
  return 1;
}

void TThreadZKV::Execute() {
  TEstadoThreadZKV* estado = estado_;
  estado->Retiene();
  estado->running.store(1);
  try {
    Run();
  } catch (abi::__forced_unwind&) {
    // A thread being cancelled or exited must unwind to its end; swallowing it aborts the process.
    estado->running.store(0);
    estado->Suelta();
    throw;
  } catch (...) {
  }
  estado->running.store(0);
  estado->Suelta();
}

bool TThreadZKV::Running() const { return estado_->running.load() != 0; }

void TThreadEvent::Set() { evento_.Set(); }

uint32_t TThreadEvent::Wait(uint32_t timeout_ms) { return evento_.Wait(timeout_ms); }

TCriticalSectionLock::TCriticalSectionLock(TCriticalSection* seccion, bool enter)
    : seccion_(seccion), held_(false) {
  if (enter) Enter();
}

TCriticalSectionLock::~TCriticalSectionLock() { Leave(); }

void TCriticalSectionLock::Enter() {
  if (seccion_ == nullptr || held_) return;
  seccion_->Enter();
  held_ = true;
}

bool TCriticalSectionLock::TryEnter() {
  if (seccion_ == nullptr || held_) return true;
  held_ = seccion_->TryEnter();
  return held_;
}

void TCriticalSectionLock::Leave() {
  if (seccion_ == nullptr || !held_) return;
  seccion_->Leave();
  held_ = false;
}
