#include "engine/base/time_zones_zkv.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/base/registra.h"
#include "engine/base/temps.h"
#include "engine/base/var_config.h"
#include "platform/critical_section.h"
#include "platform/file_system.h"

namespace {

constexpr char kErrorAbrir[] = "ERROR: Problemas al abrir el archivo timezones.dat";
constexpr double kNunca = std::numeric_limits<double>::infinity();

int32_t Lee_Int32(uint8_t const* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Lee_Uint16(uint8_t const* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

SYSTEMTIME Lee_SystemTime(uint8_t const* p) {
  SYSTEMTIME st;
  st.wYear = Lee_Uint16(p);
  st.wMonth = Lee_Uint16(p + 2);
  st.wDayOfWeek = Lee_Uint16(p + 4);
  st.wDay = Lee_Uint16(p + 6);
  st.wHour = Lee_Uint16(p + 8);
  st.wMinute = Lee_Uint16(p + 10);
  st.wSecond = Lee_Uint16(p + 12);
  st.wMilliseconds = Lee_Uint16(p + 14);
  return st;
}

// ---- The file ----

// "timezones.dat" of the program folder, or null (and the log line) when it cannot be opened. A folder
// in its place cannot be read as a file, though fopen would accept it.
std::string Nombre_Fichero() { return plat::ProgramFolder() + "\\timezones.dat"; }

FILE* Abre_Fichero() {
  FILE* f = plat::OpenFile(Nombre_Fichero().c_str(), "rb");
  struct stat st {};
  if (f != nullptr && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
    std::fclose(f);
    f = nullptr;
  }
  if (f == nullptr) RegistraComun(kErrorAbrir, true);
  return f;
}

// Record i when the file holds it whole.
bool Lee_Registro(FILE* f, int64_t indice, TTimeZonesZKV& registro) {
  if (indice < 0) return false;
  if (fseeko(f, static_cast<off_t>(indice * TTimeZonesZKV::kBytes), SEEK_SET) != 0) return false;
  return std::fread(registro.datos, 1, TTimeZonesZKV::kBytes, f) == static_cast<size_t>(TTimeZonesZKV::kBytes);
}

// ---- Settings ----

TintConfig g_id_propio(true, "TiempoReal", "TimeZoneID", nullptr, 39);
TboolConfig g_verano_propio(true, "TiempoReal", "TimeZoneAutoSummer", nullptr, true);
std::atomic<TintConfig*> g_id{&g_id_propio};
std::atomic<TboolConfig*> g_verano{&g_verano_propio};

// ---- The engine's zone ----

// What the offset is computed from; guarded because any thread may ask for local time.
struct Zona {
  plat::CriticalSection cs;
  bool valida = false;
  TTimeZonesZKV registro;
  bool verano_auto = true;
  double offset = 0;
  double proximo_cambio = kNunca;  // UTC seconds at which the daylight state changes next
};

Zona& La_Zona() {
  static Zona zona;
  return zona;
}

class Bloqueo {
 public:
  explicit Bloqueo(plat::CriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~Bloqueo() { cs_.Leave(); }

 private:
  plat::CriticalSection& cs_;
};

// The wall-clock instant (seconds since 1970 as if the wall clock were UTC) at which a rule falls in
// year y; false when the rule does not fall in that year or is not a rule.
bool Instante_Regla(SYSTEMTIME const& r, int y, double& instante) {
  if (r.wMonth < 1 || r.wMonth > 12) return false;
  int dia = r.wDay;
  if (r.wYear != 0) {
    if (r.wYear != y || dia < 1 || dia > Days_In_Month(r.wMonth, y)) return false;
  } else {
    if (r.wDayOfWeek > 6) return false;
    int semana = std::clamp<int>(r.wDay, 1, 5);
    double primero = TTemps(y, r.wMonth, 1, 0, 0, 0).Unix_Seconds();
    // 1 January 1970 was a Thursday (weekday 4, Sunday being 0).
    int64_t dias = static_cast<int64_t>(std::floor(primero / 86400.0));
    int dia_semana_1 = static_cast<int>(((dias + 4) % 7 + 7) % 7);
    dia = 1 + (r.wDayOfWeek - dia_semana_1 + 7) % 7 + (semana - 1) * 7;
    int largo = Days_In_Month(r.wMonth, y);
    while (dia > largo) dia -= 7;
  }
  instante = TTemps(y, r.wMonth, dia, r.wHour, r.wMinute, r.wSecond).Unix_Seconds() + r.wMilliseconds / 1000.0;
  return true;
}

void Calcula(Zona& z, double ahora) {
  z.proximo_cambio = kNunca;
  z.offset = z.valida ? Time_Zone_Offset_At(z.registro, z.verano_auto, ahora, &z.proximo_cambio) : 0;
}

void Registra_Una_Vez(std::atomic<bool>& hecho, char const* texto) {
  if (!hecho.exchange(true)) RegistraComun(texto, true);
}

std::atomic<bool> g_reloj_registrado{false};
std::atomic<bool> g_verano_registrado{false};

}  // namespace

// ---- TTimeZonesZKV ----

void TTimeZonesZKV::Nombre(char16_t (&nombre)[kNombre]) const {
  for (int i = 0; i < kNombre; ++i) nombre[i] = static_cast<char16_t>(Lee_Uint16(datos + 2 * i));
  nombre[kNombre - 1] = 0;
}

int32_t TTimeZonesZKV::Bias() const { return Lee_Int32(datos + 512); }
int32_t TTimeZonesZKV::Standard_Bias() const { return Lee_Int32(datos + 1044); }
int32_t TTimeZonesZKV::Daylight_Bias() const { return Lee_Int32(datos + 1576); }
SYSTEMTIME TTimeZonesZKV::Standard_Date() const { return Lee_SystemTime(datos + 1028); }
SYSTEMTIME TTimeZonesZKV::Daylight_Date() const { return Lee_SystemTime(datos + 1560); }

// Among the changes of the years around now the last one passed decides, so a daylight period that
// starts later in the year than it ends (southern hemisphere) wraps the year.
double Time_Zone_Offset_At(TTimeZonesZKV const& zona, bool verano_auto, double utc, double* proximo_cambio) {
  if (proximo_cambio != nullptr) *proximo_cambio = kNunca;
  double bias = zona.Bias() * 60.0;
  double verano = zona.Daylight_Bias() * 60.0;
  SYSTEMTIME inicio = zona.Daylight_Date();
  SYSTEMTIME fin = zona.Standard_Date();
  if (!verano_auto || verano == 0 || inicio.wMonth == 0 || fin.wMonth == 0) return bias;

  TTemps local;
  local.Set_Unix_Seconds(utc - bias);
  bool en_verano = false;
  double ultimo = -kNunca;
  double proximo = kNunca;
  auto cambio = [&](double t, bool a_verano) {
    if (t <= utc) {
      if (t >= ultimo) {
        ultimo = t;
        en_verano = a_verano;
      }
    } else if (t < proximo) {
      proximo = t;
    }
  };
  for (int y = local.year - 1; y <= local.year + 1; ++y) {
    double t;
    // The daylight period starts at a standard-time wall clock and ends at a daylight-time one.
    if (Instante_Regla(inicio, y, t)) cambio(t + bias, true);
    if (Instante_Regla(fin, y, t)) cambio(t + bias + verano, false);
  }
  if (proximo_cambio != nullptr) *proximo_cambio = proximo;
  return en_verano ? bias + verano : bias;
}

// ---- Reading ----

bool Read_Time_Zone_Record(TTimeZonesZKV& registro) {
  int32_t indice = Time_Zone_ID_Setting();
  FILE* f = Abre_Fichero();
  if (f == nullptr) return false;
  bool ok = Lee_Registro(f, indice, registro);
  std::fclose(f);
  return ok;
}

bool Load_Time_Zone_List(Vector<TTimeZoneEntrada>& lista) {
  lista.Clear(true);
  FILE* f = Abre_Fichero();
  if (f == nullptr) return false;
  // A short last record is not a record.
  for (int32_t i = 0;; ++i) {
    TTimeZoneEntrada* e = new TTimeZoneEntrada();
    e->indice = i;
    if (std::fread(e->zona.datos, 1, TTimeZonesZKV::kBytes, f) != static_cast<size_t>(TTimeZonesZKV::kBytes)) {
      delete e;
      break;
    }
    lista.Insert(e);
  }
  std::fclose(f);
  return true;
}

// ---- The engine's zone ----

bool Inicia_Time_Zone(DString& error) {
  if (!plat::FileExists(Nombre_Fichero().c_str())) {
    error = "timezones.dat not found";
    return false;
  }
  Set_Time_Zone(Time_Zone_ID_Setting());
  return true;
}

bool Update_Time_Zone() {
  TTimeZonesZKV registro;
  bool ok = Read_Time_Zone_Record(registro);
  bool verano_auto = Time_Zone_Auto_Summer_Setting();
  double ahora = Reloj_UTC_Ahora();
  Zona& z = La_Zona();
  Bloqueo b(z.cs);
  z.valida = ok;
  if (ok) z.registro = registro;
  z.verano_auto = verano_auto;
  Calcula(z, ahora);
  return ok;
}

void Set_Time_Zone(int32_t indice) {
  Time_Zone_ID_Setting() = indice;
  Update_Time_Zone();
}

void Set_Device_Summer_Time() {
  // Here the device's own zone information is the zone record itself.
  TTimeZonesZKV registro;
  if (!Read_Time_Zone_Record(registro)) return;
  bool dispositivo = registro.Daylight_Bias() != 0;
  if (dispositivo != static_cast<bool>(Time_Zone_Auto_Summer_Setting())) {
    Registra_Una_Vez(g_verano_registrado, "Set_Device_Summer_Time: the system's daylight saving is left as it is");
  }
  // The system's switch never moves here, so comparing with it cannot tell whether the setting
  // changed since the last update: the offset follows the setting every time.
  Update_Time_Zone();
}

double Time_Zone_Offset() {
  double ahora = Reloj_UTC_Ahora();
  Zona& z = La_Zona();
  Bloqueo b(z.cs);
  if (ahora >= z.proximo_cambio) Calcula(z, ahora);
  return z.offset;
}

void Set_Device_Clock_UTC(TTemps const&) {
  Registra_Una_Vez(g_reloj_registrado, "Set_Hora_PC: the system clock is left as it is");
}

// ---- Settings ----

void Bind_Time_Zone_Settings(TintConfig* zona, TboolConfig* verano_auto) {
  g_id.store(zona != nullptr ? zona : &g_id_propio);
  g_verano.store(verano_auto != nullptr ? verano_auto : &g_verano_propio);
}

TintConfig& Time_Zone_ID_Setting() { return *g_id.load(); }
TboolConfig& Time_Zone_Auto_Summer_Setting() { return *g_verano.load(); }
