// The packet archive on any bytes: its header and index, every member's record, and the members read
// through the file object as the program reads skin pages, on both back ends.

#include <string>

#include "engine/base/archivo_multiple.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/vectores.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Lee_Miembros(TStringNomFitx const& archivo) {
  Vector<TStringNomFitx> lista(16, 16);
  TFicheroZKV::GetMultipleFileList(archivo, lista);
  for (int32_t i = 0; i < lista.Count() && i < 16; ++i) {
    TFicheroZKV miembro;
    if (!miembro.Abre(lista[i], FZKV_READ | FZKV_BINARY)) continue;
    char bloque[512];
    int64_t tam = miembro.FileSize64();
    for (int64_t leido = 0; leido < tam && miembro.LeeBytes(bloque, sizeof(bloque)); leido += sizeof(bloque)) {
    }
    DString linea;
    TFicheroZKV texto;
    if (texto.Abre(lista[i], FZKV_READ | FZKV_TEXT)) {
      for (int k = 0; k < 64 && !texto.eof(); ++k) texto.get_linea(linea);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TStringNomFitx skin = quorv_fuzz::Fichero("pack.qskin", datos, n);
  TStringNomFitx mapa = quorv_fuzz::Fichero("pack.hmap", datos, n);
  try {
    TFicheroZKV f;
    if (f.Abre(skin, FZKV_READ | FZKV_BINARY)) {
      TArchivoMultipleRead archivo;
      if (archivo.Open(f)) {
        for (int32_t i = 0; i < archivo.Num_Miembros() && i < 64; ++i) {
          int64_t inicio = 0, tam = 0;
          bool flag = false;
          DString error;
          archivo.Calcula_Offsets(&f, archivo.Miembro(i).nombre, inicio, tam, flag, &error);
        }
        Vector<TStringNomFitx> lista(16, 16);
        archivo.GetFileList(f, skin, lista);
      }
    }
  } catch (TErrorTexto const&) {
  }

  // Through the provider, as the engine runs: cached archives and members borrowing them.
  TArchivoMultipleReadR::CreateGlobals();
  try {
    Lee_Miembros(skin);
    Lee_Miembros(mapa);
  } catch (TErrorTexto const&) {
  }
  TArchivoMultipleReadR::DeleteGlobals();
  return 0;
}
