/*
 * Answers the shell and power calls of the application through a table of entry points, with a
 * fallback where an entry is null. Each public function takes a copy of the table from Entradas,
 * which binds it on first use, and calls the entry outside the lock. On Linux the power entries
 * build their record from sysfs, reading it afresh on each call. Battery_Status sits on top of
 * both power queries and keeps its last answer in a separate cache that the lock does not cover,
 * so it must stay on its one thread.
 */
#include "engine/facade/pocket_shell.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/thread_zkv.h"
#include "engine/facade/display_power.h"
#include "engine/facade/flash_card.h"
#include "platform/tick_count.h"
#include "platform/window_surface.h"

namespace {

// Never destroyed: the keep-alive may still read the power status while the program ends.
TCriticalSection& Seccion() {
  static TCriticalSection* seccion = new TCriticalSection();
  return *seccion;
}

// The record is shared, so each access is made with Seccion held.
TPocketShellBinding& Registro() {
  static TPocketShellBinding* r = new TPocketShellBinding();
  return *r;
}

// ---- The power status from sysfs ----

// The first line of a sysfs attribute without its line end; false when it cannot be read.
bool Lee_Texto(std::string const& fichero, std::string& texto) {
  // At most 127 characters are kept. An empty file gives false, while a file holding just a line
  // end gives true with an empty text.
  FILE* f = std::fopen(fichero.c_str(), "r");
  if (f == nullptr) return false;
  char linea[128] = {};
  bool const ok = std::fgets(linea, sizeof(linea), f) != nullptr;
  std::fclose(f);
  if (!ok) return false;
  texto = linea;
  while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r' || texto.back() == ' ')) texto.pop_back();
  return true;
}

// Opening for reading is the test, so a file that exists but cannot be opened counts as absent.
bool Existe(std::string const& fichero) {
  FILE* f = std::fopen(fichero.c_str(), "r");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// A whole decimal number within [minimo, maximo].
bool Lee_Numero(std::string const& fichero, long minimo, long maximo, long& valor) {
  // The whole text must be the number: "87" is accepted, but "87%" stops the conversion at the
  // percent sign and is refused. valor may have been written even when the answer is false, so it
  // counts only after true.
  std::string texto;
  if (!Lee_Texto(fichero, texto) || texto.empty()) return false;
  char* fin = nullptr;
  valor = std::strtol(texto.c_str(), &fin, 10);
  return fin != texto.c_str() && *fin == 0 && valor >= minimo && valor <= maximo;
}

// Sorted, because readdir gives no fixed order and the first battery found is the one reported.
// hay_carpeta tells a missing folder, which is a failure, from an empty one, which means no
// supplies.
std::vector<std::string> Fuentes(std::string const& carpeta, bool& hay_carpeta) {
  std::vector<std::string> nombres;
  DIR* d = opendir(carpeta.c_str());
  hay_carpeta = d != nullptr;
  if (d == nullptr) return nombres;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') nombres.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

// The rfind from position 0 is a prefix test, so every type that begins with "USB" matches.
bool Es_Linea_Externa(std::string const& tipo) {
  return tipo == "Mains" || tipo.rfind("USB", 0) == 0 || tipo == "Wireless";
}

// The machine's power status as the system's record: the external supplies' "online" give the line
// status, the first battery of the system (peripherals' batteries, scope "Device", are not the
// machine's) gives the percentage and the flag. Any attribute that cannot be read or holds no value of
// the expected form makes the status unknown: false.
bool Estado_Sysfs(SYSTEM_POWER_STATUS_EX2& r) {
  // These starting values describe a machine without a battery and with an unknown line, which is
  // the answer when the folder lists no supplies. The loop overwrites only what it finds.
  std::memset(&r, 0, sizeof(r));
  r.ACLineStatus = AC_LINE_UNKNOWN;
  r.BatteryFlag = BATTERY_FLAG_NO_BATTERY;
  r.BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  r.BatteryLifeTime = r.BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
  r.BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
  r.BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  r.BackupBatteryLifeTime = r.BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
  std::string const carpeta = std::string(Sysfs_Root().c_str()) + "/class/power_supply";
  bool hay_carpeta = false;
  std::vector<std::string> const fuentes = Fuentes(carpeta, hay_carpeta);
  if (!hay_carpeta) return false;
  bool linea_vista = false, en_linea = false, bateria = false;
  std::string estado_bateria;
  for (std::string const& fuente : fuentes) {
    std::string const base = carpeta + "/" + fuente + "/";
    std::string tipo;
    if (!Lee_Texto(base + "type", tipo)) return false;
    if (Es_Linea_Externa(tipo)) {
      long online = 0;
      if (!Lee_Numero(base + "online", 0, 2, online)) return false;
      linea_vista = true;
      // One supply that is online is enough, whatever the others say; both 1 and 2 count as
      // online.
      en_linea = en_linea || online != 0;
    } else if (tipo == "Battery" && !bateria) {
      std::string alcance;
      // A battery without a readable scope is taken as the machine's own. Skipping a peripheral's
      // battery leaves bateria false, so a later one can still be chosen.
      if (Lee_Texto(base + "scope", alcance) && alcance == "Device") continue;
      long capacidad = 0;
      if (!Lee_Numero(base + "capacity", 0, 100, capacidad)) return false;
      if (!Lee_Texto(base + "status", estado_bateria)) return false;
      uint8_t flag = 0;
      // The level is optional: without the file, or with "Unknown", no level bit is set. Once the
      // file is there, an unreadable or unlisted value makes the whole status fail.
      if (Existe(base + "capacity_level")) {
        std::string nivel;
        if (!Lee_Texto(base + "capacity_level", nivel)) return false;
        if (nivel == "High" || nivel == "Full" || nivel == "Normal") {
          flag = BATTERY_FLAG_HIGH;
        } else if (nivel == "Low") {
          flag = BATTERY_FLAG_LOW;
        } else if (nivel == "Critical") {
          flag = BATTERY_FLAG_CRITICAL;
        } else if (nivel != "Unknown") {
          return false;
        }
      }
      // Charging is added to the level bit instead of replacing it, so a battery can report HIGH
      // and CHARGING together.
      if (estado_bateria == "Charging") flag |= BATTERY_FLAG_CHARGING;
      bateria = true;
      r.BatteryFlag = flag;
      r.BatteryLifePercent = static_cast<uint8_t>(capacidad);
    }
  }
  if (linea_vista) {
    r.ACLineStatus = en_linea ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
  } else if (bateria) {
    // Without a listed external supply, a battery that is charging is being fed.
    r.ACLineStatus = estado_bateria == "Charging" ? AC_LINE_ONLINE
                     : estado_bateria == "Discharging" ? AC_LINE_OFFLINE
                                                       : AC_LINE_UNKNOWN;
  }
  return true;
}

int32_t Estado_Linux(SYSTEM_POWER_STATUS_EX* status, int32_t) {
  if (status == nullptr) return 0;
  // The record is built in a local, because Estado_Sysfs may fail half way; the caller's status is
  // then left unwritten.
  SYSTEM_POWER_STATUS_EX2 r;
  if (!Estado_Sysfs(r)) return 0;
  // This relies on SYSTEM_POWER_STATUS_EX2 beginning with the same fields, in the same layout, as
  // SYSTEM_POWER_STATUS_EX.
  std::memcpy(status, &r, sizeof(SYSTEM_POWER_STATUS_EX));
  return 1;
}

uint32_t Estado2_Linux(SYSTEM_POWER_STATUS_EX2* status, uint32_t length, int32_t) {
  // A buffer shorter than the full record is refused, never partly filled; a longer one gets just
  // the record's size written.
  if (status == nullptr || length < sizeof(SYSTEM_POWER_STATUS_EX2)) return 0;
  SYSTEM_POWER_STATUS_EX2 r;
  if (!Estado_Sysfs(r)) return 0;
  *status = r;
  return sizeof(SYSTEM_POWER_STATUS_EX2);
}

int32_t SipShowIM_Linux(uint32_t flags) { return plat::SipShowIM(flags) ? 1 : 0; }

// The binding of this platform: no shell library, the stand-ins where there are any.
void Liga(TPocketShellBinding& r) {
  // Cleared first, so that every entry not set below is null and its caller takes the fallback.
  r = TPocketShellBinding();
  r.entries.GetSystemPowerStatusEx = &Estado_Linux;
  r.entries.GetSystemPowerStatusEx2 = &Estado2_Linux;
  r.entries.SipShowIM = &SipShowIM_Linux;
  r.bound = true;
}

// A copy of the entries, bound first; called outside the lock, as the entries take no engine lock.
TPocketShellEntries Entradas() {
  TCriticalSectionLock lock(&Seccion(), true);
  // The test and the binding happen under the same lock, so two threads making the first call
  // cannot both bind.
  if (!Registro().bound) Liga(Registro());
  return Registro().entries;
}

// ---- The battery cache (user-interface thread) ----

struct TCacheBateria {
  bool preguntado = false;
  uint32_t momento = 0;
  bool ac = false;
  bool valido = true;
  int32_t porcentaje = 100;
};

TCacheBateria& Cache() {
  static TCacheBateria c;
  return c;
}

constexpr uint32_t kVigenciaCacheMs = 2000;
constexpr int32_t kEstadoSinEstado = 5;
constexpr int32_t kEstadoSinBateria = 4;

}  // namespace

bool PocketSH_InitDialog(SHINITDLGINFO* info) {
  TPocketShellEntries const e = Entradas();
  return e.SHInitDialog != nullptr && e.SHInitDialog(info) != 0;
}

bool PocketSH_FullScreen(HWND window, uint32_t flags) {
  TPocketShellEntries const e = Entradas();
  // The fallback serves a missing entry only; when the entry exists and fails, its failure is
  // returned and the window style stays as it is.
  if (e.SHFullScreen != nullptr) return e.SHFullScreen(window, flags) != 0;
  plat::SetWindowLongW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  return false;
}

bool PocketSH_SipPreference(HWND window, int32_t state) {
  TPocketShellEntries const e = Entradas();
  if (e.SHSipPreference != nullptr) return e.SHSipPreference(window, state) != 0;
  // Any state other than the two known ones is refused here, since the line below would treat it
  // as a request to hide the panel.
  if (e.SipShowIM == nullptr || (state != SIP_UP && state != SIP_DOWN)) return false;
  return e.SipShowIM(state == SIP_UP ? SIPF_ON : SIPF_OFF) != 0;
}

bool PocketSH_SipGetInfo(SIPINFO* info) {
  TPocketShellEntries const e = Entradas();
  return e.SipGetInfo != nullptr && e.SipGetInfo(info) != 0;
}

bool PocketSH_SetAppKeyWndAssoc(uint8_t key, HWND window) {
  TPocketShellEntries const e = Entradas();
  return e.SHSetAppKeyWndAssoc != nullptr && e.SHSetAppKeyWndAssoc(key, window) != 0;
}

void PocketSH_FreeAygshell() {
  TCriticalSectionLock lock(&Seccion(), true);
  // No shell library was loaded here, so there is nothing to free but the binding.
  Registro() = TPocketShellBinding();
}

bool Set_Done_Button(HWND window, int32_t state) {
  TPocketShellEntries const e = Entradas();
  // Unlike the other functions, this one also falls back when the entry exists but answers 0. The
  // fallback changes one bit and keeps the rest of the extended style.
  if (e.SHDoneButton != nullptr && e.SHDoneButton(window, static_cast<uint32_t>(state)) != 0) return true;
  uint32_t const estilo = plat::GetWindowLongW(window, GWL_EXSTYLE);
  plat::SetWindowLongW(window, GWL_EXSTYLE, state == 1 ? estilo | WS_EX_CAPTIONOKBTN : estilo & ~WS_EX_CAPTIONOKBTN);
  return true;
}

bool Copy_Dummy_Shell_Library() {
  // Binds first, so the handle is read from a filled record. The lock is taken only afterwards
  // because Entradas takes and releases it itself.
  Entradas();
  TCriticalSectionLock lock(&Seccion(), true);
  return Registro().aygshell != nullptr;
}

bool Get_Power_Status(SYSTEM_POWER_STATUS_EX* status, bool update) {
  TPocketShellEntries const e = Entradas();
  return e.GetSystemPowerStatusEx != nullptr && e.GetSystemPowerStatusEx(status, update ? 1 : 0) != 0;
}

bool Get_Power_Status2(SYSTEM_POWER_STATUS_EX2* status, uint32_t length, bool update) {
  TPocketShellEntries const e = Entradas();
  return e.GetSystemPowerStatusEx2 != nullptr && e.GetSystemPowerStatusEx2(status, length, update ? 1 : 0) != 0;
}

bool Battery_Status(bool& ac, int32_t& percent, int32_t& state) {
  // Set before anything else, so each path that learns no charge state answers 5: a cached answer,
  // a failed query, or a flag without any of the tested bits.
  state = kEstadoSinEstado;
  TCacheBateria& c = Cache();
  uint32_t const ahora = TDisplayPower::Now();
  // preguntado is needed because a zero momento could pass for a real time. With a query at tick
  // 10000, a call at 11999 gets the cached answer and one at 12000 asks again.
  if (c.preguntado && plat::TickElapsed(c.momento, ahora) < kVigenciaCacheMs) {
    ac = c.ac;
    percent = c.porcentaje;
    return c.valido;
  }
  // The time is noted before the outcome is known, so a failed query also holds for 2000 ms and is
  // not repeated on each call.
  c.preguntado = true;
  c.momento = ahora;
  SYSTEM_POWER_STATUS_EX estado{};
  if (!Get_Power_Status(&estado, false)) {
    // The cache answers alike until the next query, so a failure is never shown as old values.
    c.valido = false;
    c.ac = ac = false;
    c.porcentaje = percent = 0;
    return false;
  }
  c.ac = ac = estado.ACLineStatus == AC_LINE_ONLINE;
  // The value is passed on unchanged, so it can be BATTERY_PERCENTAGE_UNKNOWN and not a
  // percentage.
  c.porcentaje = percent = estado.BatteryLifePercent;
  c.valido = true;
  SYSTEM_POWER_STATUS_EX2 estado2{};
  // Line status and percentage are already known here, so failing to get the second record still
  // counts as success and leaves state at 5.
  if (!Get_Power_Status2(&estado2, sizeof(estado2), false)) return true;
  uint8_t const flag = estado2.BatteryFlag;
  // Tested before the single bits. A machine without a battery must be running on external power,
  // so ac becomes true in the answer and in the cache, even if the line status was unknown.
  if (flag >= BATTERY_FLAG_NO_BATTERY) {
    c.ac = ac = true;
    state = kEstadoSinBateria;
    return true;
  }
  // A later bit overrides an earlier one: charging wins over the level.
  if ((flag & BATTERY_FLAG_HIGH) != 0) state = 0;
  // For a flag with LOW and CHARGING, state becomes 1 here and ends as 3.
  if ((flag & BATTERY_FLAG_LOW) != 0) state = 1;
  if ((flag & BATTERY_FLAG_CRITICAL) != 0) state = 2;
  if ((flag & BATTERY_FLAG_CHARGING) != 0) state = 3;
  return true;
}

void Set_Pocket_Shell_Entries_For_Testing(TPocketShellEntries const* entries) {
  {
    TCriticalSectionLock lock(&Seccion(), true);
    // Cleared in both cases: with null, bound stays false and the next Entradas call binds the
    // platform's entries.
    Registro() = TPocketShellBinding();
    if (entries != nullptr) {
      Registro().entries = *entries;
      Registro().bound = true;
    }
  }
  // Without this, an answer up to 2000 ms old from the previous entries would be returned. It is
  // done outside the lock, which does not guard the cache.
  Cache() = TCacheBateria();
}

void Pocket_Shell_State_For_Testing(bool& bound, bool& battery_asked, bool& battery_valid, int32_t& battery_percent) {
  {
    TCriticalSectionLock lock(&Seccion(), true);
    bound = Registro().bound;
  }
  // Read directly and not through Battery_Status, which could start a query and change the very
  // values being reported.
  TCacheBateria const& c = Cache();
  battery_asked = c.preguntado;
  battery_valid = c.valido;
  battery_percent = c.porcentaje;
}
