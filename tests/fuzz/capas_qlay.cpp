// The ".qlay" layer style text: any bytes give a set of layers with defaults where lines are bad,
// nested no deeper than the reader allows.
// Seeds: tests/fixtures/layers

#include <cstdio>
#include <cstdlib>

#include "engine/base/fichero_zkv.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

int Profundidad(TCapasPolilineas const& set) {
  int p = 0;
  for (int32_t i = 0; i < set.capas.Count(); ++i) {
    if (set.capas.Exists(i) && set.capas[i].subcapas != nullptr) {
      int const q = 1 + Profundidad(*set.capas[i].subcapas);
      if (q > p) p = q;
    }
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TStringNomFitx const nombre = quorv_fuzz::Fichero("capas.qlay", datos, n);
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_TEXT)) return 0;
  TCapasPolilineasMain set;
  if (!set.Read_Text(f, "")) {
    std::fprintf(stderr, "capas_qlay: the text reader failed\n");
    std::abort();
  }
  if (Profundidad(set) > TCapasPolilineas::kMaxProfundidad) {
    std::fprintf(stderr, "capas_qlay: nested %d deep\n", Profundidad(set));
    std::abort();
  }
  set.Max_Scale();
  set.All_Ids_In_Range(0, 16383);
  return 0;
}
