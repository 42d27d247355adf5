#include "engine/base/monitor_proc.h"

TMonitorProc::TMonitorProc() : m_npasos(-1), m_total(10), m_stop(false) {}

TMonitorProc::TMonitorProc(TMonitorProc const& otro)
    : m_npasos(otro.GetNpasos()), m_total(otro.GetTotal()), m_stop(otro.HayStop()) {}

TMonitorProc& TMonitorProc::operator=(TMonitorProc const& otro) {
  m_npasos.store(otro.GetNpasos());
  m_total.store(otro.GetTotal());
  m_stop.store(otro.HayStop());
  return *this;
}

TMonitorProc::~TMonitorProc() = default;

void TMonitorProc::Cancelar() { m_stop.store(true); }

void TMonitorProc::Reset() {
  m_npasos.store(-1);
  m_total.store(10);
  m_stop.store(false);
}

void TMonitorProc::Start(int total) {
  m_npasos.store(0);
  m_stop.store(false);
  m_total.store(total);
}

bool TMonitorProc::Incre(int pasos) {
  m_npasos.fetch_add(pasos);
  return !HayStop();
}

void TMonitorProc::SetNpasos(int pasos) {
  m_npasos.store(pasos);
  ActualizaBarras();
}
