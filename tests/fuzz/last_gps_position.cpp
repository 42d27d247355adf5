// The last position the settings keep for the own receiver ("LastGPSPosition"): any text either reads
// as a plausible position or leaves the point untouched.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/facade/control_flota.h"
#include "engine/geo/punto_coord.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string const texto(reinterpret_cast<char const*>(datos), n);
  TPuntoCoord p;
  TPuntoCoord const antes = p;
  if (TControlFlota::Parse_Last_Position(texto.c_str(), p)) {
    if (!p.Is_Plausible()) {
      std::fprintf(stderr, "last_gps_position: \"%s\" gave an implausible position\n", texto.c_str());
      std::abort();
    }
  } else if (!p.Same_Position(antes)) {
    std::fprintf(stderr, "last_gps_position: \"%s\" changed the point on failure\n", texto.c_str());
    std::abort();
  }
  return 0;
}
