#pragma once

// What the image plug-ins share: the source of an open raster (a file, or a memory block the engine
// registered and names "rmap:<address>,<size>.<ext>"), the decoded pixels kept per handle, and zones
// sampled nearest into the bitmap the engine makes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugins/quorv_plugin.h"

namespace quorv_plugin {

// Images up to this many pixels a side are read as one zone; larger ones go through the cell cache.
inline constexpr int32_t kLadoEnMemoria = 1100;
// Decoded rows are kept in strips of about this many bytes, and at most kTirasGuardadas strips of an
// image at once: what a large picture costs in memory is bounded by them, whatever its size.
inline constexpr int64_t kBytesTira = int64_t(8) << 20;
inline constexpr int kTirasGuardadas = 6;

// One pass of a decoder down the image: each call gives the next row, top row first, blue-green-red
// (-alpha), ancho * bits / 8 bytes.
// The destructor is defined out of line: a vtable of vague linkage shared by both plug-ins would be
// bound across them by the dynamic loader and outlive the first one unloaded.
class Lector {
 public:
  virtual ~Lector();
  virtual bool Fila(uint8_t* destino, std::string& error) = 0;
};

struct Codec {
  // Width, height and bits per pixel (24, or 32 with straight alpha) from the header.
  bool (*cabecera)(uint8_t const* datos, size_t n, int32_t& ancho, int32_t& alto, int32_t& bits, std::string& error);
  // A decoder at the image's first row; null with the reason.
  Lector* (*abre)(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t bits, std::string& error);
  // Optional: a decoder of the image reduced by `reduccion` (2, 4 or 8), whose rows are
  // ceil(ancho / reduccion) pixels, each standing for the reduccion x reduccion pixels from its place
  // times reduccion. Zones reduced at least that much read through it, without the strips.
  Lector* (*abre_reducido)(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t reduccion,
                           std::string& error);
};

int32_t Abre_Raster(Codec const& codec, char const* nombre, TPlugInRasterHandle* handle, TPlugInStringCallback* error);
int32_t Abre_Zona(Codec const& codec, TPlugInRasterHandle* handle, int32_t izquierda, int32_t derecha, int32_t arriba,
                  int32_t abajo, int32_t* ancho, int32_t* alto, TPlugInZoneRequest* peticion,
                  TPlugInStringCallback* error);
int32_t Cierra_Raster(TPlugInRasterHandle* handle);
// Forgets every open raster.
void Cierra_Todo();

// A byte count as text. Not std::to_string: its digit table is a unique symbol, which the dynamic
// loader shares between the two plug-ins and which keeps the first one from unloading cleanly.
std::string Bytes_Texto(size_t n);

// The bytes of a source name into `copia`, which `datos` then points into; false with a reason. A
// memory block is copied too: the engine's block lives only for the call that names it.
bool Lee_Fuente(char const* nombre, std::string& copia, uint8_t const*& datos, size_t& n, std::string& error);

}  // namespace quorv_plugin

// The entry points of an image plug-in over a codec, declaring `declaracion` ("1|PNG image|png").
#define QUORV_IMAGE_PLUGIN_ENTRIES(codec, declaracion, version_texto)                                         \
  extern "C" {                                                                                                 \
  QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Version(void) { return QUORV_PLUGIN_INTERFACE_VERSION; }            \
  QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_VersionStr(void) { return version_texto; }                      \
  QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Init(int32_t*) { return 1; }                                        \
  QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Close(void) {                                                        \
    quorv_plugin::Cierra_Todo();                                                                               \
    return 1;                                                                                                  \
  }                                                                                                            \
  QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_GetTipoArchivos(void) { return declaracion; }                   \
  QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Abre_Raster(char const* nombre, TPlugInRasterHandle* handle,         \
                                                      TPlugInStringCallback* error) {                          \
    return quorv_plugin::Abre_Raster(codec, nombre, handle, error);                                            \
  }                                                                                                            \
  QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Abre_Zona(TPlugInRasterHandle* handle, int32_t izquierda,            \
                                                    int32_t derecha, int32_t arriba, int32_t abajo,             \
                                                    int32_t* ancho, int32_t* alto, TPlugInZoneRequest* peticion, \
                                                    TPlugInStringCallback* error, TMonitorProcessPlugIn*) {    \
    return quorv_plugin::Abre_Zona(codec, handle, izquierda, derecha, arriba, abajo, ancho, alto, peticion,    \
                                   error);                                                                     \
  }                                                                                                            \
  QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Cierra_Raster(TPlugInRasterHandle* handle) {                         \
    return quorv_plugin::Cierra_Raster(handle);                                                                \
  }                                                                                                            \
  }
