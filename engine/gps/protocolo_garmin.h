#pragma once

// The Garmin receivers.

#include "engine/gps/protocolo.h"

class QUORV_API TProtocoloGarmin : public TProtocolo {
 public:
  TProtocoloGarmin();

  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Capability_45() override;
};
