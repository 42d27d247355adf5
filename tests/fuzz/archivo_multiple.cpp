// The packet archive on any bytes: its header and index, every member's record, and the members read
// through the file object as the program reads skin pages, on both back ends. A member read that way
// holds exactly the bytes its record places in the archive.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/archivo_multiple.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/vectores.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Lee_Miembros(TStringNomFitx const& archivo, uint8_t const* datos, size_t n) {
  Vector<TStringNomFitx> lista(16, 16);
  TFicheroZKV::GetMultipleFileList(archivo, lista);
  TFicheroZKV plano;
  TArchivoMultipleRead indice;
  bool con_indice = plano.Abre(archivo, FZKV_READ | FZKV_BINARY) && indice.Open(plano);
  size_t prefijo = std::strlen(archivo.c_str()) + 1;
  for (int32_t i = 0; i < lista.Count() && i < 16; ++i) {
    TFicheroZKV miembro;
    if (!miembro.Abre(lista[i], FZKV_READ | FZKV_BINARY)) continue;
    std::string leido;
    char bloque[512];
    int64_t tam = miembro.FileSize64();
    while (static_cast<int64_t>(leido.size()) < tam) {
      int k = static_cast<int>(tam - static_cast<int64_t>(leido.size()) < 512 ? tam - static_cast<int64_t>(leido.size()) : 512);
      if (!miembro.LeeBytes(bloque, k)) break;
      leido.append(bloque, static_cast<size_t>(k));
    }
    int64_t inicio = 0, tam_registro = 0;
    bool flag = false;
    DString nombre(lista[i].c_str() + prefijo);
    if (con_indice && static_cast<int64_t>(leido.size()) == tam &&
        indice.Calcula_Offsets(&plano, nombre, inicio, tam_registro, flag, nullptr)) {
      if (tam != tam_registro || inicio < 0 || inicio + tam > static_cast<int64_t>(n) ||
          std::memcmp(leido.data(), datos + inicio, static_cast<size_t>(tam)) != 0) {
        std::fprintf(stderr, "archivo_multiple: member %s read as %d bytes, its record says %d at %d\n",
                     nombre.c_str(), static_cast<int>(tam), static_cast<int>(tam_registro), static_cast<int>(inicio));
        std::abort();
      }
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
    Lee_Miembros(skin, datos, n);
    Lee_Miembros(mapa, datos, n);
  } catch (TErrorTexto const&) {
  }
  TArchivoMultipleReadR::DeleteGlobals();
  return 0;
}
