// The two SiRF message decoders on payloads as the packet reader hands them over: the navigation
// message (2) and the tracker message (4), each of any length up to the reader's 500 bytes.
//
// Properties: a decoder answers false exactly for a payload shorter than its message; the tracker's
// satellites text always holds its 12 channel groups; a valid position is a plausible one.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/facade/datos_gps_actual.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/protocolo_sirf.h"
#include "tests/fuzz/support/datums_fuzz.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "sirf_decoders: %s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  if (n > 500) n = 500;
  TPaqueteSirf paquete;
  paquete.Set(reinterpret_cast<char const*>(datos), static_cast<int32_t>(n));

  TListaDatosGPS fixes;
  bool nav = TProtocolo_Sirf::Decode_SiRF_Navigation(paquete, fixes);
  if (nav != (static_cast<int32_t>(n) >= kLongitudSirfNavegacion)) Falla("navigation length rule");
  if (nav && fixes[0].Position_Valid) {
    TPuntoGrados g;
    fixes[0].Position.Get_Grados(g);
    if (!(g.lat >= -90.0 && g.lat <= 90.0 && g.lon >= -180.0 && g.lon <= 360.0)) Falla("position out of range");
  }

  bool tracker = TProtocolo_Sirf::Decode_SiRF_Tracker(paquete, fixes);
  if (tracker != (static_cast<int32_t>(n) >= kLongitudSirfTracker)) Falla("tracker length rule");
  if (tracker) {
    std::string texto(fixes[0].GSV_Text.c_str());
    if (texto.rfind("$ZKVSIRFGSV,", 0) != 0) Falla("tracker text start");
    std::size_t comas = 0;
    for (char c : texto) comas += c == ',' ? 1 : 0;
    // The head's three commas and five per channel group.
    if (comas != 3 + 12 * 5) Falla("tracker channel groups");
    if (!fixes[0].GSA_Text.IsEmpty()) Falla("tracker leaves the GSA text");
  }
  return 0;
}
