#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"

// The binding of the device's hardware-abstraction library "QuorvHAL" (backlight, brightness, sleep,
// sensors, USB, power). Its 44 entries are looked up by name into one engine-wide table at start-up;
// the engine calls an entry only when it is present.
//
// The table is read, filled and cleared under one lock, because the sensor fields read it on reader
// threads while `Close` may unload the library. The lock is a leaf: it is held for the lookup and the
// entry's call, nothing but the log's lock is taken under it, and the library's entries take no engine
// lock.

// The entries, in the order of the table.
enum EQuorvHAL_Entry : int {
  kHAL_INIT,
  kHAL_CLOSE,
  kHAL_QuorvHAL_Version,
  kHAL_Video_PowerOn,
  kHAL_Video_PowerOff,
  kHAL_Get_Video_Power,
  kHAL_Video_PowerOnIfOff,
  kHAL_GetBrightness,
  kHAL_SetBrightness,
  kHAL_GetAutoBrightness,
  kHAL_SetAutoBrightness,
  kHAL_GetBacklightTimeout,
  kHAL_SetBacklightTimeout,
  kHAL_GetVolume,
  kHAL_SetVolume,
  kHAL_BuzzerSound,
  kHAL_SleepNotifyRegister,
  kHAL_SleepNotifyRespond,
  kHAL_SetSysSleep,
  kHAL_SetBacklight,
  kHAL_GetPressure,
  kHAL_GetInternalTemperature,
  kHAL_GetExternalTemperature,
  kHAL_GetBatteryTemperature,
  kHAL_GetBatteryType,
  kHAL_SetBatteryPack,
  kHAL_GetBatteryStatus,
  kHAL_GetBatteryLevel,
  kHAL_GetCompass,
  kHAL_CompassStartCalibration,
  kHAL_CompassStopCalibration,
  kHAL_GetAccelerations,
  kHAL_GetLightLevel,
  kHAL_GetStaticNavigation,
  kHAL_SetStaticNavigation,
  kHAL_GetUSBStatus,
  kHAL_GetUSBCablePC,
  kHAL_GetUSBMode,
  kHAL_SetUSBMode,
  kHAL_DisableUSBFunction,
  kHAL_PowerShutdown,
  kHAL_PowerReboot,
  kHAL_GetOSVersion,
  kHAL_GetMachineID,
  kHAL_Entries
};

// The library's exported name of an entry; null outside the table.
QUORV_API char const* QuorvHAL_Entry_Name(int entry);

// The engine-wide table: the library's module handle, then one pointer per entry (null when the name
// was not found or the library is not loaded).
struct TQuorvHAL_Table {
  void* hModule = nullptr;
  void* entries[kHAL_Entries] = {};
};

QUORV_API TQuorvHAL_Table& QuorvHAL_Global();

// The version the engine was built for.
inline constexpr char kQuorvHAL_Expected_Version[] = "POCKETPC2003_7";
// A library of this version binds without the presence check and without its initialisation.
inline constexpr char kQuorvHAL_Version_Palvetro[] = "PALVETRO_3DOPENGL";

// Loads "QuorvHAL.so" from the program folder (by its full path, never through the search path),
// binds the entries, checks the version and the required entries and initialises the library. False
// with the error text in `error` (the library stays loaded for `Unload_Hardware_Library`).
QUORV_API bool Bind_Hardware_Library(TQuorvHAL_Table& table, DString& error);
// The same with the library's file given in the internal form.
QUORV_API bool Bind_Hardware_Library_At(TQuorvHAL_Table& table, char const* fichero, DString& error);
// Frees the library (without calling HAL_CLOSE) and clears every entry, so that no entry is called
// into a freed library; true when a library was freed.
QUORV_API bool Unload_Hardware_Library(TQuorvHAL_Table& table);

// ---- The calls the engine makes, each under the table's lock and only when its entry is present.
// Each answers whether the entry was present (and, for the readers, delivered a value).

QUORV_API bool QuorvHAL_Video_PowerOn();
QUORV_API bool QuorvHAL_Video_PowerOff();
// `encendido`: the library's answer (the video was off and has been switched on).
QUORV_API bool QuorvHAL_Video_PowerOnIfOff(bool& encendido);
// -1 when the entry is missing or has no value.
QUORV_API int QuorvHAL_GetBrightness();
QUORV_API bool QuorvHAL_SetBrightness(int percent);
// `resultado`: the library's answer.
QUORV_API bool QuorvHAL_SetSysSleep(bool& resultado);
QUORV_API bool QuorvHAL_SetBacklight(int on);
// The battery pack's kind, and the backlight's time-out in seconds, as the settings hold them.
QUORV_API bool QuorvHAL_SetBatteryPack(int tipo);
QUORV_API bool QuorvHAL_SetBacklightTimeout(int segundos);
QUORV_API bool QuorvHAL_DisableUSBFunction();
// Entries 21 to 24 and 29 (pressure, temperatures, compass): true with the value when one was
// delivered.
QUORV_API bool QuorvHAL_Read_Sensor(EQuorvHAL_Entry entry, int& value);
// The system's name and version, at most 31 characters.
QUORV_API bool QuorvHAL_GetOSVersion(DString& version);
QUORV_API bool QuorvHAL_GetMachineID(DString& id);
