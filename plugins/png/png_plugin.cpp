// The PNG reader: every PNG colour type, as 24-bit blue-green-red, or 32-bit with straight alpha when
// the file has an alpha channel or a transparency chunk. The header comes from libpng's simplified
// reader; the rows from its row-by-row one, so that a large picture is decoded a strip at a time.

#include <png.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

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
bool Empieza_Simple(png_image& imagen, uint8_t const* datos, size_t n, std::string& error) {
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
  if (!Empieza_Simple(imagen, datos, n, error)) return false;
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

// libpng's row-by-row reader over the bytes, with the transforms that give what the simplified reader
// gives: palettes, grey and low depths expanded, a transparency chunk as alpha, 16-bit samples scaled
// to 8, blue first. Each call sets its own return point for libpng's errors; nothing with a destructor
// lives between it and the library calls. An interlaced file is decoded whole at the first row (its
// passes cross the image), at the cost of the whole image in memory.
class LectorPng : public quorv_plugin::Lector {
 public:
  ~LectorPng() override {
    if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, nullptr);
  }

  bool Empieza(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t bits, std::string& error) {
    if (!Trozos_Caben(datos, n)) {
      error = "PNG error: a chunk is longer than the file";
      return false;
    }
    datos_ = datos;
    n_ = n;
    fila_ = size_t(ancho) * size_t(bits / 8);
    alto_ = alto;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Error, Aviso);
    if (png_ == nullptr) {
      error = "PNG error: out of memory";
      return false;
    }
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      error = "PNG error: out of memory";
      return false;
    }
    if (setjmp(png_jmpbuf(png_)) != 0) return Falla(error);
    png_set_read_fn(png_, this, Lee_Bytes);
    png_set_user_limits(png_, 0x7fffffff, 0x7fffffff);
    png_read_info(png_, info_);
    if (int32_t(png_get_image_width(png_, info_)) != ancho || int32_t(png_get_image_height(png_, info_)) != alto) {
      error = "PNG error: the image changed";
      return false;
    }
    int const tipo = png_get_color_type(png_, info_);
    png_set_expand(png_);
    png_set_scale_16(png_);
    if (tipo == PNG_COLOR_TYPE_GRAY || tipo == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png_);
    png_set_bgr(png_);
    bool const con_alfa = (tipo & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
    if (con_alfa != (bits == 32)) {
      error = "PNG error: the image changed";
      return false;
    }
    if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) return Entera(error);
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != fila_) {
      error = "PNG error: unexpected row size";
      return false;
    }
    return true;
  }

  bool Fila(uint8_t* destino, std::string& error) override {
    if (siguiente_ >= alto_) {
      error = "PNG error: past the last row";
      return false;
    }
    if (!entera_.empty()) {
      std::memcpy(destino, entera_.data() + size_t(siguiente_++) * fila_, fila_);
      return true;
    }
    if (setjmp(png_jmpbuf(png_)) != 0) return Falla(error);
    png_read_row(png_, destino, nullptr);
    ++siguiente_;
    return true;
  }

 private:
  static void Error(png_structp png, png_const_charp texto) {
    auto* l = static_cast<LectorPng*>(png_get_error_ptr(png));
    std::snprintf(l->mensaje_, sizeof l->mensaje_, "%s", texto);
    png_longjmp(png, 1);
  }
  static void Aviso(png_structp, png_const_charp) {}
  static void Lee_Bytes(png_structp png, png_bytep destino, size_t n) {
    auto* l = static_cast<LectorPng*>(png_get_io_ptr(png));
    if (n > l->n_ - l->pos_) png_error(png, "Read Error: file truncated");
    std::memcpy(destino, l->datos_ + l->pos_, n);
    l->pos_ += n;
  }
  bool Falla(std::string& error) {
    error = std::string("PNG error: ") + mensaje_;
    return false;
  }
  // An interlaced file through the simplified reader, whole.
  bool Entera(std::string& error) {
    try {
      entera_.resize(fila_ * size_t(alto_));
    } catch (std::exception const&) {
      error = "Not enough memory for the interlaced image (" + quorv_plugin::Bytes_Texto(fila_ * size_t(alto_)) + " bytes)";
      return false;
    }
    png_image imagen;
    if (!Empieza_Simple(imagen, datos_, n_, error)) return false;
    imagen.format = fila_ == size_t(imagen.width) * 4 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    if (png_image_finish_read(&imagen, nullptr, entera_.data(), 0, nullptr) == 0) {
      error = std::string("PNG error: ") + imagen.message;
      png_image_free(&imagen);
      return false;
    }
    return true;
  }

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  uint8_t const* datos_ = nullptr;
  size_t n_ = 0;
  size_t pos_ = 0;
  size_t fila_ = 0;
  int32_t alto_ = 0;
  int32_t siguiente_ = 0;
  std::vector<uint8_t> entera_;
  char mensaje_[256] = {};
};

quorv_plugin::Lector* Abre(uint8_t const* datos, size_t n, int32_t ancho, int32_t alto, int32_t bits,
                           std::string& error) {
  auto* l = new LectorPng();
  if (!l->Empieza(datos, n, ancho, alto, bits, error)) {
    delete l;
    return nullptr;
  }
  return l;
}

constexpr quorv_plugin::Codec kCodec = {Cabecera, Abre, nullptr};

}  // namespace

QUORV_IMAGE_PLUGIN_ENTRIES(kCodec, "1|PNG image|png", "PNG reader on libpng " PNG_LIBPNG_VER_STRING)
