// Packed bitmaps: any bytes read or are refused, never past their end; an image that reads is
// written and reads back the same.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/fuzz/support/fuzz_env.h"

// Takes the bytes through two files: fuzz.qbmp is decoded into dib, dib is encoded to copia.qbmp,
// and that copy is decoded into otra for comparison. Refused input ends the run normally; after a
// successful first read, any failure aborts.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx nombre = quorv_fuzz::Fichero("fuzz.qbmp", datos, n);
  TDibIG dib;
  DString error;
  DString comentario;
  {
    TFicheroZKV f;
    if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY) || !dib.Lee_QBMP(f, error, &comentario)) return 0;
  }
  TStringNomFitx copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/copia.qbmp");
  {
    TFicheroZKV f;
    // Cierra is part of the condition, so a failed close counts as a failed write and the copy is
    // closed before it is reopened below.
    if (!f.Abre(copia, FZKV_WRITE | FZKV_BINARY) || !dib.Guarda_QBMP(f, error, &comentario) || !f.Cierra()) {
      std::fprintf(stderr, "qbmp: an image that was read could not be written\n");
      std::abort();
    }
  }
  TDibIG otra;
  DString otro;
  TFicheroZKV f;
  // The order matters: memcmp takes its length from dib alone, so it runs only once width, height
  // and alpha presence have matched.
  if (!f.Abre(copia, FZKV_READ | FZKV_BINARY) || !otra.Lee_QBMP(f, error, &otro) || otra.Width() != dib.Width() ||
      otra.Height() != dib.Height() || otra.Tiene_AlphaBuffer() != dib.Tiene_AlphaBuffer() ||
      std::memcmp(otra.GetBits(), dib.GetBits(), static_cast<size_t>(dib.BitsSize())) != 0 ||
      otro != comentario) {
    std::fprintf(stderr, "qbmp: what was written does not read back the same\n");
    std::abort();
  }
  return 0;
}
