// Map description texts (".imp" files, own raster files' and plug-ins' map texts): any bytes read as a
// map or are refused; files they name are looked for beside them.
// Seeds: tests/fixtures/maps

#include "engine/base/dstring.h"
#include "engine/maps/mapa.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84_Y_Proyecciones();
  TStringNomFitx fichero = quorv_fuzz::Fichero("fuzz.imp", datos, n);
  {
    TMapa mapa(nullptr);
    DString error;
    mapa.Lee(fichero, error, nullptr);
  }
  {
    TMapa mapa(nullptr);
    DString error;
    bool limpio = true;
    DString texto;
    texto.strncpy(reinterpret_cast<char const*>(datos), static_cast<int>(n));
    mapa.Read_Map_Text_Buffer(fichero, texto, error, limpio);
  }
  return 0;
}
