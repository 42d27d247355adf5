#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "platform/wintypes.h"

class TTemps;
class TintConfig;
class TboolConfig;

// The engine's local time is not the device's: it comes from a zone chosen in the settings
// ("TiempoReal", "TimeZoneID") out of "timezones.dat" in the program folder, with its own daylight
// decision ("TimeZoneAutoSummer").
//
// "timezones.dat" is a sequence of 1580-byte records without header, record i being zone i, laid out
// as the system's time-zone information with a leading display name (little-endian):
//   0 display name, 256 UTF-16 units, zero-terminated
//   512 bias, int32 minutes (UTC = local + bias)
//   516 standard-time name, 256 UTF-16 units
//   1028 standard-time start (a SYSTEMTIME): the end of the daylight period, in daylight wall time
//   1044 standard bias, int32 minutes
//   1048 daylight-time name, 256 UTF-16 units
//   1560 daylight-time start (a SYSTEMTIME): the start of the daylight period, in standard wall time
//   1576 daylight bias, int32 minutes, added during daylight time
// A rule date with year 0 is yearly: day 1 to 4 is that occurrence of the weekday in the month, 5 the
// last one; hours may run past 23 (the change falls on a later day). A rule month of 0 means no
// daylight time.
class QUORV_API TTimeZonesZKV {
 public:
  static constexpr int32_t kBytes = 1580;
  static constexpr int32_t kNombre = 256;

  uint8_t datos[kBytes] = {};

  // The display name, zero-terminated (the record's own terminator is enforced).
  void Nombre(char16_t (&nombre)[kNombre]) const;
  int32_t Bias() const;
  int32_t Standard_Bias() const;
  int32_t Daylight_Bias() const;
  SYSTEMTIME Standard_Date() const;
  SYSTEMTIME Daylight_Date() const;
};

// One entry of the zone list: the record number and the record.
struct QUORV_API TTimeZoneEntrada {
  int32_t indice = 0;
  TTimeZonesZKV zona;
};

// Reads record "TimeZoneID". False when the file cannot be opened (with the common-log line "ERROR:
// Problemas al abrir el archivo timezones.dat") or holds no whole record at that index.
QUORV_API bool Read_Time_Zone_Record(TTimeZonesZKV& registro);
inline bool Read_Current_Time_Zone(TTimeZonesZKV& registro) { return Read_Time_Zone_Record(registro); }

// Empties the list and appends every whole record of the file with its number; false (and the same
// log line) when the file cannot be opened.
QUORV_API bool Load_Time_Zone_List(Vector<TTimeZoneEntrada>& lista);
inline bool Load_Time_Zones(Vector<TTimeZoneEntrada>& lista) { return Load_Time_Zone_List(lista); }

// The engine start's step for the zone: "timezones.dat" must stand in the program folder (else false
// with the error text "timezones.dat not found"); then `Set_Time_Zone` with "TimeZoneID".
QUORV_API bool Inicia_Time_Zone(DString& error);

// Recomputes the offset from record "TimeZoneID" at the clock's now; false when the record cannot be
// read, and the offset is then 0 (UTC) rather than that of a zone nobody chose.
QUORV_API bool Update_Time_Zone();
// Stores the record index in "TimeZoneID" and updates the offset.
QUORV_API void Set_Time_Zone(int32_t indice);
// Aligns the device's daylight switch with "TimeZoneAutoSummer" and updates the offset. Linux keeps
// its own zone: the switch is left alone (said once in the common log) and the offset follows the
// setting on every call, switched off or back on.
QUORV_API void Set_Device_Summer_Time();
inline void Apply_Summer_Time() { Set_Device_Summer_Time(); }

// Seconds subtracted from UTC to give the engine's local time (UTC = local + offset); 0 before the
// first update. Once a change of daylight state has passed, the next call recomputes it from the zone
// already read, so a long run never keeps last season's offset.
QUORV_API double Time_Zone_Offset();

// The offset of a zone record at a UTC instant (seconds since 1970), and the instant of its next change
// of daylight state (infinity when none). `Update_Time_Zone` applies it to the chosen zone.
QUORV_API double Time_Zone_Offset_At(TTimeZonesZKV const& zona, bool verano_auto, double utc,
                                     double* proximo_cambio = nullptr);

// Sets the device clock (UTC). Linux keeps its own clock: nothing is changed and the first call says
// so in the common log; callers see no failure, as on the device.
QUORV_API void Set_Device_Clock_UTC(TTemps const& utc);

// The two settings the zone is read from. Until the engine's settings object binds its own, the
// engine keeps a pair bound to no store with their defaults (39 and true).
QUORV_API void Bind_Time_Zone_Settings(TintConfig* zona, TboolConfig* verano_auto);
QUORV_API TintConfig& Time_Zone_ID_Setting();
QUORV_API TboolConfig& Time_Zone_Auto_Summer_Setting();
