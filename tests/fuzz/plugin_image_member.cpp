// Image members of a packet archive on any bytes, as the image loader reads symbols and skin pictures:
// the member's bytes handed to our PNG and JPEG plug-ins as a memory block, whole and header only. A
// header that reads gives the size the whole image loads with.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/archivo_multiple.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/vectores.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Carga_PlugIns() {
  static bool cargados = [] {
    for (char const* libreria : {"QuorvPlugIn_PNG.so", "QuorvPlugIn_JPEG.so"}) {
      DString error;
      if (TListaMapasPlugIn::Global().Load_PlugIn(quorv_fuzz::Nombre(std::string(QUORV_BIN_DIR) + "/" + libreria),
                                                  error) < 0) {
        std::fprintf(stderr, "plugin_image_member: %s does not load: %s\n", libreria, error.c_str());
        std::abort();
      }
    }
    return true;
  }();
  (void)cargados;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  Carga_PlugIns();
  TStringNomFitx archivo = quorv_fuzz::Fichero("pack.btrk", datos, n);
  TArchivoMultipleReadR::CreateGlobals();
  try {
    Vector<TStringNomFitx> lista(16, 16);
    TFicheroZKV::GetMultipleFileList(archivo, lista);
    for (int32_t i = 0; i < lista.Count() && i < 8; ++i) {
      int w = -1, h = -1, bpp = -1;
      bool const cabecera = TDibIGformat::Lee_Cabecera_File(lista[i].c_str(), w, h, bpp);
      // Large claims are left to the header checks; decoding them whole only slows the run.
      if (cabecera && int64_t(w) * h > (int64_t(1) << 20)) continue;
      TDibIGformat imagen;
      DString error;
      if (imagen.Lee(lista[i].c_str(), error, nullptr, "/notiles") &&
          (!cabecera || imagen.Width() != w || imagen.AHeight() != h)) {
        std::fprintf(stderr, "plugin_image_member: %s loads as %d x %d, its header says %d x %d\n", lista[i].c_str(),
                     imagen.Width(), imagen.AHeight(), w, h);
        std::abort();
      }
    }
  } catch (TErrorTexto const&) {
  }
  TArchivoMultipleReadR::DeleteGlobals();
  return 0;
}
