// Makes "timezones.dat" from the system's tzdata.
//
//   make_timezones [zoneinfo folder] [output file] [first year checked]
//   (defaults: /usr/share/zoneinfo, timezones.dat, 2026)
//
// One record per zone of zone1970.tab plus UTC, whose current rule a record can hold: a fixed offset,
// or daylight time between two weekday-of-month changes (the footer rule "Mm.w.d/time" of the TZif
// file, at a time of day that is not negative). Every record is checked against the zone's own
// transitions from the first year checked up to 2037 (the end of the TZif tables): a zone whose
// transitions the rule does not give (Casablanca and Gaza follow Ramadan, for instance) is left out.
//
// Order: by standard offset from west to east, then by name; Europe/Madrid stands at index 39, the
// engine's default zone.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/temps.h"
#include "engine/base/time_zones_zkv.h"

namespace {

constexpr int kIndiceDefecto = 39;
constexpr char kZonaDefecto[] = "Europe/Madrid";

struct Regla {
  int mes = 0, semana = 0, dia_semana = 0;
  int segundos = 7200;  // time of day of the change, POSIX default 02:00
};

struct Posix {
  std::string nombre_std, nombre_dst;
  int offset_std = 0;  // POSIX sign: seconds west of Greenwich, the sign of the record's bias
  int offset_dst = 0;
  bool dst = false;
  Regla inicio, fin;
};

struct Tzif {
  std::vector<int64_t> instantes;
  std::vector<uint8_t> tipos;
  std::vector<int32_t> utoff;  // per type, seconds east
  int32_t utoff_inicial = 0;
  std::string pie;
};

uint32_t Be32(unsigned char const* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The 64-bit data block and the footer of a TZif file of version 2 or later.
bool Lee_Tzif(std::string const& ruta, Tzif& z) {
  std::ifstream in(ruta, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto const* u = reinterpret_cast<unsigned char const*>(d.data());
  auto cabecera = [&](size_t o, uint32_t c[6]) {
    if (o + 44 > d.size() || std::memcmp(d.data() + o, "TZif", 4) != 0) return false;
    for (int i = 0; i < 6; ++i) c[i] = Be32(u + o + 20 + 4 * i);
    return true;
  };
  uint32_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  if (!cabecera(0, c) || d[4] < '2') return false;
  size_t o = 44 + size_t{c[3]} * 5 + size_t{c[4]} * 6 + c[5] + size_t{c[2]} * 8 + c[1] + c[0];
  if (!cabecera(o, c)) return false;
  o += 44;
  size_t fin = o + size_t{c[3]} * 9 + size_t{c[4]} * 6 + c[5] + size_t{c[2]} * 12 + c[1] + c[0];
  if (fin > d.size()) return false;
  for (uint32_t i = 0; i < c[3]; ++i) {
    uint64_t v = uint64_t{Be32(u + o + 8 * i)} << 32 | Be32(u + o + 8 * i + 4);
    z.instantes.push_back(static_cast<int64_t>(v));
  }
  o += size_t{c[3]} * 8;
  for (uint32_t i = 0; i < c[3]; ++i) z.tipos.push_back(u[o + i]);
  o += c[3];
  for (uint32_t i = 0; i < c[4]; ++i) z.utoff.push_back(static_cast<int32_t>(Be32(u + o + 6 * i)));
  z.utoff_inicial = z.utoff.empty() ? 0 : z.utoff[0];
  size_t a = d.find('\n', fin);
  size_t b = a == std::string::npos ? a : d.find('\n', a + 1);
  if (b == std::string::npos) return false;
  z.pie = d.substr(a + 1, b - a - 1);
  return true;
}

// tzdata's offset at a UTC instant, from its explicit transitions (valid up to their end, 2037).
int32_t Offset_Tzif(Tzif const& z, int64_t t) {
  auto it = std::upper_bound(z.instantes.begin(), z.instantes.end(), t);
  if (it == z.instantes.begin()) return z.utoff_inicial;
  return z.utoff[z.tipos[static_cast<size_t>(it - z.instantes.begin() - 1)]];
}

// ---- POSIX TZ strings ----

bool Lee_Nombre(char const*& p, std::string& nombre) {
  if (*p == '<') {
    char const* q = std::strchr(p, '>');
    if (q == nullptr) return false;
    nombre.assign(p + 1, q);
    p = q + 1;
    return true;
  }
  char const* q = p;
  while (std::isalpha(static_cast<unsigned char>(*q))) ++q;
  if (q - p < 3) return false;
  nombre.assign(p, q);
  p = q;
  return true;
}

// [+-]hh[:mm[:ss]] in seconds.
bool Lee_Hora(char const*& p, int& segundos) {
  int signo = 1;
  if (*p == '+' || *p == '-') signo = *p++ == '-' ? -1 : 1;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int partes[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    int v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) v = v * 10 + (*p++ - '0');
    partes[i] = v;
    if (i < 2 && *p == ':' && std::isdigit(static_cast<unsigned char>(p[1]))) {
      ++p;
    } else {
      break;
    }
  }
  segundos = signo * (partes[0] * 3600 + partes[1] * 60 + partes[2]);
  return true;
}

bool Lee_Regla(char const*& p, Regla& r) {
  if (*p != 'M') return false;  // Julian-day rules have no weekday-of-month form
  ++p;
  if (std::sscanf(p, "%d.%d.%d", &r.mes, &r.semana, &r.dia_semana) != 3) return false;
  while (*p != 0 && *p != '/' && *p != ',') ++p;
  if (*p == '/') {
    ++p;
    if (!Lee_Hora(p, r.segundos)) return false;
  }
  return r.mes >= 1 && r.mes <= 12 && r.semana >= 1 && r.semana <= 5 && r.dia_semana >= 0 && r.dia_semana <= 6;
}

bool Lee_Posix(std::string const& texto, Posix& z) {
  char const* p = texto.c_str();
  if (!Lee_Nombre(p, z.nombre_std) || !Lee_Hora(p, z.offset_std)) return false;
  if (*p == 0) return true;
  if (!Lee_Nombre(p, z.nombre_dst)) return false;
  z.dst = true;
  z.offset_dst = z.offset_std - 3600;
  if (*p != ',' && !Lee_Hora(p, z.offset_dst)) return false;
  if (*p++ != ',' || !Lee_Regla(p, z.inicio) || *p++ != ',' || !Lee_Regla(p, z.fin)) return false;
  return *p == 0;
}

// ---- The record ----

void Pon_Int32(uint8_t* p, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

void Pon_Uint16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// ASCII names only reach here (tz names and abbreviations).
void Pon_Nombre(uint8_t* p, std::string const& s) {
  size_t n = std::min<size_t>(s.size(), TTimeZonesZKV::kNombre - 1);
  for (size_t i = 0; i < n; ++i) Pon_Uint16(p + 2 * i, static_cast<unsigned char>(s[i]));
}

// A yearly rule: the occurrence of the weekday in the month, at a time of day that may pass midnight.
bool Pon_Regla(uint8_t* p, Regla const& r) {
  if (r.segundos < 0 || r.segundos / 3600 > 0xFFFF) return false;
  Pon_Uint16(p + 2, r.mes);
  Pon_Uint16(p + 4, r.dia_semana);
  Pon_Uint16(p + 6, r.semana);
  Pon_Uint16(p + 8, r.segundos / 3600);
  Pon_Uint16(p + 10, r.segundos / 60 % 60);
  Pon_Uint16(p + 12, r.segundos % 60);
  return true;
}

std::string Nombre_Mostrado(int bias_minutos, std::string const& zona) {
  int este = -bias_minutos;
  char b[32];
  std::snprintf(b, sizeof(b), "(UTC%c%02d:%02d) ", este < 0 ? '-' : '+', std::abs(este) / 60, std::abs(este) % 60);
  return b + zona;
}

bool Registro(std::string const& zona, Posix p, TTimeZonesZKV& r) {
  // A daylight time behind standard time (Dublin's winter "GMT") is the same zone seen the usual way
  // round: winter is standard, summer is daylight.
  if (p.dst && p.offset_dst > p.offset_std) {
    std::swap(p.nombre_std, p.nombre_dst);
    std::swap(p.offset_std, p.offset_dst);
    std::swap(p.inicio, p.fin);
  }
  if (p.offset_std % 60 != 0 || p.offset_dst % 60 != 0) return false;
  int bias = p.offset_std / 60;
  std::memset(r.datos, 0, sizeof(r.datos));
  Pon_Nombre(r.datos, Nombre_Mostrado(bias, zona));
  Pon_Int32(r.datos + 512, bias);
  Pon_Nombre(r.datos + 516, p.nombre_std);
  if (p.dst) {
    if (!Pon_Regla(r.datos + 1028, p.fin) || !Pon_Regla(r.datos + 1560, p.inicio)) return false;
    Pon_Nombre(r.datos + 1048, p.nombre_dst);
    Pon_Int32(r.datos + 1576, (p.offset_dst - p.offset_std) / 60);
  }
  return true;
}

// The record agrees with tzdata at every transition (just before and at it) and twice a month.
bool Coincide(TTimeZonesZKV const& r, Tzif const& z, int primer_anyo) {
  double desde = TTemps(primer_anyo, 1, 1, 0, 0, 0).Unix_Seconds();
  double hasta = TTemps(2037, 12, 1, 0, 0, 0).Unix_Seconds();
  auto igual = [&](double t) {
    return -Time_Zone_Offset_At(r, true, t) == Offset_Tzif(z, static_cast<int64_t>(std::floor(t)));
  };
  for (int64_t t : z.instantes) {
    if (t < desde || t > hasta) continue;
    if (!igual(static_cast<double>(t)) || !igual(static_cast<double>(t) - 1)) return false;
  }
  for (double t = desde; t < hasta; t += 15.2 * 86400) {
    if (!igual(t)) return false;
  }
  return true;
}

struct Zona {
  std::string nombre;
  int bias;
  TTimeZonesZKV registro;
};

}  // namespace

int main(int argc, char** argv) {
  std::string carpeta = argc > 1 ? argv[1] : "/usr/share/zoneinfo";
  std::string salida = argc > 2 ? argv[2] : "timezones.dat";
  int primer_anyo = argc > 3 ? std::atoi(argv[3]) : 2026;

  std::vector<std::string> nombres = {"UTC"};
  std::ifstream tab(carpeta + "/zone1970.tab");
  for (std::string linea; std::getline(tab, linea);) {
    if (linea.empty() || linea[0] == '#') continue;
    std::istringstream campos(linea);
    std::string codigos, coordenadas, nombre;
    if (std::getline(campos, codigos, '\t') && std::getline(campos, coordenadas, '\t') &&
        std::getline(campos, nombre, '\t')) {
      nombres.push_back(nombre);
    }
  }
  if (nombres.size() < 2) {
    std::fprintf(stderr, "make_timezones: no zone1970.tab in %s\n", carpeta.c_str());
    return 1;
  }

  std::vector<Zona> zonas;
  int omitidas = 0;
  for (std::string const& nombre : nombres) {
    Tzif tz;
    Posix posix;
    Zona zona{nombre, 0, {}};
    if (!Lee_Tzif(carpeta + "/" + nombre, tz) || !Lee_Posix(tz.pie, posix) || !Registro(nombre, posix, zona.registro) ||
        !Coincide(zona.registro, tz, primer_anyo)) {
      std::fprintf(stderr, "make_timezones: %s left out (rule \"%s\")\n", nombre.c_str(), tz.pie.c_str());
      ++omitidas;
      continue;
    }
    zona.bias = zona.registro.Bias();
    zonas.push_back(zona);
  }
  std::stable_sort(zonas.begin(), zonas.end(), [](Zona const& a, Zona const& b) {
    return a.bias != b.bias ? a.bias > b.bias : a.nombre < b.nombre;
  });
  auto defecto = std::find_if(zonas.begin(), zonas.end(), [](Zona const& z) { return z.nombre == kZonaDefecto; });
  if (defecto == zonas.end() || zonas.size() <= kIndiceDefecto) {
    std::fprintf(stderr, "make_timezones: %s cannot stand at index %d\n", kZonaDefecto, kIndiceDefecto);
    return 1;
  }
  Zona madrid = *defecto;
  zonas.erase(defecto);
  zonas.insert(zonas.begin() + kIndiceDefecto, madrid);

  std::ofstream out(salida, std::ios::binary | std::ios::trunc);
  for (Zona const& z : zonas) out.write(reinterpret_cast<char const*>(z.registro.datos), TTimeZonesZKV::kBytes);
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_timezones: cannot write %s\n", salida.c_str());
    return 1;
  }
  std::printf("make_timezones: %zu zones written to %s, %d left out\n", zonas.size(), salida.c_str(), omitidas);
  return 0;
}
