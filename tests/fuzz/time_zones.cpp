// "timezones.dat" on any bytes: the zone list, and every zone's offsets and changes of daylight time
// through a few years.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/time_zones_zkv.h"
#include "engine/base/vectores.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Escribe("timezones.dat", datos, n);
  Vector<TTimeZoneEntrada> lista(64, 64);
  if (!Load_Time_Zone_List(lista)) return 0;
  for (int32_t i = 0; i < lista.Count() && i < 8; ++i) {
    TTimeZonesZKV const& zona = lista[i].zona;
    char16_t nombre[TTimeZonesZKV::kNombre];
    zona.Nombre(nombre);
    // From 1990 on, following each change; a change never lies at or before the instant it is asked at.
    double utc = 631152000.0;
    for (int k = 0; k < 12; ++k) {
      double proximo = 0;
      for (bool verano : {false, true}) (void)Time_Zone_Offset_At(zona, verano, utc, &proximo);
      if (!std::isfinite(proximo)) break;
      if (!(proximo > utc)) {
        std::fprintf(stderr, "time_zones: zone %d: the next change %.0f is not after %.0f\n", i, proximo, utc);
        std::abort();
      }
      utc = proximo;
    }
  }
  TTimeZonesZKV registro;
  Read_Time_Zone_Record(registro);
  Update_Time_Zone();
  (void)Time_Zone_Offset();
  return 0;
}
