// The place list reader on any bytes: the first byte picks a ".gwpt" file or one ".gwpt" line. A line
// that reads must write a line that reads back to the same line; a file that reads must save and read
// back with as many places and kept lines.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  if (n < 1) return 0;
  if (datos[0] % 2 == 0) {
    std::string const linea(reinterpret_cast<char const*>(datos + 1), n - 1);
    TGeoCode g;
    if (!g.Lee_Str_wptg(linea.c_str())) return 0;
    DString primera;
    g.Guarda_Str_wptg(primera);
    TGeoCode otra;
    DString segunda;
    if (!otra.Lee_Str_wptg(primera.c_str()) || (otra.Guarda_Str_wptg(segunda), segunda.Strcmp(primera.c_str()) != 0)) {
      std::fprintf(stderr, "geocode_lists: the line \"%s\" does not read back as itself (\"%s\")\n", primera.c_str(),
                   segunda.c_str());
      std::abort();
    }
    return 0;
  }
  TStringNomFitx const fichero = quorv_fuzz::Fichero("in.gwpt", datos + 1, n - 1);
  TListaGeoCodes lista;
  DString error;
  if (lista.Lee(fichero, error, nullptr)) {
    TStringNomFitx const salida = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/out.gwpt");
    if (!lista.GravateComo(salida, error, nullptr, nullptr)) {
      std::fprintf(stderr, "geocode_lists: a read list does not save: %s\n", error.c_str());
      std::abort();
    }
    TListaGeoCodes otra;
    if (!otra.Lee(salida, error, nullptr) || otra.geocodes.Count() != lista.geocodes.Count() ||
        otra.lineas_no_leidas.Count() != lista.lineas_no_leidas.Count()) {
      std::fprintf(stderr, "geocode_lists: %d places and %d kept lines read back as %d and %d: %s\n",
                   lista.geocodes.Count(), lista.lineas_no_leidas.Count(), otra.geocodes.Count(),
                   otra.lineas_no_leidas.Count(), error.c_str());
      std::abort();
    }
  }
  quorv_fuzz::Vacia_Carpeta();
  return 0;
}
