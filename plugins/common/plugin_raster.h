#pragma once

// What the image plug-ins share: the source of an open raster (a file, or a memory block the engine
// registered and names "rmap:<address>,<size>.<ext>"), the decoded pixels kept per handle, and zones
// sampled nearest into the bitmap the engine makes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugins/quorv_plugin.h"

namespace quorv_plugin {

// Above this many pixels an image is refused rather than decoded whole.
inline constexpr int64_t kMaxPixels = int64_t(1) << 26;
// Images up to this many pixels a side are read as one zone; larger ones go through the cell cache.
inline constexpr int32_t kLadoEnMemoria = 1100;

struct Codec {
  // Width, height and bits per pixel (24, or 32 with straight alpha) from the header.
  bool (*cabecera)(uint8_t const* datos, size_t n, int32_t& ancho, int32_t& alto, int32_t& bits, std::string& error);
  // The whole image into `pixeles`: top row first, blue-green-red(-alpha), rows of ancho * bits / 8.
  bool (*decodifica)(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t bits, uint8_t* pixeles,
                     std::string& error);
};

int32_t Abre_Raster(Codec const& codec, char const* nombre, TPlugInRasterHandle* handle, TPlugInStringCallback* error);
int32_t Abre_Zona(Codec const& codec, TPlugInRasterHandle* handle, int32_t izquierda, int32_t derecha, int32_t arriba,
                  int32_t abajo, int32_t* ancho, int32_t* alto, TPlugInZoneRequest* peticion,
                  TPlugInStringCallback* error);
int32_t Cierra_Raster(TPlugInRasterHandle* handle);
// Forgets every open raster.
void Cierra_Todo();

// The bytes of a source name; false with a reason. A memory block's bytes are not copied: `datos`
// points into it.
bool Lee_Fuente(char const* nombre, std::string& copia, uint8_t const*& datos, size_t& n, std::string& error);

}  // namespace quorv_plugin
