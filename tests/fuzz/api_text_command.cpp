// The waypoint text commands of the program interface on a list of their own: each input line is one
// command. Whatever the words, the answer is one of the command's own texts, "6" adds at most one
// waypoint and only inside the degrees it accepts, "7" removes at most one, and "4" counts the list.
//
// Input: commands separated by line feeds.
// Seeds: tests/fuzz/corpus/api_text_command

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/geo/punto_coord.h"
#include "engine/viewer/api_quorv.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que, char const* texto) {
  std::fprintf(stderr, "api_text_command: %s: \"%s\"\n", que, texto);
  std::abort();
}

int32_t Cuenta(TBalizas const& b) {
  int32_t n = 0;
  for (int32_t i = 0; i < b.Numero(); ++i) n += b.Existe(i) ? 1 : 0;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string const todo(reinterpret_cast<char const*>(datos), n);
  TBalizas balizas(nullptr);
  size_t desde = 0;
  for (int vueltas = 0; desde <= todo.size() && vueltas < 64; ++vueltas) {
    size_t hasta = todo.find('\n', desde);
    if (hasta == std::string::npos) hasta = todo.size();
    // The commands are C texts.
    std::string const orden = todo.substr(desde, hasta - desde).c_str();
    desde = hasta + 1;
    int32_t const antes = Cuenta(balizas);
    DString respuesta = "untouched";
    bool const propia = API_Waypoint_Command(balizas, 0, orden.c_str(), respuesta);
    int32_t const despues = Cuenta(balizas);
    std::string const r = respuesta.c_str();
    std::string const cabeza = orden.substr(0, orden.find(','));
    if (!propia) {
      if (r != "untouched") Falla("a foreign command answered", orden.c_str());
      if (despues != antes) Falla("a foreign command changed the list", orden.c_str());
      continue;
    }
    if (cabeza == "4" && r != std::to_string(antes)) Falla("a wrong count", orden.c_str());
    if (cabeza == "5" && r != "Error:Out of Range" && std::strtod(r.c_str(), nullptr) > 180.0) {
      Falla("a longitude beyond 180", r.c_str());
    }
    if (cabeza == "6") {
      if (r == "ok") {
        if (despues != antes + 1) Falla("ok without one waypoint more", orden.c_str());
        TPuntoGrados g;
        balizas.Waypoint(balizas.Numero() - 1).posicion.Get_Grados(g);
        if (!(g.lat >= -90.0 && g.lat <= 90.0 && g.lon >= -180.0 && g.lon <= 180.0)) Falla("a point out of range", orden.c_str());
      } else if (r != "Error:Wrong Parameters" || despues != antes) {
        Falla("a refusal that changed the list", orden.c_str());
      }
    }
    if (cabeza == "7" && (r != "ok" || despues < antes - 1 || despues > antes)) Falla("a deletion", orden.c_str());
  }
  return 0;
}
