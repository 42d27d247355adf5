// BMP files: the 14-byte file header, a 40-byte information header (or one of its longer forms: 52
// and 56 bytes with the colour masks inside, the V4 header of 108 bytes and the V5 of 124, whose
// colour-space fields are read past), or a 12-byte OS/2 1.x core header; the masks, the colour table
// and the pixel rows exactly as the bitmap holds them in memory.

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

constexpr uint16_t kTipoBM = 0x4D42;
constexpr char kErrorLectura[] = "Error reading the BMP file.";
constexpr int kTrozo = 10000;

uint16_t U16(uint8_t const* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(uint8_t const* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void Pon16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Pon32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

bool Falla(DString& error, char const* texto) {
  error += kErrorLectura;
  error += texto;
  return false;
}

// The information header sizes read: the core header, the 40-byte one and its longer forms.
bool Tam_Conocido(uint32_t tam) { return tam == 12 || tam == 40 || tam == 52 || tam == 56 || tam == 108 || tam == 124; }

// The header after its size field: a 40-byte header's other 36 bytes (and a longer form's red, green
// and blue masks, the rest read past), or a core header's 8 bytes (unsigned 16-bit width and height,
// planes, bit count) widened to 40.
bool Lee_Cabecera(TFicheroZKV& f, uint32_t tam, BITMAPINFOHEADER& h, uint8_t* mascaras = nullptr) {
  std::memset(&h, 0, sizeof(h));
  uint8_t b[36];
  if (tam >= 40) {
    if (!f.LeeBytes(b, 36)) return false;
    if (tam > 40) {
      uint8_t resto[124 - 40];
      if (!f.LeeBytes(resto, static_cast<int>(tam - 40))) return false;
      if (mascaras != nullptr) std::memcpy(mascaras, resto, 12);
    }
    h.biSize = 40;
    h.biWidth = static_cast<int32_t>(U32(b));
    h.biHeight = static_cast<int32_t>(U32(b + 4));
    h.biPlanes = U16(b + 8);
    h.biBitCount = U16(b + 10);
    h.biCompression = U32(b + 12);
    h.biSizeImage = U32(b + 16);
    h.biXPelsPerMeter = static_cast<int32_t>(U32(b + 20));
    h.biYPelsPerMeter = static_cast<int32_t>(U32(b + 24));
    h.biClrUsed = U32(b + 28);
    h.biClrImportant = U32(b + 32);
    return true;
  }
  if (!f.LeeBytes(b, 8)) return false;
  h.biSize = 40;
  h.biWidth = U16(b);
  h.biHeight = U16(b + 2);
  h.biPlanes = U16(b + 4);
  h.biBitCount = U16(b + 6);
  return true;
}

}  // namespace

bool TDibIG::Lee_Cabecera_File_BMP(char const* nom_fitx, int& width, int& height, int& bpp) {
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(nom_fitx), FZKV_READ | FZKV_BINARY)) return false;
  uint8_t cabecera[18];
  if (!f.LeeBytes(cabecera, 18) || U16(cabecera) != kTipoBM) return false;
  uint32_t tam = U32(cabecera + 14);
  BITMAPINFOHEADER h;
  if (!Tam_Conocido(tam) || !Lee_Cabecera(f, tam, h)) return false;
  width = h.biWidth;
  height = h.biHeight;
  bpp = h.biBitCount;
  return true;
}

bool TDibIG::ReadFile_BMP(char const* nom_fitx, DString& error, TMonitorProc* monitor) {
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(nom_fitx), FZKV_READ | FZKV_BINARY)) {
    error += "Error: File not found: ";
    error += nom_fitx;
    return false;
  }
  return Read_BMP_FicheroZKV(f, true, error, monitor);
}

bool TDibIG::Read_BMP_FicheroZKV(TFicheroZKV& f, bool con_cabecera_fichero, DString& error, TMonitorProc* monitor) {
  int64_t inicio = f.PosActual64();
  int64_t disponible = f.FileSize64() - inicio;
  int64_t leido = 0;
  int64_t desplazamiento = 0;
  if (con_cabecera_fichero) {
    uint8_t fh[14];
    if (!f.LeeBytes(fh, 14) || U16(fh) != kTipoBM) return Falla(error, " 1");
    uint32_t off = U32(fh + 10);
    desplazamiento = off == 0 ? 0 : static_cast<int64_t>(off) - 14;
    leido = 14;
  }
  uint8_t b4[4];
  if (!f.LeeBytes(b4, 4)) return Falla(error, " 2");
  uint32_t tam = U32(b4);
  if (!Tam_Conocido(tam)) return Falla(error, " 3");
  BITMAPINFOHEADER h;
  uint8_t mascaras_cabecera[12] = {};
  if (!Lee_Cabecera(f, tam, h, mascaras_cabecera)) return Falla(error, " Invalid PM 1.x DIB Header");
  leido += tam;
  if (h.biPlanes != 1) return Falla(error, "Invalid number of planes in DIB");
  int bpp = h.biBitCount;
  bool depth_ok = tam == 12 ? (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24)
                            : (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32);
  if (!depth_ok) return Falla(error, " Unsupported number of bits per pixel");
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return Falla(error, " Unsupported compression");
  if (h.biCompression == BI_BITFIELDS && bpp != 16 && bpp != 32) return Falla(error, " Unsupported compression");
  if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN) return Falla(error, " Invalid image size");
  int64_t alto = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  int64_t imagen = ScanBytes64(h.biWidth, bpp) * alto;
  int tabla = NumColoresDepth(bpp);
  int64_t colores = h.biClrUsed == 0 ? tabla : static_cast<int64_t>(h.biClrUsed);
  int entrada = tam >= 40 ? 4 : 3;
  // Every size is held against what the file still holds before anything is allocated.
  if (colores > 256 || (bpp <= 8 && colores > tabla) || colores * entrada > disponible - leido) {
    return Falla(error, "Could not read DIB color table");
  }
  // The header copy as the bitmap takes it: header, masks when kept, palette.
  alignas(4) uint8_t info[sizeof(BITMAPINFOHEADER) + 12 + 4 * 256] = {};
  BITMAPINFOHEADER cab = h;
  if (h.biCompression == BI_BITFIELDS) {
    uint8_t m[12];
    // A longer header holds the masks itself; after a 40-byte one they follow it.
    if (tam > 40) {
      std::memcpy(m, mascaras_cabecera, 12);
    } else {
      if (!f.LeeBytes(m, 12)) return Falla(error, " Could not read the colour masks");
      leido += 12;
    }
    uint32_t r = U32(m), g = U32(m + 4), bl = U32(m + 8);
    bool m565 = r == 0xF800 && g == 0x07E0 && bl == 0x001F;
    bool m555 = r == 0x7C00 && g == 0x03E0 && bl == 0x001F;
    bool bgr = r == 0x00FF0000 && g == 0x0000FF00 && bl == 0x000000FF;
    if (bpp == 16 ? !(m565 || m555) : !bgr) return Falla(error, " Unsupported colour masks");
    // 5-5-5 and blue-green-red bytes are what plain rows hold at those depths.
    if (m565) std::memcpy(info + sizeof(BITMAPINFOHEADER), m, 12);
    else cab.biCompression = BI_RGB;
  }
  uint8_t* destino = info + sizeof(BITMAPINFOHEADER) + (cab.biCompression == BI_BITFIELDS ? 12 : 0);
  std::vector<uint8_t> crudo(static_cast<size_t>(colores) * entrada);
  if (colores > 0 && !f.LeeBytes(crudo.data(), static_cast<int>(crudo.size()))) {
    return Falla(error, "Could not read DIB color table");
  }
  leido += static_cast<int64_t>(crudo.size());
  // Only palette depths keep a table; other depths' optional tables are read past.
  int en_paleta = bpp <= 8 ? static_cast<int>(colores) : 0;
  for (int i = 0; i < en_paleta; ++i) std::memcpy(destino + 4 * i, &crudo[static_cast<size_t>(i) * entrada], 3);
  cab.biClrUsed = static_cast<uint32_t>(en_paleta);
  cab.biSizeImage = static_cast<uint32_t>(imagen);
  std::memcpy(info, &cab, sizeof(cab));
  int64_t hueco = desplazamiento > 0 ? desplazamiento - (leido - (con_cabecera_fichero ? 14 : 0)) : 0;
  if (desplazamiento > 0 && hueco < 0) return Falla(error, " The pixel offset lies inside the headers");
  if (hueco + imagen > disponible - leido) {
    return Falla(error, imagen > disponible - leido ? "Could not read DIB bits" : " The pixel offset lies past the file");
  }
  TDibIG nuevo;
  if (hueco > INT32_MAX) return Falla(error, " The pixel offset lies past the file");
  if (!nuevo.InfoFromHeader(reinterpret_cast<BITMAPINFOHEADER const*>(info))) return Falla(error, "  Error alocating memory for the bitmap.");
  if (hueco > 0) f.Skip(static_cast<int>(hueco));
  if (!f.LeeBytes(nuevo.GetBits(), static_cast<int>(imagen), monitor, kTrozo)) return Falla(error, "Could not read DIB bits");
  nuevo.SetYDirection(false, h.biHeight);
  Deletea();
  Swap(nuevo);
  return true;
}

bool TDibIG::SaveFile_BMP(char const* nom_fitx, DString& error, TMonitorProc* monitor) const {
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(nom_fitx), FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE, &error)) return false;
  bool ok = Save_BMP_FicheroZKV(f, true, monitor);
  // The first close ends the data, the second puts it in place of the old file.
  ok = f.Cierra(&error) && ok;
  ok = f.Cierra(&error) && ok;
  if (!ok) {
    error += "Error writing the BMP file ";
    error += nom_fitx;
  }
  return ok;
}

bool TDibIG::Save_BMP_FicheroZKV(TFicheroZKV& f, bool con_cabecera_fichero, TMonitorProc* monitor) const {
  if (GetBits() == nullptr) return false;
  if (info_ == nullptr) {
    // A native 16-bit image is written as 24 bits from a copy: the caller's pixels stay as they are.
    if (mem16_ == nullptr) return false;
    TDibIG copia;
    if (!copia.Asigna(*this)) return false;
    copia.ConvertDIB_16_24(565);
    return copia.info_ != nullptr && copia.Save_BMP_FicheroZKV(f, con_cabecera_fichero, monitor);
  }
  BITMAPINFOHEADER const* h = GetInfo();
  uint32_t tam_cabecera = 40 + (h->biCompression == BI_BITFIELDS ? 12 : 0) + 4 * static_cast<uint32_t>(num_colores_);
  uint32_t imagen = static_cast<uint32_t>(BitsSize());
  if (con_cabecera_fichero) {
    uint8_t fh[14];
    Pon16(fh, kTipoBM);
    Pon32(fh + 2, imagen + tam_cabecera + 14);
    Pon32(fh + 6, 0);
    Pon32(fh + 10, 14 + tam_cabecera);
    if (!f.GuardaBytes(fh, 14)) return false;
  }
  if (!f.GuardaBytes(info_, static_cast<int>(tam_cabecera))) return false;
  int fila = ScanBytes(PW(), PBpp());
  if (LineSizeBytes() == fila) return f.GuardaBytes(GetBits(), static_cast<int>(imagen), monitor, kTrozo);
  for (int y = 0; y < PAH(); ++y) {
    if (!f.GuardaBytes(Fila(y), fila)) return false;
  }
  return true;
}
