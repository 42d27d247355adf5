#pragma once

// The configuration's entry 0 for the NMEA readers' tests on a pseudo-terminal.

#include "engine/facade/config.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/protocolo_terminal.h"

namespace quorv_test {

// Entry 0 on COM<com> with the NMEA protocol at 4800 baud, no auxiliary input and no output, and the
// altitudes as the sentences give them (no geoid correction).
inline void Entrada_NMEA(int com) {
  // Other suites of the program may have filled the list with their doubles first.
  if (Protocol_List().Find_By_Name("NMEA") < 0) Protocol_List().Add(new TProtocoloNMEA());
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto e = puertos.Get_Port(0);
  e.Port_Id = com - 1;
  e.Last_Detected_Port = com - 1;
  e.Protocol_Name = "NMEA";
  e.Speed = 4800;
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  e.Geoid_Correction = false;
  puertos.Set_Port(0, e);
}

}  // namespace quorv_test
