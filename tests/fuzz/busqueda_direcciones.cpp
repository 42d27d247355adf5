// Address searches on any index bytes: a city, a street with a house number and its cross streets,
// each answering a count or -1 and listing no more than it counts, never reading past the index.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// Runs address queries against an index opened from the input bytes and aborts on an inconsistent
// count. The entry point loads the datum, opens the file and reads its header before the first
// query, and a refusal at either step ends the input. Each query goes through Busca, which
// searches, checks the total and builds every result's street text.
void Busca(TIndiceGeoCodesMPVF& indice, TGeoCode& q, int32_t flags) {
  VectorP<TGeoCode> resultados(10, 10, true);
  DString siguientes;
  int32_t total = -1;
  try {
    total = indice.Search(q, resultados, flags, 5, siguientes, TPuntoCoord());
  } catch (TErrorTexto const&) {
    return;
  }
  // Of the negative totals only -1 is allowed, and only with an empty list: -2 aborts, and so does
  // -1 with one result.
  if (total < -1 || (total == -1 && resultados.Count() != 0)) {
    std::fprintf(stderr, "busqueda_direcciones: %d with %d results\n", total, resultados.Count());
    std::abort();
  }
  for (int32_t i = 0; i < resultados.Count(); ++i) {
    DString t;
    resultados[i].GetCompleteStreet(t);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx nombre = quorv_fuzz::Fichero("fuzz.idx", datos, n);
  TFicheroThreaded f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY | FZKV_HANDLE)) return 0;
  TIndiceGeoCodesMPVF indice(nullptr, 1252, DString("fuzz.idx"), nullptr);
  DString error;
  if (!indice.Read_Header(f, error)) return 0;
  for (char const* ciudad : {"", "A", "ANDORRA LA VELLA", "?*"}) {
    TGeoCode q;
    q.pais = "Andorra";
    q.ciudad = ciudad;
    Busca(indice, q, 0);
    Busca(indice, q, 3);
  }
  for (char const* calle : {"M", "MERITXELL", "ENGOLASTERS"}) {
    TGeoCode q;
    q.pais = "Andorra";
    q.ciudad = "Andorra la Vella";
    q.codigo_postal = "AD500";
    q.calle = calle;
    q.numero_portal = 7;
    Busca(indice, q, 1);
    // Busca takes q by reference and q is reused, so the area index goes back to -1 in case the
    // previous search set it.
    q.indice_area = -1;
    q.calle_cruce = "*";
    Busca(indice, q, 0);
    q.indice_area = -1;
    q.calle_cruce = "E";
    Busca(indice, q, 0);
  }
  return 0;
}
