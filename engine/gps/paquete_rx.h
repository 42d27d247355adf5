#pragma once

// One packet of the Garmin serial link, as sent and as received.

#include <cstdint>
#include <vector>

#include "engine/base/export.h"

class QUORV_API TPaqueteRx {
 public:
  // The size byte of a frame holds the data length, so no packet on the line carries more.
  static constexpr int32_t kMaxDatos = 255;

  TPaqueteRx() = default;
  // The id and the n bytes of the buffer (a null buffer or n below 1 gives no data).
  TPaqueteRx(uint16_t id, void const* datos, int32_t n);
  // The id and a 16-bit value, low byte first (ACK, NAK, commands, counts).
  TPaqueteRx(uint16_t id, uint16_t valor);
  TPaqueteRx(TPaqueteRx const&) = default;
  TPaqueteRx& operator=(TPaqueteRx const&) = default;

  bool operator==(TPaqueteRx const& otro) const { return Id == otro.Id && Data == otro.Data; }
  bool operator!=(TPaqueteRx const& otro) const { return !(*this == otro); }

  int32_t Length() const { return static_cast<int32_t>(Data.size()); }

  // Only the low byte travels on the serial link.
  uint16_t Id = 0;
  std::vector<uint8_t> Data;
};
