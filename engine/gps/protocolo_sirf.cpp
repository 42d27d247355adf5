#include "engine/gps/protocolo_sirf.h"

TProtocolo_Sirf::TProtocolo_Sirf() : TProtocolo("Sirf", "Sirf") {}

int32_t TProtocolo_Sirf::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocolo_Sirf::Capability_45() { return true; }
