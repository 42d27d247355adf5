#include "engine/facade/daily_event_log.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<TFuncPosicionDiario> g_posicion_hook{nullptr};
std::atomic<void (*)(int32_t)> g_fin_viaje_hook{nullptr};
std::atomic<TFuncRecalculoDiario> g_recalculo_hook{nullptr};

}  // namespace

void TDailyEventLog::Position(TElementoGPS* elemento) {
  TFuncPosicionDiario const hook = g_posicion_hook.load();
  if (hook != nullptr) {
    hook(elemento);
    return;
  }
  // The log is never enabled yet: nothing to write.
}

void TDailyEventLog::Set_Position_Hook(TFuncPosicionDiario funcion) { g_posicion_hook.store(funcion); }

void TDailyEventLog::Journey_End(int32_t viaje) {
  void (*const hook)(int32_t) = g_fin_viaje_hook.load();
  if (hook != nullptr) {
    hook(viaje);
    return;
  }
  // The log is never enabled yet: nothing to write.
}

void TDailyEventLog::Recalculation(int32_t cuenta) {
  TFuncRecalculoDiario const hook = g_recalculo_hook.load();
  if (hook != nullptr) {
    hook(cuenta);
    return;
  }
  // The log is never enabled yet: nothing to write.
}

void TDailyEventLog::Set_Journey_End_Hook(void (*funcion)(int32_t viaje)) { g_fin_viaje_hook.store(funcion); }
void TDailyEventLog::Set_Recalculation_Hook(TFuncRecalculoDiario funcion) { g_recalculo_hook.store(funcion); }

void TDailyEventLog::Remember_Text_Reference(char seccion, int linea) {
  if (seccion == 'E' && linea == 1) return;
  if (seccion == 0 || linea < 0) return;
  uint32_t valor = (static_cast<uint32_t>(static_cast<unsigned char>(seccion)) << 24) |
                   (static_cast<uint32_t>(linea) & 0xFFFFFFu);
  referencia_.store(valor, std::memory_order_relaxed);
}

DString TDailyEventLog::Last_Text_Reference() const {
  uint32_t valor = referencia_.load(std::memory_order_relaxed);
  DString texto;
  if (valor == 0) return texto;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%c%03d", static_cast<char>(valor >> 24), static_cast<int>(valor & 0xFFFFFFu));
  texto = buffer;
  return texto;
}

void TDailyEventLog::Message(char const* /*texto*/) {
  // The log is never enabled yet: nothing to write.
}

TDailyEventLog* TDailyEventLog::Global() {
  static TDailyEventLog registro;
  return &registro;
}
