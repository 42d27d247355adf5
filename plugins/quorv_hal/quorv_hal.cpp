// The hardware-abstraction library for Linux. A desktop has no backlight, brightness or sleep to
// control through this library, so those entries do nothing; the sensors read what sysfs offers.

#include "plugins/quorv_hal/quorv_hal.h"

#include <dirent.h>
#include <nettle/hmac.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#define QUORV_HAL_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef QH_VERSION
#define QH_VERSION "POCKETPC2003_7"
#endif

namespace {

std::mutex& Seccion() {
  static std::mutex m;
  return m;
}

std::string& Raiz_Sysfs() {
  static std::string raiz = "/sys";
  return raiz;
}

std::string Raiz() {
  std::lock_guard<std::mutex> lock(Seccion());
  return Raiz_Sysfs();
}

bool Lee_Entero(std::string const& fichero, long& valor) {
  FILE* f = std::fopen(fichero.c_str(), "r");
  if (f == nullptr) return false;
  bool ok = std::fscanf(f, "%ld", &valor) == 1;
  std::fclose(f);
  return ok;
}

// Names of a folder's entries beginning with `prefijo`, sorted so that "the first" is stable.
std::vector<std::string> Entradas(std::string const& carpeta, char const* prefijo) {
  std::vector<std::string> nombres;
  DIR* d = opendir(carpeta.c_str());
  if (d == nullptr) return nombres;
  size_t n = std::strlen(prefijo);
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (std::strncmp(e->d_name, prefijo, n) == 0) nombres.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(nombres.begin(), nombres.end(), [n](std::string const& a, std::string const& b) {
    // thermal_zone2 before thermal_zone10.
    if (a.size() != b.size() && n > 0) return a.size() < b.size();
    return a < b;
  });
  return nombres;
}

// A value in `unidades` per degree, to whole degrees (rounded half away from zero).
int Grados(long valor, long unidades) {
  long mitad = unidades / 2;
  return static_cast<int>(valor >= 0 ? (valor + mitad) / unidades : (valor - mitad) / unidades);
}

// The same application id the engine keys its device identifier over (HMAC-SHA256 of it keyed with
// the machine id), so that both name the device alike.
constexpr unsigned char kAplicacion[16] = {0x51, 0x75, 0x6f, 0x72, 0x76, 0x9c, 0x4e, 0x21,
                                           0xa7, 0x0b, 0x3d, 0x5e, 0x88, 0x12, 0xd4, 0x6f};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Identificador(char const* texto, std::string& id) {
  char const* p = texto;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  unsigned char bytes[16];
  bool alguno = false;
  for (int i = 0; i < 32; ++i) {
    int v = Hex(p[i]);
    if (v < 0) return false;
    if ((i & 1) == 0) {
      bytes[i / 2] = static_cast<unsigned char>(v << 4);
    } else {
      bytes[i / 2] |= static_cast<unsigned char>(v);
    }
    alguno = alguno || v != 0;
  }
  for (p += 32; *p != 0; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
  }
  if (!alguno) return false;
  hmac_sha256_ctx contexto;
  hmac_sha256_set_key(&contexto, sizeof(bytes), bytes);
  hmac_sha256_update(&contexto, sizeof(kAplicacion), kAplicacion);
  unsigned char hash[SHA256_DIGEST_SIZE];
  hmac_sha256_digest(&contexto, SHA256_DIGEST_SIZE, hash);
  static char const kHexDigitos[] = "0123456789ABCDEF";
  std::string volcado;
  for (unsigned char b : hash) {
    volcado += kHexDigitos[b >> 4];
    volcado += kHexDigitos[b & 0x0F];
  }
  id = volcado.substr(0, 2) + volcado.substr(5, 9);
  return true;
}

int Copia(std::string const& texto, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  size_t n = std::min(texto.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, texto.data(), n);
  buffer[n] = 0;
  return 1;
}

}  // namespace

// Tests point the sensors at a tree they lay out; null restores "/sys".
QUORV_HAL_EXPORT void QuorvHAL_Set_Sysfs_Root(char const* raiz) {
  std::lock_guard<std::mutex> lock(Seccion());
  Raiz_Sysfs() = raiz != nullptr ? raiz : "/sys";
}

QUORV_HAL_EXPORT int HAL_INIT(void) {
#ifdef QH_INIT_ZERO
  return 0;
#else
  return 1;
#endif
}

QUORV_HAL_EXPORT int HAL_CLOSE(void) { return 1; }

QUORV_HAL_EXPORT int HAL_QuorvHAL_Version(char* buffer, int size) { return Copia(QH_VERSION, buffer, size); }

QUORV_HAL_EXPORT void HAL_Video_PowerOn(void) {}
QUORV_HAL_EXPORT void HAL_Video_PowerOff(void) {}
QUORV_HAL_EXPORT int HAL_Get_Video_Power(void) { return 0; }
QUORV_HAL_EXPORT int HAL_Video_PowerOnIfOff(void) { return 0; }
// No value: the engine keeps its stored brightness.
QUORV_HAL_EXPORT int HAL_GetBrightness(void) { return -1; }
QUORV_HAL_EXPORT void HAL_SetBrightness(int) {}
QUORV_HAL_EXPORT int HAL_GetAutoBrightness(void) { return 0; }
QUORV_HAL_EXPORT int HAL_SetAutoBrightness(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetBacklightTimeout(void) { return 0; }
#ifdef QH_RECORD_BACKLIGHT
// The recording variant: the settings handed to the library go to the observer the test installs.
namespace {
void (*g_observador_ajustes)(char const*, int) = nullptr;
}
QUORV_HAL_EXPORT void QuorvHAL_Set_Setting_Observer(void (*observador)(char const*, int)) {
  g_observador_ajustes = observador;
}
QUORV_HAL_EXPORT void HAL_SetBacklightTimeout(int segundos) {
  if (g_observador_ajustes != nullptr) g_observador_ajustes("HAL_SetBacklightTimeout", segundos);
}
QUORV_HAL_EXPORT void HAL_SetBatteryPack(int tipo) {
  if (g_observador_ajustes != nullptr) g_observador_ajustes("HAL_SetBatteryPack", tipo);
}
#else
// A desktop has neither: the settings are taken and nothing changes.
QUORV_HAL_EXPORT void HAL_SetBacklightTimeout(int) {}
QUORV_HAL_EXPORT void HAL_SetBatteryPack(int) {}
#endif
QUORV_HAL_EXPORT int HAL_GetVolume(void) { return 0; }
QUORV_HAL_EXPORT int HAL_SetVolume(void) { return 0; }
QUORV_HAL_EXPORT int HAL_BuzzerSound(void) { return 0; }
QUORV_HAL_EXPORT int HAL_SleepNotifyRegister(void) { return 0; }
QUORV_HAL_EXPORT int HAL_SleepNotifyRespond(void) { return 0; }
// The engine never suspends the machine.
QUORV_HAL_EXPORT int HAL_SetSysSleep(void) { return 0; }
#ifdef QH_RECORD_BACKLIGHT
// The recording variant of the tests: each backlight call goes to the observer the test installs.
namespace {
void (*g_observador_luz)(int) = nullptr;
}
QUORV_HAL_EXPORT void QuorvHAL_Set_Backlight_Observer(void (*observador)(int)) { g_observador_luz = observador; }
QUORV_HAL_EXPORT void HAL_SetBacklight(int on) {
  if (g_observador_luz != nullptr) g_observador_luz(on);
}
#else
QUORV_HAL_EXPORT void HAL_SetBacklight(int) {}
#endif
QUORV_HAL_EXPORT int HAL_GetPressure(int*) { return 0; }

// The first thermal zone, in millidegrees.
QUORV_HAL_EXPORT int HAL_GetInternalTemperature(int* value) {
  if (value == nullptr) return 0;
  std::string carpeta = Raiz() + "/class/thermal";
  for (std::string const& zona : Entradas(carpeta, "thermal_zone")) {
    long v = 0;
    if (!Lee_Entero(carpeta + "/" + zona + "/temp", v)) return 0;
    *value = Grados(v, 1000);
    return 1;
  }
  return 0;
}

QUORV_HAL_EXPORT int HAL_GetExternalTemperature(int*) { return 0; }

// The first power supply that reports a temperature, in tenths of a degree.
QUORV_HAL_EXPORT int HAL_GetBatteryTemperature(int* value) {
  if (value == nullptr) return 0;
  std::string carpeta = Raiz() + "/class/power_supply";
  for (std::string const& fuente : Entradas(carpeta, "")) {
    long v = 0;
    if (Lee_Entero(carpeta + "/" + fuente + "/temp", v)) {
      *value = Grados(v, 10);
      return 1;
    }
  }
  return 0;
}

QUORV_HAL_EXPORT int HAL_GetBatteryType(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetBatteryStatus(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetBatteryLevel(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetCompass(int*) { return 0; }
QUORV_HAL_EXPORT int HAL_CompassStartCalibration(void) { return 0; }
QUORV_HAL_EXPORT int HAL_CompassStopCalibration(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetAccelerations(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetLightLevel(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetStaticNavigation(void) { return 0; }
QUORV_HAL_EXPORT int HAL_SetStaticNavigation(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetUSBStatus(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetUSBCablePC(void) { return 0; }
QUORV_HAL_EXPORT int HAL_GetUSBMode(void) { return 0; }
QUORV_HAL_EXPORT int HAL_SetUSBMode(void) { return 0; }
QUORV_HAL_EXPORT void HAL_DisableUSBFunction(void) {}
QUORV_HAL_EXPORT int HAL_PowerShutdown(void) { return 0; }
QUORV_HAL_EXPORT int HAL_PowerReboot(void) { return 0; }

QUORV_HAL_EXPORT int HAL_GetOSVersion(char* buffer) {
  utsname u;
  if (buffer == nullptr || uname(&u) != 0) return 0;
  std::string texto = std::string(u.sysname) + " " + u.release;
  return Copia(texto, buffer, 32);
}

QUORV_HAL_EXPORT int HAL_GetMachineID(char* buffer, int size) {
  char texto[128] = {};
  if (FILE* f = std::fopen("/etc/machine-id", "r")) {
    size_t n = std::fread(texto, 1, sizeof(texto) - 1, f);
    texto[n] = 0;
    std::fclose(f);
  }
  std::string id;
  if (!Identificador(texto, id)) id = "QV100-001";
  return Copia(id, buffer, size);
}
