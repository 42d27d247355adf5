// OpenStreetMap extracts: any bytes, as XML text and as a (gzip or plain) file, are read whole or
// refused with a text, never leaving a half-read extract, and the process code page is put back.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dustring.h"
#include "tests/fuzz/support/fuzz_env.h"
#include "tools/writer/osm_reader.h"

namespace {

void Comprueba(TOsmExtracto const& e, bool ok, std::string const& error, int codepage) {
  if (DUString::default_codepage != codepage) {
    std::fprintf(stderr, "osm_extract: the process code page was not put back\n");
    std::abort();
  }
  if (!ok && (error.empty() || !e.nodos.empty() || !e.vias.empty() || !e.relaciones.empty())) {
    std::fprintf(stderr, "osm_extract: a refused extract without its reason, or with data left\n");
    std::abort();
  }
  // Every index answers what the vectors hold.
  for (TOsmNodo const& n : e.nodos) {
    if (e.Nodo(n.id) == nullptr || n.lat < -90 || n.lat > 90 || n.lon < -180 || n.lon > 180) std::abort();
  }
  for (TOsmVia const& v : e.vias) {
    if (e.Via(v.id) != &v) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  int const codepage = DUString::default_codepage;
  TOsmExtracto e;
  std::string error;
  bool ok = e.Read_Text(reinterpret_cast<char const*>(datos), n, error);
  Comprueba(e, ok, error, codepage);
  std::string const ruta = quorv_fuzz::Escribe("extract.osm.gz", datos, n);
  error.clear();
  ok = e.Read_File(ruta, error);
  Comprueba(e, ok, error, codepage);
  return 0;
}
