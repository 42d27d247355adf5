// The JPEG reader: baseline, progressive and grey JPEGs through libjpeg-turbo, as 24-bit
// blue-green-red with the library's default decoding (the same pixels as djpeg), a scan line at a
// time; zones reduced 2, 4 or 8 times are decoded reduced by the library (as djpeg -scale does).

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

// The header of a JPEG. Nothing with a destructor lives between the setjmp and the library calls
// that may jump back to it.
bool Lee(uint8_t const* datos, size_t n, int32_t& ancho, int32_t& alto, char* texto) {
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
  ancho = static_cast<int32_t>(info.image_width);
  alto = static_cast<int32_t>(info.image_height);
  jpeg_destroy_decompress(&info);
  return true;
}

bool Cabecera(uint8_t const* datos, size_t n, int32_t& ancho, int32_t& alto, int32_t& bits, std::string& error) {
  char texto[JMSG_LENGTH_MAX + 16] = {};
  if (!Lee(datos, n, ancho, alto, texto)) {
    error = texto;
    return false;
  }
  bits = 24;
  return true;
}

// A decompression held open between rows. Each call sets its own return point for the library's
// errors, and nothing with a destructor lives between it and the library calls.
class LectorJpeg : public quorv_plugin::Lector {
 public:
  ~LectorJpeg() override {
    if (creado_) jpeg_destroy_decompress(&info_);
  }

  bool Empieza(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t reduccion, std::string& error) {
    info_.err = jpeg_std_error(&e_.mgr);
    e_.mgr.error_exit = Sale;
    e_.mgr.emit_message = Sin_Avisos;
    e_.texto[0] = 0;
    if (setjmp(e_.salto) != 0) return Falla(error);
    jpeg_create_decompress(&info_);
    creado_ = true;
    jpeg_mem_src(&info_, datos, static_cast<unsigned long>(n));
    jpeg_read_header(&info_, TRUE);
    if (int32_t(info_.image_width) != ancho || int32_t(info_.image_height) != alto) {
      error = "JPEG error: the image changed";
      return false;
    }
    info_.out_color_space = JCS_EXT_BGR;
    info_.scale_num = 1;
    info_.scale_denom = static_cast<unsigned>(reduccion);
    jpeg_start_decompress(&info_);
    if (int64_t(info_.output_width) != (int64_t(ancho) + reduccion - 1) / reduccion ||
        int64_t(info_.output_height) != (int64_t(alto) + reduccion - 1) / reduccion) {
      error = "JPEG error: unexpected reduced size";
      return false;
    }
    return true;
  }

  bool Fila(uint8_t* destino, std::string& error) override {
    if (setjmp(e_.salto) != 0) return Falla(error);
    if (info_.output_scanline >= info_.output_height) {
      error = "JPEG error: past the last row";
      return false;
    }
    JSAMPROW filas[1] = {destino};
    jpeg_read_scanlines(&info_, filas, 1);
    return true;
  }

 private:
  bool Falla(std::string& error) {
    error = std::string("JPEG error: ") + e_.texto;
    return false;
  }

  jpeg_decompress_struct info_{};
  Errores e_{};
  bool creado_ = false;
};

quorv_plugin::Lector* Abre_Reducido(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t reduccion,
                                    std::string& error) {
  auto* l = new LectorJpeg();
  if (!l->Empieza(datos, n, ancho, alto, reduccion, error)) {
    delete l;
    return nullptr;
  }
  return l;
}

quorv_plugin::Lector* Abre(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t /*bits*/,
                           std::string& error) {
  return Abre_Reducido(datos, n, ancho, alto, 1, error);
}

constexpr quorv_plugin::Codec kCodec = {Cabecera, Abre, Abre_Reducido};

}  // namespace

QUORV_IMAGE_PLUGIN_ENTRIES(kCodec, "1|JPEG image|jpg", "JPEG reader on libjpeg-turbo")
