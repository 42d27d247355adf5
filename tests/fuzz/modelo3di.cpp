// ".3di" models over any bytes: the load answers true or false, with a text when false (or reports of
// dropped meshes when true), and the elements it keeps are those of the model's own keys; a texture in
// the model's folder is one of the seeds' images.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/scene3d.h"
#include "tests/fuzz/support/fuzz_env.h"
#include "tests/fuzz/support/modelo_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Textura_Modelos();
  TStringNomFitx const nombre = quorv_fuzz::Fichero("m.3di", datos, n);
  TScene3D escena;
  DString error;
  bool const ok = escena.Lee(nombre, error);
  if (!ok && error.IsEmpty()) {
    std::fprintf(stderr, "a failed load without a text\n");
    std::abort();
  }
  if (ok && escena.open_pushes != 0) {
    std::fprintf(stderr, "a load that left %d pushes open\n", escena.open_pushes);
    std::abort();
  }
  for (int i = 0; i < escena.Count(); ++i) {
    if (escena[i].scene != &escena || escena[i].line < 0) {
      std::fprintf(stderr, "element %d not of this model's lines\n", i);
      std::abort();
    }
  }
  return 0;
}
