#include "engine/gps/protocolo_garmin.h"

TProtocoloGarmin::TProtocoloGarmin() : TProtocolo("Garmin", "GAR") {}

int32_t TProtocoloGarmin::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocoloGarmin::Capability_45() { return false; }
