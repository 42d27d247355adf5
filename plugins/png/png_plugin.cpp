// The PNG reader: every PNG colour type through libpng's simplified API, as 24-bit blue-green-red, or
// 32-bit with straight alpha when the file has an alpha channel or a transparency chunk.

#include <png.h>

#include <cstring>
#include <string>

#include "plugins/common/plugin_raster.h"
#include "plugins/quorv_plugin.h"

namespace {

bool Cabecera(uint8_t const* datos, size_t n, int32_t& ancho, int32_t& alto, int32_t& bits, std::string& error) {
  png_image imagen;
  std::memset(&imagen, 0, sizeof imagen);
  imagen.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&imagen, datos, n) == 0) {
    error = std::string("PNG error: ") + imagen.message;
    png_image_free(&imagen);
    return false;
  }
  if (imagen.width > 0x7fffffffu || imagen.height > 0x7fffffffu) {
    png_image_free(&imagen);
    error = "PNG error: image too large";
    return false;
  }
  ancho = static_cast<int32_t>(imagen.width);
  alto = static_cast<int32_t>(imagen.height);
  bits = (imagen.format & PNG_FORMAT_FLAG_ALPHA) != 0 ? 32 : 24;
  png_image_free(&imagen);
  return true;
}

bool Decodifica(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t bits, uint8_t* pixeles,
                std::string& error) {
  png_image imagen;
  std::memset(&imagen, 0, sizeof imagen);
  imagen.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&imagen, datos, n) == 0) {
    error = std::string("PNG error: ") + imagen.message;
    png_image_free(&imagen);
    return false;
  }
  if (int32_t(imagen.width) != ancho || int32_t(imagen.height) != alto) {
    png_image_free(&imagen);
    error = "PNG error: the image changed";
    return false;
  }
  imagen.format = bits == 32 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  if (png_image_finish_read(&imagen, nullptr, pixeles, 0, nullptr) == 0) {
    error = std::string("PNG error: ") + imagen.message;
    png_image_free(&imagen);
    return false;
  }
  return true;
}

constexpr quorv_plugin::Codec kCodec = {Cabecera, Decodifica};

}  // namespace

extern "C" {

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Version(void) { return QUORV_PLUGIN_INTERFACE_VERSION; }
QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_VersionStr(void) { return "PNG reader on libpng " PNG_LIBPNG_VER_STRING; }
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Init(int32_t* /*valor*/) { return 1; }
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Close(void) {
  quorv_plugin::Cierra_Todo();
  return 1;
}
QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_GetTipoArchivos(void) { return "1|PNG image|png"; }
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Abre_Raster(char const* nombre, TPlugInRasterHandle* handle,
                                                    TPlugInStringCallback* error) {
  return quorv_plugin::Abre_Raster(kCodec, nombre, handle, error);
}
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Abre_Zona(TPlugInRasterHandle* handle, int32_t izquierda, int32_t derecha,
                                                  int32_t arriba, int32_t abajo, int32_t* ancho, int32_t* alto,
                                                  TPlugInZoneRequest* peticion, TPlugInStringCallback* error,
                                                  TMonitorProcessPlugIn* /*monitor*/) {
  return quorv_plugin::Abre_Zona(kCodec, handle, izquierda, derecha, arriba, abajo, ancho, alto, peticion, error);
}
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Cierra_Raster(TPlugInRasterHandle* handle) {
  return quorv_plugin::Cierra_Raster(handle);
}

}  // extern "C"
