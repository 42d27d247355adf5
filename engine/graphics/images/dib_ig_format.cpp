#include "engine/graphics/images/dib_ig_format.h"

#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"

namespace {

constexpr int kCabeceraFichero = 14;
constexpr int kCabeceraCore = 12;
constexpr int kCabeceraInfoMin = 40;
constexpr int kCabeceraInfoMax = 124;

uint32_t U16(unsigned char const* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t U32(unsigned char const* p) { return U16(p) | (U16(p + 2) << 16); }

bool Bits_Validos(uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool TDibIGformat::Lee_Cabecera_File(TStringNomFitx const& nombre, int32_t& ancho, int32_t& alto,
                                     int32_t& bits_pixel) {
  // Other formats are read by the map plug-ins, whose image-size query comes with their loader.
  if (!nombre.es_extension("BMP")) return false;
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_BINARY)) return false;
  unsigned char c[kCabeceraFichero + kCabeceraInfoMin] = {};
  int64_t const tam = fichero.FileSize64();
  if (tam < kCabeceraFichero + kCabeceraCore || !fichero.LeeBytes(c, kCabeceraFichero + 4)) return false;
  if (c[0] != 'B' || c[1] != 'M') return false;
  uint32_t const dib = U32(c + kCabeceraFichero);
  int32_t w = 0;
  int32_t h = 0;
  uint32_t bits = 0;
  if (dib == kCabeceraCore) {
    if (!fichero.LeeBytes(c + kCabeceraFichero + 4, kCabeceraCore - 4)) return false;
    w = static_cast<int32_t>(U16(c + 18));
    h = static_cast<int32_t>(static_cast<int16_t>(U16(c + 20)));
    bits = U16(c + 24);
  } else if (dib >= kCabeceraInfoMin && dib <= kCabeceraInfoMax && tam >= kCabeceraFichero + kCabeceraInfoMin) {
    if (!fichero.LeeBytes(c + kCabeceraFichero + 4, kCabeceraInfoMin - 4)) return false;
    w = static_cast<int32_t>(U32(c + 18));
    h = static_cast<int32_t>(U32(c + 22));
    bits = U16(c + 28);
  } else {
    return false;
  }
  if (w <= 0 || h == 0 || h == INT32_MIN || !Bits_Validos(bits)) return false;
  ancho = w;
  alto = h;
  bits_pixel = static_cast<int32_t>(bits);
  return true;
}
