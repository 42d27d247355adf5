#pragma once

// The live-tracking services: positions shared with friends, and broadcast.

#include "engine/gps/protocolo.h"

class QUORV_API TProtocolo_KPL : public TProtocolo {
 public:
  TProtocolo_KPL();

  int32_t Forced_Baud_Rate(TPuertoCom& port, int32_t operation) override;
  bool Capability_45() override;

 protected:
  TProtocolo_KPL(char const* name, char const* short_name);
};

class QUORV_API TProtocolo_KPL_Broadcast : public TProtocolo_KPL {
 public:
  TProtocolo_KPL_Broadcast();
};
