// Binary track files on any bytes. A track read is written and read again: the same points come
// back.
// Seeds: tests/fuzz/corpus/btrk

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "btrk: %s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  // The shift binds before the comparison: inputs of up to 1048576 bytes run, and one byte more is
  // skipped.
  if (n > 1 << 20) return 0;
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx const nombre = quorv_fuzz::Fichero("entrada.btrk", datos, n);
  TVolGPS t;
  DString error;
  bool const ok = t.LeeEx(nombre, error, nullptr, false, nullptr);
  // A refusal is a valid outcome but must explain itself, so the text is checked before the early
  // return.
  if (!ok && error.IsEmpty()) Falla("a failed read without a text");
  if (!ok) return 0;
  TStringNomFitx const copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/copia.btrk");
  if (!t.GravateComo(copia, error, nullptr, nullptr)) Falla("a track read does not save");
  TVolGPS otra;
  if (!otra.LeeEx(copia, error, nullptr, false, nullptr)) Falla("a saved track does not read");
  // The counts must match before the loop, which runs to the first track's count and indexes both.
  // The loop compares positions only, not whatever else a point holds.
  if (otra.Num_Points() != t.Num_Points()) Falla("the saved file gives another number of points");
  for (int32_t i = 0; i < t.Num_Points(); ++i) {
    if (!otra.puntos[i].posicion.Same_Position(t.puntos[i].posicion)) Falla("a point moved");
  }
  return 0;
}
