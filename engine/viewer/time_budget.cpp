#include "engine/viewer/time_budget.h"

#include <cstdint>

#include "platform/tick_count.h"

void TTimeBudget::Reset() {
  usados = 0;
  pasos = 0;
  agotado = false;
}

bool TTimeBudget::Start() {
  if (usados > kMilisegundosPorMarco) {
    agotado = true;
    return false;
  }
  inicio = plat::TickCount();
  return true;
}

void TTimeBudget::Stop() {
  uint32_t const paso = plat::TickElapsed(inicio, plat::TickCount());
  // Saturates: a frame that ran for weeks is still only spent.
  usados = paso > UINT32_MAX - usados ? UINT32_MAX : usados + paso;
  ++pasos;
}
