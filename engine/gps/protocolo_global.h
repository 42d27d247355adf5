#pragma once

// Automatic detection of the receiver's protocol.

#include "engine/gps/protocolo.h"

class QUORV_API TProtocoloGlobal : public TProtocolo {
 public:
  TProtocoloGlobal();

  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Capability_45() override;
};
