#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/export.h"

// Progress and cancel record of a long operation. The worker advances the steps while the UI thread
// reads them and may set the stop flag, so the three counters are atomic words.
//
// Only the part the file object drives lives here for now: steps, total and the stop flag. The texts,
// the parent and child links, the percentage and the cancel callback join it with the slow processes.
class QUORV_API TMonitorProc {
 public:
  TMonitorProc();
  TMonitorProc(TMonitorProc const& otro);
  TMonitorProc& operator=(TMonitorProc const& otro);
  virtual ~TMonitorProc();

  // Sets the stop flag; the running operation ends at its next check.
  virtual void Cancelar();
  // Steps -1 (not started: no bar is shown), total 10, stop cleared.
  virtual void Reset();
  virtual void Actu() {}
  // Steps 0 of `total`, stop cleared.
  virtual void Start(int total);
  // Adds steps; false when the stop flag is set (the caller should end its work).
  virtual bool Incre(int pasos);
  // Sets the steps done.
  virtual void SetNpasos(int pasos);
  // Called after the steps change.
  virtual void ActualizaBarras() {}

  bool HayStop() const { return m_stop.load(std::memory_order_relaxed); }
  int GetNpasos() const { return m_npasos.load(std::memory_order_relaxed); }
  int GetTotal() const { return m_total.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> m_npasos;
  std::atomic<int32_t> m_total;
  std::atomic<bool> m_stop;
};
