#include "engine/gps/protocolo_global.h"

TProtocoloGlobal::TProtocoloGlobal() : TProtocolo("Auto-Detect", "Auto") {}

int32_t TProtocoloGlobal::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocoloGlobal::Capability_45() { return false; }
