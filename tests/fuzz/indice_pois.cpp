// Point-of-interest sections of search indexes. The input is a standalone index whose last four bytes
// give the section's position (little-endian); the section's head and records are read and searched
// by name, by category and as a spread named group, never reading past the section or the index.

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
  if (n < 4) return 0;
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx nombre = quorv_fuzz::Fichero("fuzz_pois.idx", datos, n);
  TFicheroThreaded f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY | FZKV_HANDLE)) return 0;
  TIndiceGeoCodesMPVF indice(nullptr, 1252, DString("fuzz_pois.idx"), nullptr);
  DString error;
  if (!indice.Read_Header(f, error)) return 0;
  uint8_t const* p = datos + n - 4;
  indice.pos_pois = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  TCabeceraPOI cabecera;
  if (indice.Read_POI_Header(cabecera)) {
    TRegistroPOI r;
    for (int64_t pos = cabecera.pos_registros; pos < cabecera.pos_arbol && pos < cabecera.pos_registros + 64; ++pos)
      indice.Read_POI_Record(cabecera, pos, true, r);
  }
  TPuntoCoord ref;
  ref.Set_Grados(TPuntoGrados(1.5, 42.5));
  try {
    for (int k = 0; k < 3; ++k) {
      TGeoCode q;
      q.nombre_lugar = k == 0 ? "" : "PIZZA";
      q.id_capa = k == 1 ? 0x2A00 : -1;
      q.numero_lugares = k == 2 ? 1 : -1;
      q.posicion = ref;
      VectorP<TElementoGPS> resultados(8, 8, true);
      DString siguientes;
      indice.Search_POI(q, resultados, 0, 10, siguientes, ref);
      if (resultados.Count() > 2 * 10 + 1 + 100 * 10) {
        std::fprintf(stderr, "indice_pois: %d results for a limit of 10\n", resultados.Count());
        std::abort();
      }
    }
  } catch (TErrorTexto const&) {
  }
  return 0;
}
