#pragma once

// The SiRF binary receivers.

#include "engine/gps/protocolo.h"

class QUORV_API TProtocolo_Sirf : public TProtocolo {
 public:
  TProtocolo_Sirf();

  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Capability_45() override;
};
