#pragma once

// The NMEA 0183 field codecs, the decoders that fill a GPS fix from standard and instrument sentences,
// the real-time decoder of the line protocols, and the writers of GGA, GGAM and WPL.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/nmea_sentence.h"

class TBaliza;
class TErrorPr;

// The state that the real-time decoder keeps between sentences; the line protocol holds it, under its
// own lock.
struct QUORV_API TEstadoNmea {
  // GLL gives positions only until a GGA, RMC or GGAM has been taken.
  bool Accept_GLL = true;
  bool Accept_WPL = false;
  // The last DBT depth, metres; below 0 none. It replaces the altitude of later positions.
  double Depth_Metres = -1.0;
  DString Previous_Type;
  // The GSV sentences of the current cycle, each as "$" and the sentence.
  DString GSV_Accumulator;
};

// ---- Field codecs ----

// "dddmm.mmmm" and its hemisphere ("S" and "W" negate). False for a text that is not digits around one
// ".", and for minutes of 60 or more.
QUORV_API bool Parse_Coordinate(char const* texto, char const* hemisferio, double& grados);
// Whole degrees ("%02d" latitudes, "%03d" longitudes), minutes "%02d", "." and the minutes' fraction
// at the decimals (3 when negative); rounding up to 60 minutes carries into the degrees.
QUORV_API void Format_Coordinate(double grados, DString& texto, DString& hemisferio, bool latitud,
                                 int32_t decimales);
// Both coordinates must parse, and lie within 90 and 180 degrees; the fix's altitude is kept, and the
// position is converted from the datum to the engine's (-1: none).
QUORV_API bool Set_Position(TDatosGPSActual& fix, char const* latitud, char const* ns, char const* longitud,
                            char const* ew, int32_t datum);
QUORV_API bool Set_Position(TPuntoCoord& punto, char const* latitud, char const* ns, char const* longitud,
                            char const* ew, int32_t datum);
// The position converted to the datum (-1: the engine's own) and formatted.
QUORV_API void Format_Position(TPuntoCoord const& punto, DString& latitud, DString& ns, DString& longitud,
                               DString& ew, int32_t datum, int32_t decimales);
QUORV_API void Format_Position(TDatosGPSActual const& fix, DString& latitud, DString& ns, DString& longitud,
                               DString& ew, int32_t datum, int32_t decimales);
// "hhmmss.sss" and, unless null, "ddmmyy" (year 2000 + yy). An empty time sets the device's current
// time. False, the target untouched, for a time or date too short to hold its digits.
QUORV_API bool Parse_Time(char const* hora, char const* fecha, TTemps& tiempo);
// "hhmmss.sss", the seconds with two integer digits.
QUORV_API void Format_Time(TTemps const& tiempo, DString& texto);

// ---- Decoders: false for too few fields (no error text) or a position that does not parse ----

QUORV_API bool Decode_GGA(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada);
QUORV_API bool Decode_RMC(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada);
QUORV_API bool Decode_GLL(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada);
// The engine's own extended GGA ("GPGGAM"); a sentence whose "*" part is wrong is refused while
// "Use_Checksum_NMEA" is on.
QUORV_API bool Decode_GGAM(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada,
                           TConfigComm const& ajustes);
QUORV_API bool Decode_VTG(TNmeaSentence const& s, TDatosGPSActual& fix);
// VWR into the relative wind, VWT into the true wind.
QUORV_API bool Decode_Wind(TNmeaSentence const& s, TDatosGPSActual& fix);
QUORV_API bool Decode_MTW(TNmeaSentence const& s, TDatosGPSActual& fix);
QUORV_API bool Decode_VHW(TNmeaSentence const& s, TDatosGPSActual& fix);
// Into the state's depth.
QUORV_API bool Decode_DBT(TNmeaSentence const& s, TEstadoNmea& estado);
QUORV_API bool Decode_HDT(TNmeaSentence const& s, TDatosGPSActual& fix);
// Variometer data; the barometric altitude from the standard-atmosphere polynomial.
QUORV_API bool Decode_D(TNmeaSentence const& s, TDatosGPSActual& fix);
QUORV_API bool Decode_d(TNmeaSentence const& s, TDatosGPSActual& fix);
QUORV_API bool Decode_VABD(TNmeaSentence const& s, TDatosGPSActual& fix);
// Name and position of a waypoint; nothing changes without a position that parses.
QUORV_API bool Decode_WPL(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada);

// Metres of the standard atmosphere at the pressure (hPa), within -300 and 9999.
QUORV_API double Pressure_Altitude(double hpa);

// The position and satellite sentences of callers that hand over single sentences. True when a
// position sentence was decoded (also without a valid position). "Comanda_NMEA_MovingMap" selects
// GGA, RMC or both; a sentence whose "*" part is present and wrong is refused while
// "Use_Checksum_NMEA" is on.
QUORV_API bool Decode_Fix_Sentence(TNmeaSentence const& s, TDatosGPSActual& fix, TConfigPuerto const& entrada,
                                   char const* tipo_anterior, TConfigComm const& ajustes);

// The real-time decoder: 1 when the fix is complete for this reading, 0 otherwise (also for a text
// that is no sentence, with the parse error). `sin_posicion` counts sentences without a position.
// With the NMEA log switch on, every sentence goes to the common log.
QUORV_API int32_t Dispatch_Terminal_Sentence(TEstadoNmea& estado, char const* texto, TDatosGPSActual& fix,
                                             int32_t& sin_posicion, TConfigPuerto const& entrada,
                                             TErrorPr& error, TConfigComm const& ajustes);

// ---- Writers: each appends fields; the caller composes and sends ----

// "GGA" or "GGAM" (which adds speed in knots, course in degrees, -1 for none, and the name).
QUORV_API void Write_GGA(TNmeaSentence& s, char const* tipo, TDatosGPSActual const& fix, int32_t decimales);
// Position and the waypoint's name.
QUORV_API void Write_WPL(TNmeaSentence& s, TBaliza const& baliza);

// The text with "$", "*", ",", CR and LF replaced by a blank: those would shift or cut the fields.
QUORV_API DString Nmea_Field_Text(char const* texto);

// Knots to metres per second.
inline constexpr double kNudosAMs = 1852.0 / 3600.0;
