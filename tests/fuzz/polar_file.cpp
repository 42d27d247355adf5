// Glide polar files on any bytes. A polar read has its points sorted by speed and only finite derived
// values; written and read again, the same points come back to six decimals, both under either model.
// Seeds: tests/fuzz/corpus/polar_file

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/navigation/polar.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que, DString const& error) {
  std::fprintf(stderr, "polar_file: %s %s\n", que, error.c_str());
  std::abort();
}

void Comprueba_Valores(TPolar const& p) {
  for (int32_t i = 1; i < p.puntos.Count(); ++i) {
    if (p.puntos[i - 1].velocidad > p.puntos[i].velocidad) Falla("points out of order", DString());
  }
  for (double v : {p.velocidad_descenso_minimo, p.velocidad_mejor_planeo, p.descenso_minimo, p.reservado,
                   p.planeo_maximo}) {
    if (!std::isfinite(v)) Falla("a derived value is not finite", DString());
  }
  if (p.puntos.Count() < 3 && p.formula != nullptr) Falla("a formula from fewer than 3 points", DString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TStringNomFitx const fichero = quorv_fuzz::Fichero("in.pol", datos, n);
  TPolar p;
  DString error;
  if (p.Lee(fichero, error, nullptr)) {
    Comprueba_Valores(p);
    p.modelo = TPolar::kModeloCubica;
    p.Fit();
    Comprueba_Valores(p);
    TStringNomFitx const salida = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/out.pol");
    if (!p.GravateComo(salida, error, nullptr, nullptr)) Falla("a read polar does not save:", error);
    TPolar otra;
    if (!otra.Lee(salida, error, nullptr)) Falla("a saved polar does not read:", error);
    if (otra.puntos.Count() != p.puntos.Count()) Falla("points lost on saving", error);
    for (int32_t i = 0; i < p.puntos.Count(); ++i) {
      TPuntPolar const& a = p.puntos[i];
      TPuntPolar const& b = otra.puntos[i];
      // Rounding keeps the speeds' order, and the sort leaves points of one speed where they are.
      if (std::fabs(a.velocidad - b.velocidad) > 5.0000001e-7 + 1e-15 * std::fabs(a.velocidad) ||
          std::fabs(a.descenso - b.descenso) > 5.0000001e-7 + 1e-15 * std::fabs(a.descenso) ||
          (a.activo != 0) != (b.activo != 0)) {
        Falla("a point changed on saving", error);
      }
    }
  }
  quorv_fuzz::Vacia_Carpeta();
  return 0;
}
