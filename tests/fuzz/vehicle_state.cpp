// The state string of a vehicle: sent by a fleet vehicle with its fixes and kept per vehicle in
// "gps.ini" (section "Vehicles"). Any text applies item by item, and what the object then writes reads
// back into the same string.
// Seeds: tests/fuzz/corpus/vehicle_state

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/vectores.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// Cut at "*" as the state is loaded.
void Aplica(TDatosMovilMovingMap& m, char const* texto, bool desde_fix) {
  Vector<DString> items(8, 8);
  DString(texto).Separa_En_Palabras("*", items, -1, false, -1);
  for (int32_t i = 0; i < items.Count(); ++i) {
    if (items.Exists(i)) m.Apply_State_Item(items[i].c_str(), desde_fix);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n == 0 || n > 8192) return 0;
  // The first byte tells whether the items came with a fix (file items then take bare names only).
  bool const desde_fix = (datos[0] & 1) != 0;
  std::string const texto(reinterpret_cast<char const*>(datos) + 1, n - 1);
  TVolGPS track_a(nullptr);
  TVolGPS track_b(nullptr);
  TDatosMovilMovingMap a;
  TDatosMovilMovingMap b;
  a.track = &track_a;
  b.track = &track_b;
  Aplica(a, texto.c_str(), desde_fix);
  DString escrito;
  a.State_String(escrito);
  Aplica(b, escrito.c_str(), false);
  DString releido;
  b.State_String(releido);
  a.track = nullptr;
  b.track = nullptr;
  if (!(escrito == releido)) {
    std::fprintf(stderr, "vehicle_state: \"%s\" wrote \"%s\", which reads back as \"%s\"\n", texto.c_str(),
                 escrito.c_str(), releido.c_str());
    std::abort();
  }
  return 0;
}
