#include "engine/facade/hal_binding.h"

#include <string>

#include "engine/base/thread_zkv.h"
#include "engine/gps/error_pr.h"
#include "platform/file_system.h"
#include "platform/library.h"
#include "plugins/quorv_hal/quorv_hal.h"

namespace {

constexpr char const* kNombres[kHAL_Entries] = {
    "HAL_INIT",
    "HAL_CLOSE",
    "HAL_QuorvHAL_Version",
    "HAL_Video_PowerOn",
    "HAL_Video_PowerOff",
    "HAL_Get_Video_Power",
    "HAL_Video_PowerOnIfOff",
    "HAL_GetBrightness",
    "HAL_SetBrightness",
    "HAL_GetAutoBrightness",
    "HAL_SetAutoBrightness",
    "HAL_GetBacklightTimeout",
    "HAL_SetBacklightTimeout",
    "HAL_GetVolume",
    "HAL_SetVolume",
    "HAL_BuzzerSound",
    "HAL_SleepNotifyRegister",
    "HAL_SleepNotifyRespond",
    "HAL_SetSysSleep",
    "HAL_SetBacklight",
    "HAL_GetPressure",
    "HAL_GetInternalTemperature",
    "HAL_GetExternalTemperature",
    "HAL_GetBatteryTemperature",
    "HAL_GetBatteryType",
    "HAL_SetBatteryPack",
    "HAL_GetBatteryStatus",
    "HAL_GetBatteryLevel",
    "HAL_GetCompass",
    "HAL_CompassStartCalibration",
    "HAL_CompassStopCalibration",
    "HAL_GetAccelerations",
    "HAL_GetLightLevel",
    "HAL_GetStaticNavigation",
    "HAL_SetStaticNavigation",
    "HAL_GetUSBStatus",
    "HAL_GetUSBCablePC",
    "HAL_GetUSBMode",
    "HAL_SetUSBMode",
    "HAL_DisableUSBFunction",
    "HAL_PowerShutdown",
    "HAL_PowerReboot",
    "HAL_GetOSVersion",
    "HAL_GetMachineID",
};

// The required entries in the order the missing-functions text lists them (backlight timeouts and
// accelerations are optional).
constexpr int kOrdenRequeridas[] = {
    kHAL_INIT, kHAL_CLOSE, kHAL_QuorvHAL_Version, kHAL_Video_PowerOn, kHAL_Video_PowerOff,
    kHAL_Get_Video_Power, kHAL_Video_PowerOnIfOff, kHAL_GetBrightness, kHAL_SetBrightness,
    kHAL_GetAutoBrightness, kHAL_SetAutoBrightness, kHAL_GetVolume, kHAL_SetVolume, kHAL_BuzzerSound,
    kHAL_GetMachineID, kHAL_SleepNotifyRegister, kHAL_SleepNotifyRespond, kHAL_SetSysSleep,
    kHAL_SetBacklight, kHAL_GetPressure, kHAL_GetInternalTemperature, kHAL_GetExternalTemperature,
    kHAL_GetBatteryTemperature, kHAL_GetBatteryType, kHAL_SetBatteryPack, kHAL_GetBatteryStatus,
    kHAL_GetBatteryLevel, kHAL_GetCompass, kHAL_CompassStartCalibration, kHAL_CompassStopCalibration,
    kHAL_GetUSBStatus, kHAL_GetUSBCablePC, kHAL_GetUSBMode, kHAL_SetUSBMode, kHAL_DisableUSBFunction,
    kHAL_PowerShutdown, kHAL_GetLightLevel, kHAL_GetStaticNavigation, kHAL_SetStaticNavigation,
    kHAL_PowerReboot, kHAL_GetOSVersion};

constexpr char kFicheroHAL[] = "QuorvHAL.so";
constexpr int kLongitudVersion = 64;
constexpr int kLongitudMachineID = 128;

TCriticalSection& Seccion() {
  static TCriticalSection seccion;
  return seccion;
}

// The entry as the given call type, null when absent. Called with the lock held.
template <typename Fn>
Fn Entrada(int entry) {
  return reinterpret_cast<Fn>(QuorvHAL_Global().entries[entry]);
}

void Vacia(TQuorvHAL_Table& table) {
  for (void*& e : table.entries) e = nullptr;
}

}  // namespace

char const* QuorvHAL_Entry_Name(int entry) {
  if (entry < 0 || entry >= kHAL_Entries) return nullptr;
  return kNombres[entry];
}

TQuorvHAL_Table& QuorvHAL_Global() {
  static TQuorvHAL_Table table;
  return table;
}

bool Bind_Hardware_Library(TQuorvHAL_Table& table, DString& error) {
  std::string fichero = plat::ProgramFolder();
  fichero += plat::kDirSep;
  fichero += kFicheroHAL;
  return Bind_Hardware_Library_At(table, fichero.c_str(), error);
}

bool Bind_Hardware_Library_At(TQuorvHAL_Table& table, char const* fichero, DString& error) {
  TCriticalSectionLock lock(&Seccion(), true);
  Vacia(table);
  if (table.hModule != nullptr) {
    plat::FreeLibrary(table.hModule);
    table.hModule = nullptr;
  }
  std::string motivo;
  table.hModule = plat::LoadLibrary(plat::SystemName(fichero).c_str(), motivo);
  if (table.hModule == nullptr) {
    error = "Error loading QuorvHAL.dll (possible causes: QuorvHAL.dll doesn't exist or missing functions in OS DLL)";
    return false;
  }
  for (int i = 0; i < kHAL_Entries; ++i) table.entries[i] = plat::GetProcAddress(table.hModule, kNombres[i]);

  bool sleep_notify = table.entries[kHAL_SleepNotifyRegister] != nullptr &&
                      table.entries[kHAL_SleepNotifyRespond] != nullptr &&
                      table.entries[kHAL_SetSysSleep] != nullptr;
  Registro_GPS().Write(sleep_notify ? "f_SleepNotifyRegister found ok\n" : "f_SleepNotifyRegister NOT found\n",
                       true);

  DString version;
  if (auto f = reinterpret_cast<QuorvHAL_Version_Fn>(table.entries[kHAL_QuorvHAL_Version])) {
    char texto[kLongitudVersion] = {};
    if (f(texto, kLongitudVersion) != 0) {
      texto[kLongitudVersion - 1] = 0;
      version = texto;
    }
  } else {
    version = "OLD - NO VERSION";
  }
  if (version == kQuorvHAL_Version_Palvetro) return true;
  if (version != kQuorvHAL_Expected_Version) {
    error = "Error: QuorvHAL version (";
    error << version << ") is not the expected version (" << kQuorvHAL_Expected_Version << ")";
    return false;
  }

  DString faltan;
  for (int i : kOrdenRequeridas) {
    if (table.entries[i] != nullptr) continue;
    // The list has always named this entry so; callers compare the text.
    faltan += i == kHAL_SetBacklight ? "HAL_SetBackight" : kNombres[i];
    faltan += ' ';
  }
  if (!faltan.IsEmpty()) {
    error = "Error: missing functions in QuorvHAL: ";
    error += faltan;
    return false;
  }

  if (reinterpret_cast<QuorvHAL_Init_Fn>(table.entries[kHAL_INIT])() == 0) {
    error = "Error initializing QuorvHAL modules";
    return false;
  }
  return true;
}

bool Unload_Hardware_Library(TQuorvHAL_Table& table) {
  TCriticalSectionLock lock(&Seccion(), true);
  Vacia(table);
  if (table.hModule == nullptr) return false;
  plat::FreeLibrary(table.hModule);
  table.hModule = nullptr;
  return true;
}

bool QuorvHAL_Video_PowerOn() {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_Void_Fn>(kHAL_Video_PowerOn);
  if (f == nullptr) return false;
  f();
  return true;
}

bool QuorvHAL_Video_PowerOff() {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_Void_Fn>(kHAL_Video_PowerOff);
  if (f == nullptr) return false;
  f();
  return true;
}

bool QuorvHAL_Video_PowerOnIfOff(bool& encendido) {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_Bool_Fn>(kHAL_Video_PowerOnIfOff);
  if (f == nullptr) return false;
  encendido = f() != 0;
  return true;
}

int QuorvHAL_GetBrightness() {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_GetBrightness_Fn>(kHAL_GetBrightness);
  return f == nullptr ? -1 : f();
}

bool QuorvHAL_SetBrightness(int percent) {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_SetInt_Fn>(kHAL_SetBrightness);
  if (f == nullptr) return false;
  f(percent);
  return true;
}

bool QuorvHAL_SetSysSleep(bool& resultado) {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_Bool_Fn>(kHAL_SetSysSleep);
  if (f == nullptr) return false;
  resultado = f() != 0;
  return true;
}

bool QuorvHAL_SetBacklight(int on) {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_SetInt_Fn>(kHAL_SetBacklight);
  if (f == nullptr) return false;
  f(on);
  return true;
}

bool QuorvHAL_SetBatteryPack(int tipo) {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_SetInt_Fn>(kHAL_SetBatteryPack);
  if (f == nullptr) return false;
  f(tipo);
  return true;
}

bool QuorvHAL_SetBacklightTimeout(int segundos) {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_SetInt_Fn>(kHAL_SetBacklightTimeout);
  if (f == nullptr) return false;
  f(segundos);
  return true;
}

bool QuorvHAL_DisableUSBFunction() {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_Void_Fn>(kHAL_DisableUSBFunction);
  if (f == nullptr) return false;
  f();
  return true;
}

bool QuorvHAL_Read_Sensor(EQuorvHAL_Entry entry, int& value) {
  if (entry != kHAL_GetPressure && entry != kHAL_GetInternalTemperature &&
      entry != kHAL_GetExternalTemperature && entry != kHAL_GetBatteryTemperature &&
      entry != kHAL_GetCompass) {
    return false;
  }
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_Sensor_Fn>(entry);
  if (f == nullptr) return false;
  int v = 0;
  if (f(&v) == 0) return false;
  value = v;
  return true;
}

bool QuorvHAL_GetOSVersion(DString& version) {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_GetOSVersion_Fn>(kHAL_GetOSVersion);
  if (f == nullptr) return false;
  char texto[32] = {};
  if (f(texto) == 0) return false;
  texto[31] = 0;
  version = texto;
  return true;
}

bool QuorvHAL_GetMachineID(DString& id) {
  TCriticalSectionLock lock(&Seccion(), true);
  auto f = Entrada<QuorvHAL_GetMachineID_Fn>(kHAL_GetMachineID);
  if (f == nullptr) return false;
  char texto[kLongitudMachineID] = {};
  if (f(texto, kLongitudMachineID) == 0) return false;
  texto[kLongitudMachineID - 1] = 0;
  id = texto;
  return true;
}
