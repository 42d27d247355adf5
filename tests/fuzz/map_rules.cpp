// The map-combination rules file on any bytes: it reads into rules whose two sides each name a map,
// or leaves the set unloaded and every layer on.

#include <cstdio>
#include <cstdlib>

#include "engine/elements/elemento_gps.h"
#include "engine/maps/layers/map_combination_set.h"
#include "engine/maps/mapa.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Fichero(TMapCombinationSet::kFichero, datos, n);
  TMapa a(nullptr);
  a.nom = "C:\\maps\\a.imp";
  a.flags = TElementoGPS::kFlagVisible;
  TMapa b(nullptr);
  b.nom = "C:\\maps\\b.mpvf";
  b.flags = TElementoGPS::kFlagVisible;
  VectorP<TMapa> dibujados(10, 10, false);
  dibujados.Insert(&a);
  dibujados.Insert(&b);
  TMapCombinationSet reglas;
  reglas.Apply_Rules(dibujados, nullptr);
  if (reglas.Loaded == 0 && reglas.Rules.Count() != 0) {
    std::fprintf(stderr, "map_rules: an unloaded set holds rules\n");
    std::abort();
  }
  for (int32_t i = 0; i < reglas.Rules.Count(); ++i) {
    if (!reglas.Rules[i].Side[0].Valid() || !reglas.Rules[i].Side[1].Valid()) {
      std::fprintf(stderr, "map_rules: a rule without a valid side was kept\n");
      std::abort();
    }
  }
  return 0;
}
