// The JPEG reader: baseline, progressive and grey JPEGs through libjpeg-turbo, as 24-bit
// blue-green-red with the library's default decoding (the same pixels as djpeg).

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "plugins/common/plugin_raster.h"
#include "plugins/quorv_plugin.h"

namespace {

struct Errores {
  jpeg_error_mgr mgr;
  jmp_buf salto;
  char texto[JMSG_LENGTH_MAX];
};

void Sale(j_common_ptr info) {
  auto* e = reinterpret_cast<Errores*>(info->err);
  (*info->err->format_message)(info, e->texto);
  std::longjmp(e->salto, 1);
}

void Sin_Avisos(j_common_ptr, int) {}

// One decompression from header to end; the pixels only when `pixeles` is given. Nothing with a
// destructor lives between the setjmp and the library calls that may jump back to it.
bool Lee(uint8_t const* datos, size_t n, int32_t& ancho, int32_t& alto, uint8_t* pixeles, char* texto) {
  jpeg_decompress_struct info;
  Errores e;
  info.err = jpeg_std_error(&e.mgr);
  e.mgr.error_exit = Sale;
  e.mgr.emit_message = Sin_Avisos;
  e.texto[0] = 0;
  if (setjmp(e.salto) != 0) {
    std::snprintf(texto, JMSG_LENGTH_MAX + 16, "JPEG error: %s", e.texto);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, datos, static_cast<unsigned long>(n));
  jpeg_read_header(&info, TRUE);
  if (pixeles == nullptr) {
    ancho = static_cast<int32_t>(info.image_width);
    alto = static_cast<int32_t>(info.image_height);
    jpeg_destroy_decompress(&info);
    return true;
  }
  if (int32_t(info.image_width) != ancho || int32_t(info.image_height) != alto) {
    std::snprintf(texto, JMSG_LENGTH_MAX + 16, "JPEG error: the image changed");
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  size_t const fila = size_t(ancho) * 3;
  while (info.output_scanline < info.output_height) {
    JSAMPROW filas[1] = {pixeles + size_t(info.output_scanline) * fila};
    jpeg_read_scanlines(&info, filas, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool Cabecera(uint8_t const* datos, size_t n, int32_t& ancho, int32_t& alto, int32_t& bits, std::string& error) {
  char texto[JMSG_LENGTH_MAX + 16] = {};
  if (!Lee(datos, n, ancho, alto, nullptr, texto)) {
    error = texto;
    return false;
  }
  bits = 24;
  return true;
}

bool Decodifica(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t /*bits*/, uint8_t* pixeles,
                std::string& error) {
  char texto[JMSG_LENGTH_MAX + 16] = {};
  if (!Lee(datos, n, ancho, alto, pixeles, texto)) {
    error = texto;
    return false;
  }
  return true;
}

constexpr quorv_plugin::Codec kCodec = {Cabecera, Decodifica};

}  // namespace

QUORV_IMAGE_PLUGIN_ENTRIES(kCodec, "1|JPEG image|jpg", "JPEG reader on libjpeg-turbo")
