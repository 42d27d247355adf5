#include "engine/gps/protocolo_kpl.h"

TProtocolo_KPL::TProtocolo_KPL() : TProtocolo("Quorv-Friends", "Friends") {}
TProtocolo_KPL::TProtocolo_KPL(char const* name, char const* short_name) : TProtocolo(name, short_name) {}

int32_t TProtocolo_KPL::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocolo_KPL::Capability_45() { return false; }

TProtocolo_KPL_Broadcast::TProtocolo_KPL_Broadcast() : TProtocolo_KPL("Quorv-Broadcast", "Brod") {}
