// VRML models over any bytes: the load answers true or false, with a text when false; a true load
// ends with its closing pop, and every polygon has the points and texture coordinates it counts.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/scene3d.h"
#include "tests/fuzz/support/fuzz_env.h"
#include "tests/fuzz/support/modelo_fuzz.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "%s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Textura_Modelos();
  TStringNomFitx const nombre = quorv_fuzz::Fichero("m.wrl", datos, n);
  TScene3D escena;
  DString error;
  bool const ok = escena.Lee(nombre, error);
  if (!ok && error.IsEmpty()) Falla("a failed load without a text");
  if (escena.Count() < 1 || dynamic_cast<TElementoPush*>(&escena[0]) == nullptr) Falla("no opening push-turn");
  if (ok && (dynamic_cast<TElementoPop*>(&escena[escena.Count() - 1]) == nullptr || escena.open_pushes != 0))
    Falla("a true load without its closing pop");
  for (int i = 0; i < escena.Count(); ++i) {
    auto* p = dynamic_cast<TElementoPolygon3D*>(&escena[i]);
    if (p == nullptr) continue;
    if (p->count != p->NumPuntos()) Falla("a polygon counting other points than it has");
    // Reading every coordinate the polygon claims: ASan catches one it does not hold.
    double suma = 0;
    for (int k = 0; k < p->count; ++k) suma += p->points[k].x;
    if (p->texture_coords != nullptr)
      for (int k = 0; k < 2 * p->count; ++k) suma += p->texture_coords[k];
    (void)suma;
  }
  return 0;
}
