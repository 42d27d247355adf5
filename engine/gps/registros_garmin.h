#pragma once

// The data records of Garmin packets: waypoints D1xx, route headers D20x and links D210, track points
// D30x, track headers D31x (and the lap and course headers 906, 1006, 1007), date and time D600,
// position D700, PVT D800 and the satellite records of the PVT stream; and the protocol and data-type
// numbers a device announces. Fields are little-endian, floats IEEE single, doubles IEEE double.
//
// Readers never reach past the packet: a record shorter than its type's fixed part fails with the
// retryable "Garmin record too short D" and the type, and variable texts end at the packet's end when
// no zero comes. Every unknown type or text overflow is a retryable TErrorPr with an empty detail.

#include <cstdint>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/base/vectores.h"
#include "engine/geo/punto_coord.h"

class TBaliza;
class TDatosGPSActual;
class TElementoGPS;
class TPuntVol;
class TVolGPS;

// ---- Conversions ----

// Garmin seconds (from 31 December 1989 00:00 UTC) + this = seconds since 1970 UTC.
constexpr double kGarminEpoch = 631065600.0;
// The "no value" of the records' float fields.
constexpr float kGarminSinValor = 1.0e25f;
// A Garmin time field without a time.
constexpr uint32_t kGarminSinTiempo = 0xFFFFFFFFu;

QUORV_API double Garmin_Semicircles_To_Degrees(int32_t semicirculos);
// Truncated toward zero.
QUORV_API int32_t Garmin_Degrees_To_Semicircles(double grados);
// 0xFFFFFFFF (no time) gives 0, the engine's "no time".
QUORV_API double Garmin_Time_To_Unix(uint32_t segundos);
// Before the Garmin epoch (the engine's times before 1990 are none): 0xFFFFFFFF.
QUORV_API uint32_t Unix_To_Garmin_Time(double segundos);
// The altitude when strictly between -1e10 and 1e10, else -9999 (none).
QUORV_API float Garmin_Altitude(float altitud);
// As above; a depth strictly between 0 and 20000 makes it the altitude minus the depth (the depth
// below the surface, negative, when the record has no altitude).
QUORV_API float Garmin_Altitude_Depth(float altitud, float profundidad);
// A position of the device (WGS 84 degrees) into the current datum; false (the point unset) beyond
// plus or minus 90 degrees of latitude or 180 of longitude, or for no number.
QUORV_API bool Garmin_Position_From_Degrees(double latitud, double longitud, TPuntoCoord& punto);
QUORV_API bool Garmin_Position_From_Semicircles(int32_t latitud, int32_t longitud, TPuntoCoord& punto);
// The point in WGS 84 semicircles; an unset point gives 0x7FFFFFFF for both.
QUORV_API void Garmin_Position_To_Semicircles(TPuntoCoord const& punto, int32_t& latitud, int32_t& longitud);

// A text into a fixed field: the text cut at the first "." and padded with blanks to the room.
QUORV_API void Garmin_Fixed_Text(uint8_t* campo, int32_t room, char const* texto);
// A text out of a fixed field or from an offset: up to the room, the first zero or the end of the
// data, blanks removed at both ends. The offset after the text and its zero.
QUORV_API int32_t Garmin_Read_Text(std::vector<uint8_t> const& datos, int32_t desde, int32_t room, DString& texto);

// Colour index of D108, D310 and D312 to colour and back; any other index is black, a colour outside
// the list 255.
QUORV_API TColorIG Garmin_Colour(int32_t indice);
QUORV_API int32_t Garmin_Colour_Index(TColorIG color);

// ---- Device capabilities ----

// The protocol and data-type numbers a device announces. 0 is "not announced" where the device has
// no default.
class QUORV_API TProtCaps {
 public:
  TProtCaps() { Reset(); }

  void Reset();
  // One tag of the Protocol_Array: "L" link, "A" protocols, "D" data types; other letters ignored.
  void Set_Tag(char tag, int32_t number);
  // The defaults with the product id, or the list's entry for that product id.
  static void Find(VectorP<TProtCaps> const& lista, int32_t product_id, TProtCaps& caps);
  bool Track_Not_A302() const { return Track_Transfer != 302; }
  bool Has_Laps() const { return Laps != 0; }
  bool Has_Courses() const { return Courses != 0; }

  int32_t Product_Id;
  int32_t Waypoint_Type;
  int32_t Route_Header_Type;
  int32_t Route_Link_Type;
  int32_t Track_Point_Type;
  // -1: the device takes no track header.
  int32_t Track_Header_Type;
  int32_t Almanac_Type;
  int32_t Date_Time_Type;
  int32_t Position_Type;
  int32_t Pvt_Type;
  // 1 L001, 2 L002.
  int32_t Link_Protocol;
  int32_t Command_Protocol;
  int32_t Waypoint_Transfer;
  int32_t Route_Transfer;
  int32_t Track_Transfer;
  int32_t Almanac_Transfer;
  int32_t Date_Time_Transfer;
  int32_t Position_Transfer;
  int32_t Pvt_Protocol;
  int32_t Lap_Protocol;
  uint8_t Laps;
  uint8_t Courses;
};

// The known products by product id: empty, and nothing fills it, so a device without a capability
// array keeps the defaults.
QUORV_API VectorP<TProtCaps>& Garmin_Known_Products();
// Frees it (the library's unload).
QUORV_API void Release_Garmin_Known_Products();

// ---- Records ----

// Fixed part plus the room for variable texts of an outgoing record; "Estructura Garmin desconocida D"
// and the type for a type the writers do not build.
QUORV_API int32_t Garmin_Record_Size(int32_t tipo);

// Name, a zero, comment, a zero and two zeros; the length written. "Error 2 in Str_a_GarminVarios"
// when the texts and 6 exceed the room, "Error 1 in Str_a_GarminVarios" when the length reaches it.
QUORV_API int32_t Str_a_GarminVarios(uint8_t* buffer, int32_t room, char const* name, char const* comment);

// Waypoints and route waypoints: name, description, position, altitude and symbol.
QUORV_API void Garmin_Read_Waypoint(std::vector<uint8_t> const& datos, int32_t tipo, TBaliza& baliza);
QUORV_API void Garmin_Write_Waypoint(TBaliza const& baliza, int32_t tipo, std::vector<uint8_t>& datos);

// Route headers carry the name of the element given (D201 also the route number).
QUORV_API void Garmin_Read_Route_Header(std::vector<uint8_t> const& datos, int32_t tipo, TElementoGPS& ruta,
                                        int32_t& numero);
QUORV_API void Garmin_Write_Route_Header(TElementoGPS const& ruta, int32_t numero, int32_t tipo,
                                         std::vector<uint8_t>& datos);
// D210: class 3, the subclass of a direct line, no ident.
QUORV_API void Garmin_Write_Route_Link(std::vector<uint8_t>& datos);

// Track points: position, time, altitude, the cumulative distance of D304 and the new-segment byte as
// flag bit 6.
QUORV_API void Garmin_Read_Track_Point(std::vector<uint8_t> const& datos, int32_t tipo, TPuntVol& punto);
QUORV_API void Garmin_Write_Track_Point(TPuntVol const& punto, int32_t tipo, std::vector<uint8_t>& datos);

// Track headers D310, D311, D312; the writers also build 906 (lap), 1006 (course) and 1007.
QUORV_API void Garmin_Read_Track_Header(std::vector<uint8_t> const& datos, int32_t tipo, TVolGPS& track);
QUORV_API void Garmin_Write_Track_Header(TVolGPS& track, int32_t tipo, std::vector<uint8_t>& datos);

// D600 both ways, D601 read alike.
QUORV_API void Garmin_Read_Date_Time(std::vector<uint8_t> const& datos, int32_t tipo, TTempsUTC& tiempo);
QUORV_API void Garmin_Write_Date_Time(TTempsUTC const& tiempo, int32_t tipo, std::vector<uint8_t>& datos);

// D700 in the current datum. A position with both coordinates within 1e-5 radian of 0 (what a device
// without a fix sends) fails with "Comunicaciones" 1 and "Latitud 0!"; false for a position that is
// not valid.
QUORV_API bool Garmin_Read_Position(std::vector<uint8_t> const& datos, TPuntoCoord& punto);

// D800 into the fix: position, altitude, error, validity, UTC time, speed and course.
QUORV_API void Garmin_Read_Pvt(std::vector<uint8_t> const& datos, int32_t tipo, TDatosGPSActual& fix);
// The twelve satellite records of packet 114 into the fix's satellite entries and count.
QUORV_API void Garmin_Read_Satellites(std::vector<uint8_t> const& datos, TDatosGPSActual& fix);
