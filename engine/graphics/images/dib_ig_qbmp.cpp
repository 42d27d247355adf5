// Packed bitmap files (".qbmp"): a 5-6-5 image, an optional alpha plane and an optional comment, the
// two pixel blocks packed with zlib. Little-endian throughout.

#include <cstring>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/zip_member_file.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

constexpr char kFirma[] = "QuorvGPS Bitmap file";
constexpr int kLargoFirma = 20;
constexpr int16_t kEtiquetaFormato = 656;
constexpr int16_t kMetodoZlib = 1;
// zlib's deflate cannot expand data by more than about 1032 to 1; a larger unpacked size is a lie.
constexpr int64_t kRazonMaxima = 1032;
constexpr int64_t kHolguraZlib = 64;

template <class T>
bool Lee(TFicheroZKV& f, T& v) {
  return f.LeeBytes(&v, sizeof(T));
}

template <class T>
void Pon(std::vector<uint8_t>& b, T v) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  b.insert(b.end(), bytes, bytes + sizeof(T));
}

// Reads a packed block of `empaquetado` bytes and inflates it into exactly `tam` bytes at `destino`.
bool Lee_Bloque(TFicheroZKV& f, int64_t& resto, int32_t tam, int32_t empaquetado, uint8_t* destino) {
  if (empaquetado < 1 || empaquetado > resto || tam > empaquetado * kRazonMaxima + kHolguraZlib) return false;
  std::vector<uint8_t> bloque(static_cast<size_t>(empaquetado));
  if (!f.LeeBytes(bloque.data(), empaquetado)) return false;
  resto -= empaquetado;
  uint32_t n = static_cast<uint32_t>(tam);
  return Desenzipa_MEM_MEM(bloque.data(), static_cast<uint32_t>(empaquetado), destino, n) && n == static_cast<uint32_t>(tam);
}

bool Empaqueta(std::vector<uint8_t>& salida, uint8_t const* datos, int32_t tam) {
  uint32_t n = Zlib_Compress_Bound(static_cast<uint32_t>(tam));
  std::vector<uint8_t> bloque(n);
  if (Zlib_Compress(bloque.data(), &n, datos, static_cast<uint32_t>(tam)) != 0) return false;
  Pon<int32_t>(salida, tam);
  Pon<int32_t>(salida, static_cast<int32_t>(n));
  salida.insert(salida.end(), bloque.begin(), bloque.begin() + n);
  return true;
}

}  // namespace

bool TDibIG::Lee_QBMP(TFicheroZKV& f, DString& /*error*/, DString* comentario) {
  int64_t resto = f.FileSize64() - f.PosActual64();
  char firma[kLargoFirma];
  int16_t version = 0;
  if (!f.LeeBytes(firma, kLargoFirma) || std::memcmp(firma, kFirma, kLargoFirma) != 0 || !Lee(f, version) ||
      version >= 3) {
    return false;
  }
  int32_t width = 0, height = 0, bpp = 0, bits_alpha = 0, largo_comentario = 0, tam = 0, empaquetado = 0;
  int16_t etiqueta = 0, metodo = 0;
  if (!Lee(f, width) || !Lee(f, height) || !Lee(f, bpp) || !Lee(f, bits_alpha) || !Lee(f, etiqueta) ||
      !Lee(f, metodo)) {
    return false;
  }
  if (version >= 2 && !Lee(f, largo_comentario)) return false;
  if (!Lee(f, tam) || !Lee(f, empaquetado)) return false;
  resto -= kLargoFirma + 2 + 4 * 4 + 2 * 2 + (version >= 2 ? 4 : 0) + 8;
  // The unpacked size is the image's exact pixel block, checked before any allocation.
  if (!Tamano_Valido(width, height, 16) || largo_comentario < 0) return false;
  int64_t alto = height < 0 ? -static_cast<int64_t>(height) : height;
  if (tam != ScanBytes64(width, 16) * alto) return false;
  if (empaquetado < 1 || empaquetado > resto || tam > empaquetado * kRazonMaxima + kHolguraZlib) return false;
  TDibIG nuevo;
  if (!nuevo.Crea(width, height, 16)) return false;
  if (!Lee_Bloque(f, resto, tam, empaquetado, nuevo.GetBits())) return false;
  if (bits_alpha != 0) {
    int32_t tam_alpha = 0, empaquetado_alpha = 0;
    if (!Lee(f, tam_alpha) || !Lee(f, empaquetado_alpha)) return false;
    resto -= 8;
    if (tam_alpha != tam / 2 || !nuevo.CreaAlphaBuffer()) return false;
    if (!Lee_Bloque(f, resto, tam_alpha, empaquetado_alpha, nuevo.alpha_)) return false;
    bool todo_cero = true;
    for (int32_t i = 0; i < tam_alpha && todo_cero; ++i) todo_cero = nuevo.alpha_[i] == 0;
    if (todo_cero) nuevo.Delete_AlphaBuffer();
  }
  DString texto;
  if (largo_comentario > 0 && comentario != nullptr) {
    if (largo_comentario > resto) return false;
    std::vector<char> bytes(static_cast<size_t>(largo_comentario) + 1, 0);
    if (!f.LeeBytes(bytes.data(), largo_comentario)) return false;
    texto = bytes.data();
  }
  Deletea();
  Swap(nuevo);
  if (largo_comentario > 0 && comentario != nullptr) *comentario = texto;
  return true;
}

bool TDibIG::Guarda_QBMP(TFicheroZKV& f, DString& /*error*/, DString const* comentario) const {
  if (GetBits() == nullptr) return false;
  // Written from a 5-6-5 copy: the caller's image keeps its depth, pixels and alpha plane.
  TDibIG copia;
  if (!copia.Asigna(*this)) return false;
  if (copia.PBpp() == 32) copia.ConvertDIB_16xAlpha();
  else copia.ConvertDIB_Bits(16, 565);
  if (copia.PBpp() != 16 || copia.GetPixelFormat() != 565) return false;
  std::vector<uint8_t> b(kFirma, kFirma + kLargoFirma);
  Pon<int16_t>(b, comentario != nullptr ? 2 : 1);
  Pon<int32_t>(b, copia.PW());
  Pon<int32_t>(b, copia.PH());
  Pon<int32_t>(b, 16);
  Pon<int32_t>(b, copia.alpha_ != nullptr ? 8 : 0);
  Pon<int16_t>(b, kEtiquetaFormato);
  Pon<int16_t>(b, kMetodoZlib);
  if (comentario != nullptr) Pon<int32_t>(b, comentario->strlen() + 1);
  bool ok = Empaqueta(b, copia.GetBits(), copia.BitsSize());
  if (ok && copia.alpha_ != nullptr) ok = Empaqueta(b, copia.alpha_, copia.BitsSize() / 2);
  if (ok && comentario != nullptr) b.insert(b.end(), comentario->c_str(), comentario->c_str() + comentario->strlen() + 1);
  // Without its packed blocks the file holds the header alone, as a failed packing leaves it.
  if (!ok) {
    f.GuardaBytes(b.data(), kLargoFirma + 2 + 4 * 4 + 2 * 2 + (comentario != nullptr ? 4 : 0));
    return false;
  }
  return f.GuardaBytes(b.data(), static_cast<int>(b.size()));
}
