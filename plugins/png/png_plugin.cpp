// The PNG reader: every PNG colour type through libpng's simplified API, as 24-bit blue-green-red, or
// 32-bit with straight alpha when the file has an alpha channel or a transparency chunk.

#include <png.h>

#include <cstring>
#include <string>

#include "plugins/common/plugin_raster.h"
#include "plugins/quorv_plugin.h"

namespace {

// Whether every chunk up to IEND (or the end of the bytes) fits in what remains: libpng allocates a
// chunk's claimed length before it reads it, so a few bytes could otherwise ask for gigabytes.
bool Trozos_Caben(uint8_t const* datos, size_t n) {
  size_t p = 8;
  while (p + 8 <= n) {
    uint32_t const largo = uint32_t(datos[p]) << 24 | uint32_t(datos[p + 1]) << 16 | uint32_t(datos[p + 2]) << 8 |
                           uint32_t(datos[p + 3]);
    if (largo > n - p - 8) return false;
    if (std::memcmp(datos + p + 4, "IEND", 4) == 0) return true;
    p += 8 + size_t(largo) + 4;
  }
  return true;
}

// Reads the header into `imagen`; false with libpng's reason (the image already freed).
bool Empieza(png_image& imagen, uint8_t const* datos, size_t n, std::string& error) {
  if (!Trozos_Caben(datos, n)) {
    error = "PNG error: a chunk is longer than the file";
    return false;
  }
  std::memset(&imagen, 0, sizeof imagen);
  imagen.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&imagen, datos, n) != 0) return true;
  error = std::string("PNG error: ") + imagen.message;
  png_image_free(&imagen);
  return false;
}

bool Cabecera(uint8_t const* datos, size_t n, int32_t& ancho, int32_t& alto, int32_t& bits, std::string& error) {
  png_image imagen;
  if (!Empieza(imagen, datos, n, error)) return false;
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
  if (!Empieza(imagen, datos, n, error)) return false;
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

QUORV_IMAGE_PLUGIN_ENTRIES(kCodec, "1|PNG image|png", "PNG reader on libpng " PNG_LIBPNG_VER_STRING)
