#include "engine/gps/paquete_rx.h"

TPaqueteRx::TPaqueteRx(uint16_t id, void const* datos, int32_t n) : Id(id) {
  if (datos != nullptr && n > 0) {
    auto const* p = static_cast<uint8_t const*>(datos);
    Data.assign(p, p + n);
  }
}

TPaqueteRx::TPaqueteRx(uint16_t id, uint16_t valor)
    : Id(id), Data{static_cast<uint8_t>(valor & 0xFF), static_cast<uint8_t>(valor >> 8)} {}
