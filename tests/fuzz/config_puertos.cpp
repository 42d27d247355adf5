// The GPS port entries of a settings file: "total_puertos" and the "config" texts of section "Com",
// as the list loads them from whatever the file holds, and one entry's text that must read back as it
// was written.
//
// Input: lines; the first is "total_puertos", the next four are "config0" to "config3".

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/configuracion.h"
#include "engine/base/dstring.h"
#include "engine/facade/config.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

bool Iguales(TConfigPuerto const& a, TConfigPuerto const& b) {
  bool altura = a.Altitude_Offset == b.Altitude_Offset || (std::isnan(a.Altitude_Offset) && std::isnan(b.Altitude_Offset));
  return a.Port_Id == b.Port_Id && a.Protocol_Index == b.Protocol_Index && a.Speed == b.Speed &&
         a.Aux_In_Port == b.Aux_In_Port && a.Out_Port == b.Out_Port && a.Datum == b.Datum && altura &&
         a.Protocol_Name == b.Protocol_Name && a.Geoid_Correction == b.Geoid_Correction &&
         a.Aux_In_Speed == b.Aux_In_Speed;
}

// What an entry's text gives, once written (all words, the decimal with six decimals, the index
// given up to a name), reads back as the same entry and is written the same again. A name holding a
// comma would be split on reading and is left out.
void Comprueba_Ida_Vuelta(std::string const& texto) {
  TConfigPuerto p;
  if (!p.Lee(texto.c_str())) return;
  if (p.Protocol_Name.strchr(',') >= 0) return;
  DString primero;
  p.Texto(primero);
  TConfigPuerto q;
  if (!q.Lee(primero.c_str())) {
    std::fprintf(stderr, "config_puertos: \"%s\" does not read back\n", primero.c_str());
    std::abort();
  }
  DString escrito;
  q.Texto(escrito);
  TConfigPuerto r;
  if (!r.Lee(escrito.c_str())) std::abort();
  DString otra_vez;
  r.Texto(otra_vez);
  if (otra_vez != escrito || !Iguales(q, r)) {
    std::fprintf(stderr, "config_puertos: \"%s\" reads back as \"%s\"\n", escrito.c_str(), otra_vez.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  std::string texto(reinterpret_cast<char const*>(datos), n);
  std::string lineas[5];
  std::size_t p = 0;
  for (int i = 0; i < 5 && p <= texto.size(); ++i) {
    std::size_t fin = texto.find('\n', p);
    lineas[i] = texto.substr(p, fin == std::string::npos ? std::string::npos : fin - p);
    // The store's values are C texts.
    lineas[i] = lineas[i].c_str();
    p = fin == std::string::npos ? texto.size() + 1 : fin + 1;
  }
  for (std::string const& l : lineas) Comprueba_Ida_Vuelta(l);

  TConfiguracion almacen("fuzz_puertos.ini", TConfiguracion::kModoIni);
  almacen.Init();
  almacen.WritePrivateProfileString2("Com", "total_puertos", lineas[0].c_str());
  for (int i = 0; i < 4; ++i) {
    std::string clave = "config" + std::to_string(i);
    almacen.WritePrivateProfileString2("Com", clave.c_str(), lineas[i + 1].c_str());
  }
  TConfigPuertos lista(&almacen);
  if (!lista.Exists(0)) {
    std::fprintf(stderr, "config_puertos: a loaded list without entry 0\n");
    std::abort();
  }
  for (int32_t i = -1; i <= TConfigPuertos::kMaxPuertos; ++i) {
    bool existia = lista.Exists(i);
    TConfigPuerto e = lista.Get_Port(i);
    if (existia && e.Last_Detected_Port != e.Port_Id) {
      std::fprintf(stderr, "config_puertos: entry %d loaded with another detected port\n", static_cast<int>(i));
      std::abort();
    }
  }
  lista.Save();
  DString total;
  if (!almacen.GetPrivateProfileString2(total, "Com", "total_puertos") || total.atoi() < 1 ||
      total.atoi() > TConfigPuertos::kMaxPuertos) {
    std::fprintf(stderr, "config_puertos: saved a count of \"%s\"\n", total.c_str());
    std::abort();
  }
  return 0;
}
