#pragma once

// What the 3D model targets share: the texture their models may name.

#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace quorv_fuzz {

// A 32 x 32 image the models may name as "t.bmp", written once into the target's folder.
inline void Textura_Modelos() {
  static bool hecha = false;
  if (hecha) return;
  hecha = true;
  TDibIG dib;
  if (!dib.Crea(32, -32, 24)) std::abort();
  DString error;
  if (!dib.SaveFile_BMP((Carpeta() + "/t.bmp").c_str(), error)) std::abort();
}

}  // namespace quorv_fuzz
