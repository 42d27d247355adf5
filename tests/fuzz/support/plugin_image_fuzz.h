#pragma once

// One input through one of our image plug-ins as the engine reads it: open, a whole-image zone and a
// sampled one; then the same bytes as a registered memory block, which must read the same.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/plugin_calls.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace quorv_fuzz {

// The plug-in of the build's program folder, loaded once.
inline TListaMapasPlugIn& Lista_Imagen(char const* libreria) {
  static TListaMapasPlugIn* lista = [libreria] {
    auto* l = new TListaMapasPlugIn();
    DString error;
    if (l->Load_PlugIn(Nombre(std::string(QUORV_BIN_DIR) + "/" + libreria), error) < 0) {
      std::fprintf(stderr, "plug-in: %s does not load: %s\n", libreria, error.c_str());
      std::abort();
    }
    return l;
  }();
  return *lista;
}

// The pixels of the whole image, or empty when it does not read.
inline std::string Lee_Imagen(TListaMapasPlugIn& lista, char const* nombre) {
  TPlugInRasterHandle h{};
  h.size = sizeof h;
  h.plugin_index = -1;
  TPlugInRasterOptions opciones;
  DString error;
  if (!lista.Open_Raster(nombre, &h, opciones, error, 0)) return std::string();
  std::string pixeles;
  // Large claims are left to the decoder's own checks at open; decoding them whole only slows the run.
  if (int64_t(h.width) * h.height <= (int64_t(1) << 20)) {
    TDibIG dib;
    int32_t w = h.width, alto = h.height;
    double resolucion = 0;
    bool movido = false;
    if (lista.Read_Zone(&h, 0, 0, h.width, h.height, &w, &alto, dib, nullptr, error, resolucion, nullptr, movido)) {
      pixeles.assign(reinterpret_cast<char const*>(dib.GetBits()), size_t(dib.BitsSize()));
      TDibIG pequenyo;
      w = 3;
      alto = 2;
      lista.Read_Zone(&h, h.width / 2, h.height / 3, h.width, h.height, &w, &alto, pequenyo, nullptr, error,
                      resolucion, nullptr, movido);
    }
  }
  lista.Close_Raster(&h);
  return pixeles;
}

inline int Fuzz_Imagen(char const* libreria, char const* extension, uint8_t const* datos, size_t n) {
  TListaMapasPlugIn& lista = Lista_Imagen(libreria);
  std::string const fichero = std::string("fuzz.") + extension;
  TStringNomFitx nombre = Fichero(fichero.c_str(), datos, n);
  std::string const de_fichero = Lee_Imagen(lista, nombre.c_str());
  if (n == 0) return 0;
  TBloqueRmap bloque(datos, n, extension);
  if (Lee_Imagen(lista, bloque.Nombre().c_str()) != de_fichero) {
    std::fprintf(stderr, "plug-in: a memory block does not read as the same file does\n");
    std::abort();
  }
  return 0;
}

}  // namespace quorv_fuzz
