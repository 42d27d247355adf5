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

extern "C" {

QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Version(void) { return QUORV_PLUGIN_INTERFACE_VERSION; }
QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_VersionStr(void) { return "JPEG reader on libjpeg-turbo"; }
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Init(int32_t* /*valor*/) { return 1; }
QUORV_PLUGIN_EXPORT int32_t QuorvPlugIn_Close(void) {
  quorv_plugin::Cierra_Todo();
  return 1;
}
QUORV_PLUGIN_EXPORT char const* QuorvPlugIn_GetTipoArchivos(void) { return "1|JPEG image|jpg"; }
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
