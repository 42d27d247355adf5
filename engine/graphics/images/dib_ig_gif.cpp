// GIF files: the first image of a GIF87a or GIF89a file, its variable-length LZW data decoded into a
// palette bitmap. The file is read through the C library's stream in 16 KB blocks.

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/images/dib_ig_format.h"
#include "platform/file_system.h"

namespace {

constexpr int kBloque = 16384;
constexpr int kMaxCodigos = 4096;
constexpr int kMaxBitsCodigo = 12;
// One data byte carries at most 8 bits and every code at least 3, each code at most 4096 pixels.
constexpr int64_t kPixelsPorByte = kMaxCodigos * 8 / 3;

// The file through a read-ahead block; -1 at its end.
class Entrada {
 public:
  explicit Entrada(FILE* f) : f_(f) {
    if (std::fseek(f, 0, SEEK_END) == 0) tam_ = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
  }
  int Byte() {
    if (pos_ == len_) {
      len_ = static_cast<int>(std::fread(bloque_, 1, kBloque, f_));
      pos_ = 0;
      if (len_ <= 0) {
        len_ = 0;
        return -1;
      }
    }
    ++leidos_;
    return bloque_[pos_++];
  }
  bool Lee(uint8_t* destino, int n) {
    for (int i = 0; i < n; ++i) {
      int b = Byte();
      if (b < 0) return false;
      destino[i] = static_cast<uint8_t>(b);
    }
    return true;
  }
  int64_t Restan() const { return tam_ < 0 ? 0 : tam_ - leidos_; }

 private:
  FILE* f_;
  uint8_t bloque_[kBloque];
  int pos_ = 0;
  int len_ = 0;
  long tam_ = -1;
  int64_t leidos_ = 0;
};

// Where each decoded line of the image goes: rows in order, or the four interlace passes (rows
// 0, 8, 16...; 4, 12...; 2, 6...; 1, 3...). Lines beyond the last row are dropped in every pass.
class Filas {
 public:
  Filas(TDibIG& dib, bool entrelazado) : dib_(dib), alto_(dib.AHeight()), entrelazado_(entrelazado) {
    int bpp = dib.Bits_Per_Pixel();
    mascara_ = bpp == 1 ? 1 : (bpp == 4 ? 0x0F : 0xFF);
  }
  void Escribe(uint8_t const* indices, int n) {
    if (fila_ < alto_) {
      uint8_t* p = dib_.GetBits() + static_cast<int64_t>(fila_) * dib_.LineSizeBytes();
      int bpp = dib_.Bits_Per_Pixel();
      if (bpp == 8) {
        std::memcpy(p, indices, static_cast<size_t>(n));
      } else {
        std::memset(p, 0, static_cast<size_t>(TDibIG::ScanBytes(dib_.Width(), bpp)));
        for (int x = 0; x < n; ++x) {
          unsigned v = indices[x] & mascara_;
          if (bpp == 1) p[x >> 3] |= static_cast<uint8_t>(v << (7 - (x & 7)));
          else p[x >> 1] |= static_cast<uint8_t>(x & 1 ? v : v << 4);
        }
      }
    }
    Avanza();
  }

 private:
  void Avanza() {
    if (!entrelazado_) {
      ++fila_;
      return;
    }
    static constexpr int kInicio[4] = {0, 4, 2, 1};
    static constexpr int kPaso[4] = {8, 8, 4, 2};
    fila_ += kPaso[pasada_];
    while (fila_ >= alto_ && pasada_ < 3) {
      ++pasada_;
      fila_ = kInicio[pasada_];
    }
  }

  TDibIG& dib_;
  int alto_;
  bool entrelazado_;
  unsigned mascara_;
  int fila_ = 0;
  int pasada_ = 0;
};

// The image's LZW data: codes least significant bit first across the data sub-blocks. True once
// every pixel was decoded (the end code, the terminator and the trailer may then be missing).
class Lzw {
 public:
  Lzw(Entrada& e, int minimo) : e_(e), minimo_(minimo) {}

  bool Decodifica(int ancho, int64_t pixels, Filas& filas) {
    int clear = 1 << minimo_;
    int fin = clear + 1;
    int primero_libre = clear + 2;
    int slot = primero_libre;
    int bits = minimo_ + 1;
    int tope = 1 << bits;
    int viejo = -1;
    int primer_caracter = 0;
    std::vector<uint8_t> linea(static_cast<size_t>(ancho));
    int en_linea = 0;
    int64_t hechos = 0;
    auto emite = [&](uint8_t v) {
      linea[static_cast<size_t>(en_linea++)] = v;
      ++hechos;
      if (en_linea == ancho) {
        filas.Escribe(linea.data(), ancho);
        en_linea = 0;
      }
    };
    while (hechos < pixels) {
      int c = Codigo(bits);
      if (c < 0) return false;
      if (c == clear) {
        bits = minimo_ + 1;
        tope = 1 << bits;
        slot = primero_libre;
        viejo = -1;
        continue;
      }
      if (c == fin) return false;
      int codigo = c;
      int pila_n = 0;
      if (viejo < 0) {
        // After a clear only a single pixel can follow.
        if (c >= clear) return false;
        primer_caracter = c;
        viejo = c;
        emite(static_cast<uint8_t>(c));
        continue;
      }
      if (codigo > slot) return false;
      if (codigo == slot) {
        pila_[pila_n++] = static_cast<uint8_t>(primer_caracter);
        codigo = viejo;
      }
      while (codigo >= primero_libre) {
        if (pila_n >= kMaxCodigos) return false;
        pila_[pila_n++] = sufijo_[codigo];
        codigo = prefijo_[codigo];
      }
      if (pila_n >= kMaxCodigos) return false;
      pila_[pila_n++] = static_cast<uint8_t>(codigo);
      primer_caracter = codigo;
      if (slot < kMaxCodigos) {
        sufijo_[slot] = static_cast<uint8_t>(codigo);
        prefijo_[slot] = static_cast<uint16_t>(viejo);
        ++slot;
      }
      if (slot >= tope && bits < kMaxBitsCodigo) {
        tope <<= 1;
        ++bits;
      }
      viejo = c;
      while (pila_n > 0 && hechos < pixels) emite(pila_[--pila_n]);
    }
    if (en_linea > 0) filas.Escribe(linea.data(), en_linea);
    return true;
  }

 private:
  // The next code of `bits` bits; -1 when the data ended first.
  int Codigo(int bits) {
    while (n_bits_ < bits) {
      if (en_bloque_ == 0) {
        if (terminado_) return -1;
        int n = e_.Byte();
        if (n <= 0) {
          terminado_ = true;
          return -1;
        }
        en_bloque_ = n;
      }
      int b = e_.Byte();
      if (b < 0) {
        terminado_ = true;
        return -1;
      }
      --en_bloque_;
      acumulado_ |= static_cast<uint32_t>(b) << n_bits_;
      n_bits_ += 8;
    }
    int c = static_cast<int>(acumulado_ & ((1u << bits) - 1));
    acumulado_ >>= bits;
    n_bits_ -= bits;
    return c;
  }

  Entrada& e_;
  int minimo_;
  uint32_t acumulado_ = 0;
  int n_bits_ = 0;
  int en_bloque_ = 0;
  bool terminado_ = false;
  uint16_t prefijo_[kMaxCodigos] = {};
  uint8_t sufijo_[kMaxCodigos] = {};
  uint8_t pila_[kMaxCodigos] = {};
};

bool Salta_Subbloques(Entrada& e) {
  for (;;) {
    int n = e.Byte();
    if (n < 0) return false;
    if (n == 0) return true;
    for (int i = 0; i < n; ++i) {
      if (e.Byte() < 0) return false;
    }
  }
}

bool Lee_Tabla(Entrada& e, int n, uint32_t* tabla) {
  for (int i = 0; i < n; ++i) {
    uint8_t rgb[3];
    if (!e.Lee(rgb, 3)) return false;
    tabla[i] = static_cast<uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
  }
  return true;
}

bool Lee_Gif(Entrada& e, TDibIG& dib) {
  uint8_t cabecera[13];
  if (!e.Lee(cabecera, 13) || std::memcmp(cabecera, "GIF8", 4) != 0) return false;
  uint32_t global[256];
  int n_global = 0;
  if (cabecera[10] & 0x80) {
    n_global = 2 << (cabecera[10] & 7);
    if (!Lee_Tabla(e, n_global, global)) return false;
  }
  int transparente = -1;
  for (;;) {
    int introductor = e.Byte();
    if (introductor == 0x21) {
      int etiqueta = e.Byte();
      if (etiqueta < 0) return false;
      if (etiqueta == 0xF9) {
        int tam = e.Byte();
        uint8_t gce[4];
        if (tam < 0 || !e.Lee(gce, 4)) return false;
        if (tam == 4 && (gce[0] & 1)) transparente = gce[3];
      }
      if (!Salta_Subbloques(e)) return false;
      continue;
    }
    // A file without an image has nothing to show.
    if (introductor != 0x2C) return false;
    uint8_t d[9];
    if (!e.Lee(d, 9)) return false;
    int ancho = d[4] | d[5] << 8;
    int alto = d[6] | d[7] << 8;
    uint32_t local[256];
    uint32_t const* tabla = n_global > 0 ? global : nullptr;
    int n = n_global;
    if (d[8] & 0x80) {
      n = 2 << (d[8] & 7);
      if (!Lee_Tabla(e, n, local)) return false;
      tabla = local;
    }
    uint32_t paleta[256];
    for (int i = 0; i < n; ++i) paleta[i] = tabla[i];
    int colores = n;
    if (transparente >= 0 && tabla != nullptr) {
      // Room for any transparent index: white beyond the table, and white at 255 for a full table
      // without it.
      for (int i = n; i < 256; ++i) paleta[i] = 0xFFFFFF;
      bool blanco = false;
      for (int i = 0; i < n; ++i) blanco = blanco || paleta[i] == 0xFFFFFF;
      if (n == 256 && !blanco) paleta[255] = 0xFFFFFF;
      colores = 256;
    }
    // The depth holds every index of the palette.
    int bpp = colores <= 2 ? 1 : (colores <= 16 ? 4 : 8);
    int minimo = e.Byte();
    if (ancho < 1 || alto < 1 || minimo < 2 || minimo > 9) return false;
    int64_t pixels = static_cast<int64_t>(ancho) * alto;
    if (pixels > e.Restan() * kPixelsPorByte) return false;
    TDibIG nuevo;
    if (!nuevo.Crea(ancho, -alto, bpp, tabla != nullptr ? colores : 0, tabla != nullptr ? paleta : nullptr)) return false;
    Filas filas(nuevo, (d[8] & 0x40) != 0);
    auto lzw = std::make_unique<Lzw>(e, minimo);
    if (!lzw->Decodifica(ancho, pixels, filas)) return false;
    dib.Deletea();
    dib.Swap(nuevo);
    return true;
  }
}

}  // namespace

bool TDibIGformat::Lee_GIF(char const* nom_fitx, DString& error) {
  FILE* f = plat::OpenFile(nom_fitx, "rb");
  if (f == nullptr) {
    error += "Error opening gif:";
    error += nom_fitx;
    return false;
  }
  bool ok = false;
  try {
    auto entrada = std::make_unique<Entrada>(f);
    ok = Lee_Gif(*entrada, *this);
  } catch (...) {
    std::fclose(f);
    error += "Error 3 opening gif ";
    error += nom_fitx;
    return false;
  }
  std::fclose(f);
  if (!ok) {
    error += "Error 2 opening gif ";
    error += nom_fitx;
  }
  return ok;
}
