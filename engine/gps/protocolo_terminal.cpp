#include "engine/gps/protocolo_terminal.h"

namespace {

// Milliseconds of each line read of the NMEA family, Magellan and APRS.
constexpr int32_t kReadTimeoutLineas = 500;

constexpr int32_t kNmeaSpeeds[] = {4800, 9600, 19200, 38400, 57600, 115200};
// NMEA 0183's own speed.
constexpr int32_t kNmeaDefaultSpeed = 4800;

}  // namespace

TProtocolo_Terminal::TProtocolo_Terminal(char const* name, char start_char, int32_t read_timeout,
                                         char const* short_name)
    : TProtocolo(name, short_name), Read_Timeout(read_timeout), Start_Char(start_char) {}

TProtocoloNMEA::TProtocoloNMEA() : TProtocolo_Terminal("NMEA", '$', kReadTimeoutLineas, "NMEA") {}

void TProtocoloNMEA::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = true;
}
int32_t TProtocoloNMEA::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
void TProtocoloNMEA::Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString&) {
  speeds.assign(std::begin(kNmeaSpeeds), std::end(kNmeaSpeeds));
  default_speed = kNmeaDefaultSpeed;
}
bool TProtocoloNMEA::Capability_45() { return false; }

TProtocolo_MLR_Nmea::TProtocolo_MLR_Nmea() {
  Name = "MLR nmea mode";
  Short_Name = "MLR";
}
void TProtocolo_MLR_Nmea::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = false;
}
int32_t TProtocolo_MLR_Nmea::Forced_Baud_Rate(TPuertoCom&, int32_t) { return 4800; }

TProtocolo_Kenwood_Nmea::TProtocolo_Kenwood_Nmea() {
  Name = "Kenwood nmea";
  Estado.Accept_WPL = true;
}
void TProtocolo_Kenwood_Nmea::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = false;
}

TProtocoloMagellan::TProtocoloMagellan() : TProtocolo_Terminal("Magellan", '$', kReadTimeoutLineas, "MAG") {}
int32_t TProtocoloMagellan::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocoloMagellan::Capability_45() { return false; }

TProtocolo_APRS::TProtocolo_APRS() : TProtocolo_Terminal("APRS", '\0', kReadTimeoutLineas, nullptr) {}
void TProtocolo_APRS::Get_NMEA_Flags(bool& flag1, bool& flag2) {
  flag1 = true;
  flag2 = false;
}
int32_t TProtocolo_APRS::Forced_Baud_Rate(TPuertoCom&, int32_t) { return -1; }
bool TProtocolo_APRS::Capability_45() { return false; }
