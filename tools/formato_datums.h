#pragma once

// Writing the datum catalogue's file format, for the tool that makes "datumsb.dat" and for the tests
// that make damaged and hand-made catalogues: little-endian int32 version and count, then per record a
// text name, int32 code, doubles 1/f, a, dx, dy, dz, a text of aliases and, from version 2, a text
// second name; a text is a 16-bit length, the bytes and a zero byte.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace formato_datums {

struct Registro {
  std::string nombre;
  int32_t codigo = -1;
  double inv_f = 298.257223563;
  double a = 6378137.0;
  double dx = 0, dy = 0, dz = 0;
  std::string alias;
  std::string nombre2;
};

inline void Pon_Int32(std::string& s, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(u >> (8 * i)));
}

inline void Pon_Double(std::string& s, double v) {
  uint64_t u = 0;
  std::memcpy(&u, &v, sizeof(u));
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>(u >> (8 * i)));
}

inline void Pon_Texto(std::string& s, std::string const& t) {
  s.push_back(static_cast<char>(t.size() & 0xFF));
  s.push_back(static_cast<char>((t.size() >> 8) & 0xFF));
  s += t;
  s.push_back(0);
}

// The whole file; the count written is `n` when it is 0 or more, else the number of records.
inline std::string Fichero(int32_t version, std::vector<Registro> const& registros, int32_t n = -1) {
  std::string s;
  Pon_Int32(s, version);
  Pon_Int32(s, n >= 0 ? n : static_cast<int32_t>(registros.size()));
  for (Registro const& r : registros) {
    Pon_Texto(s, r.nombre);
    Pon_Int32(s, r.codigo);
    Pon_Double(s, r.inv_f);
    Pon_Double(s, r.a);
    Pon_Double(s, r.dx);
    Pon_Double(s, r.dy);
    Pon_Double(s, r.dz);
    Pon_Texto(s, r.alias);
    if (version >= 2) Pon_Texto(s, r.nombre2);
  }
  return s;
}

}  // namespace formato_datums
