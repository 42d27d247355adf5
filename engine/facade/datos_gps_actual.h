#pragma once

// One GPS fix as the device protocols fill it, and the batch of fixes of one reading.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/geo/punto_coord.h"

class TPuntVol;

// A plain record copied by value; never written to a file. It has no lock of its own: fixes in a
// reader's list belong to the reader's thread, and the shared current fix is guarded by its owner.
// Units are the engine's: metres, metres per second, radians, kelvin.
class QUORV_API TDatosGPSActual {
 public:
  TDatosGPSActual() = default;
  TDatosGPSActual(TDatosGPSActual const&) = default;
  TDatosGPSActual& operator=(TDatosGPSActual const&) = default;
  ~TDatosGPSActual() = default;

  // A new fix on the heap in its initial state; the caller owns it.
  static TDatosGPSActual* GetDatosGPSActual();
  // Position with altitude, time, satellites used and, for a course of 0 or more, the course byte in
  // units of 2 degrees (truncated); a negative course leaves that byte alone.
  static void Fill_Track_Point(TDatosGPSActual const& fix, TPuntVol& punto);
  // The satellites text of a binary receiver: "$ZKVSIRFGSV," and "0,12,", then one group per channel;
  // the GSA sentence is emptied.
  static void Begin_Satellites_Text(TDatosGPSActual& fix);
  // Appends the channel, the three values and the used flag (0 or 1), each followed by ",".
  static void Add_Satellite(TDatosGPSActual& fix, int32_t canal, float valor1, float valor2, float valor3,
                            bool usado);

  // Latitude and longitude of the fix; altitude in metres with the entry's offset added and, when so
  // configured, the geoid separation removed; -9999 none.
  TPuntoCoord Position{Sin_Altitud()};
  // UTC time, with the date when the sentence carries one.
  TTempsUTC Time;
  // The time holds the fix's time (a GLL without its time word clears it).
  bool Time_Valid = true;
  // The moving object does not set the device clock from this fix.
  bool No_Clock_Adjustment = false;
  // A real fix (GGA quality not 0, RMC status "A").
  bool Position_Valid = false;
  // Satellites used; -1 none given.
  int32_t Satellites = -1;
  // Differential fix (GGA quality 2).
  bool DGPS = false;
  // m/s over ground; -1 none given.
  float Speed = -1.0f;
  // Protocol-specific value.
  int32_t Value_C = 0;
  // Radians over ground; -1 none given.
  float Course = -1.0f;
  // Course corrected by the magnetic variation of RMC, radians; -1 none.
  float Course_Magnetic = -1.0f;
  // Status text, or the waypoint name of a WPL or GGAM; emptied by each GGA.
  DString Name;
  float HDOP = 0.0f;
  float VDOP = 0.0f;
  // The further quality value that some protocols give; -1 none.
  float Quality_D = -1.0f;
  // The text of the last position sentence.
  DString Sentence;
  // A text message that came with the record (GGAM field 18, live tracking).
  DString Text_18;
  // A further text (GGAM field 20).
  DString Text_20;
  // Satellites in view: the GSV sentences of one cycle, each as "$" and the sentence, or a binary
  // receiver's satellites text.
  DString GSV_Text;
  // "$" and the last GSA sentence.
  DString GSA_Text;
  // The protocol that produced the fix.
  DString Source_Name;
  // Parameters for the moving object ("PRQTP:" and assignments).
  DString Command_Text;
  // A further text of some protocols.
  DString Text_H;
  // 2 nothing received yet, 1 a position sentence was taken, 0 the receiver sends no positions.
  int32_t Status = 2;
  // Protocol-specific value (the time of the reading).
  int32_t Read_Time = 0;
  // Instrument value 1: m/s of climb ("D" and "d" word 1 x 0.1, "VABD" word 5).
  float Vario = 0.0f;
  // The estimated position error, metres.
  float Position_Error = 0.0f;
  // Instrument value 2: barometric altitude, metres.
  float Baro_Altitude = 0.0f;
  float Instrument_C = 0.0f;
  float Instrument_D = 0.0f;
  // Air temperature, kelvin.
  float Temperature = 0.0f;
  float Instrument_F = 0.0f;
  // Instrument speed 7: airspeed, m/s.
  float Airspeed = 0.0f;
  float Instrument_H = 0.0f;
  // m/s and radians.
  float Wind_Speed = 0.0f;
  float Wind_Direction = 0.0f;
  // Instrument value 9 ("VABD" word 13).
  float Instrument_M = 0.0f;
  // Instrument speed 10, m/s.
  float Instrument_L = 0.0f;
  // Protocol-specific value.
  uint32_t Value_J = 0;
  // True heading, radians; -1 none.
  float Heading = -1.0f;
  // m/s through water.
  float Water_Speed = 0.0f;
  // Kelvin.
  float Water_Temperature = 0.0f;
  // Metres below the transducer; the NMEA reader also puts it into later fixes' altitude.
  float Depth = 0.0f;
  // m/s and radians, relative to the vessel.
  float Rel_Wind_Speed = 0.0f;
  float Rel_Wind_Angle = 0.0f;
  // False in live-tracking records that carry only a message or parameters.
  bool Position_Record = true;
  bool Vario_Valid = false;
  bool Flag_L1 = false;
  bool Baro_Altitude_Valid = false;
  bool Instrument_D_Valid = false;
  bool Temperature_Valid = false;
  bool Flag_L2 = false;
  bool Wind_Valid = false;
  // Cleared by a "VABD" with a word 13.
  bool Flag_M = false;
  bool Instrument_L_Valid = false;
  bool Water_Speed_Valid = false;
  bool Water_Temperature_Valid = false;
  bool Depth_Valid = false;
  bool Rel_Wind_Valid = false;
  bool Heading_Valid = false;

 private:
  static TPuntoCoord Sin_Altitud() {
    TPuntoCoord p;
    p.altitud = TPuntoCoord::kSinAltitud;
    return p;
  }
};

// The fixes of one reading: 20 slots, growth 1000, owning, one empty fix from the start (the running
// state, which `Keep_First` keeps).
class QUORV_API TListaDatosGPS : public VectorP<TDatosGPSActual> {
 public:
  TListaDatosGPS();
  TListaDatosGPS(TListaDatosGPS const&) = delete;
  TListaDatosGPS& operator=(TListaDatosGPS const&) = delete;
  // Appends a new fix in its initial state.
  TDatosGPSActual& Add_New();
};
