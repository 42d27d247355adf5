// Standalone search indexes: any bytes open or are refused with a text; an opened index then answers
// one search of every lazy part (areas, dictionaries, postcodes, blocks, the word tree, the keyboard)
// or answers that it cannot, never reading past the index or allocating what it cannot justify.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx nombre = quorv_fuzz::Fichero("fuzz.idx", datos, n);
  TFicheroThreaded f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY | FZKV_HANDLE)) return 0;
  TIndiceGeoCodesMPVF indice(nullptr, 1252, DString("fuzz.idx"), nullptr);
  DString error;
  if (!indice.Read_Header(f, error)) {
    if (error.IsEmpty()) {
      std::fprintf(stderr, "indice_geocodes: a refused index left no text\n");
      std::abort();
    }
    return 0;
  }
  int32_t areas = indice.Area_Count();
  for (int32_t a = 0; a < areas && a < 8; ++a) {
    TGeoCode g;
    indice.Fill_From_Area(g, a, true);
    indice.Area_Top(a);
  }
  indice.Prefix_Index("CARRER DE");
  indice.Suffix_Text(1);
  indice.Area_Postcode(1);
  indice.Get_Search_Keyboard();
  for (int32_t b = 0; b < indice.Block_Count() && b < 8; ++b) {
    int32_t tam = 0;
    uint8_t const* d = indice.Read_Block(b, indice.Block_Key(b), &tam);
    TIndiceGeoCodesMPVF::TRecorrido r(indice, d, tam, indice.Block_Records(b));
    TCalleIndice c;
    for (int k = 0; k < 64 && r.Next(c); ++k) c.Segmento(c.n_segmentos - 1);
  }
  try {
    TContextoBusqueda<AreaIdx> ctx(20);
    indice.Search_Areas("A*", ctx);
    TContextoBusqueda<AreaIdx> todo(20);
    indice.Search_Areas("?*", todo);
  } catch (TErrorTexto const&) {
  }
  indice.Close();
  indice.Area_Count();
  return 0;
}
