// The map catalogue's index file: any bytes load as a catalogue or are refused, never read past their
// end nor make an allocation their counts ask for without the bytes to back it.

#include "engine/base/dstring.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84_Y_Proyecciones();
  TIndiceMapas catalogo(nullptr);
  catalogo.Index_File = quorv_fuzz::Fichero("indexmap.dat", datos, n);
  DString error;
  catalogo.Load_Index(error);
  // Whatever was read answers the lookups.
  TStringNomFitx nombre("a.imp");
  catalogo.Find_File_Path(nombre);
  catalogo.Country_Count();
  return 0;
}
