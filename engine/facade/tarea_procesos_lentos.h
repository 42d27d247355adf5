#pragma once

#include <atomic>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"

// The slow-process worker: runs one slow function once on its own thread, keeps its result and error
// text, marks the monitor finished and then raises its done flag, on which the caller waits.
// Function, context and monitor are set by the creator before Start; result and error are written by
// the worker before done and read by the caller only after it has seen done.
class TTareaProcesosLentos : public TThreadZKV {
 public:
  TTareaProcesosLentos();
  // Does not wait for the thread.
  ~TTareaProcesosLentos() override;

  int Run() override;

  bool Terminada() const { return terminada_.load(std::memory_order_acquire); }

  // Keeps `dueno` (the record that holds this task and its monitor) alive until the thread has
  // raised done, and lets it go then: a caller that gives up on the worker may go away while the
  // worker still writes into its own record. Set before Start; taken back by Suelta_Dueno when the
  // thread could not be started.
  void Retiene_Dueno(std::shared_ptr<void> dueno) { dueno_ = std::move(dueno); }
  void Suelta_Dueno() { dueno_.reset(); }

  TFuncProcesoLento funcion;
  void* contexto;
  bool resultado;
  DString error;
  // Handed to the function; not owned.
  TMonitorProc* monitor;

 private:
  std::atomic<bool> terminada_;
  std::shared_ptr<void> dueno_;
};
