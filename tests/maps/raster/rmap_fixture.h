#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/base/thread_zkv.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tools/writer/rmap_writer.h"

namespace rmap_test {

inline std::string Ruta(std::string const& nombre) { return quorv_test::TempDir() + "/" + nombre; }

// Writes the file and answers its Linux path.
inline std::string Escribe(TRmapFichero const& f, std::string const& nombre) {
  std::string error;
  std::string ruta = Ruta(nombre);
  if (!Write_Rmap_File(f, ruta, error)) ADD_FAILURE() << error;
  return ruta;
}

// The writer's command line tool; its errors go to make_rmap.err in the test folder.
inline int Make_Rmap(std::string const& argumentos) {
  return quorv_test::RunCommand(std::string(QUORV_BIN_DIR) + "/make_rmap " + argumentos + " 2>" + Ruta("make_rmap.err"));
}

inline bool Abre(TVisorQuorvGPSFormat& v, std::string const& ruta, DString& error) {
  return v.Open(quorv_test::Nombre(ruta), error, 1, nullptr);
}

// A random picture of any depth; palette depths get a palette of every entry.
inline TRmapImagen Imagen(int32_t w, int32_t h, int32_t bpp, uint32_t semilla, bool elevacion = false) {
  std::mt19937 azar(semilla);
  std::vector<uint32_t> paleta;
  if (bpp <= 8)
    for (int i = 0; i < (1 << bpp); ++i) paleta.push_back(azar() & 0xFFFFFF);
  TRmapImagen im = TRmapImagen::Vacia(w, h, bpp, elevacion, paleta);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = azar();
      if (bpp <= 8) v &= (1u << bpp) - 1;
      if (elevacion) v = static_cast<uint16_t>(800 + 7 * x - 3 * y + static_cast<int32_t>(azar() % 40));
      im.Set(x, y, v);
    }
  return im;
}

// One cell through the layer and cell operations, the way a cell loader reads it.
inline bool Lee_Celda(TVisorQuorvGPSFormat& v, int32_t capa, int32_t c, int32_t r, TDibIG& salida) {
  TCapaRaster* layer = v.Capa(capa);
  if (!layer->Load_Layer_Header()) return false;
  TCeldaRaster celda(&v, layer, c, r);
  TCriticalSectionLock lock(v.file_lock, true);
  DString error;
  if (!layer->Seek_Cell(c, r) || !celda.Read_Cell(v.file, error)) return false;
  salida.Swap(celda.imagen);
  return true;
}

// The rows of a decoded cell against the writer's, byte for byte (memory order both).
inline ::testing::AssertionResult Mismas_Filas(TDibIG const& dib, TRmapImagen const& esperada) {
  if (dib.Width() != esperada.width || dib.AHeight() != esperada.height || dib.Bits_Per_Pixel() != esperada.bpp)
    return ::testing::AssertionFailure() << "size " << dib.Width() << "x" << dib.AHeight() << "x" << dib.Bits_Per_Pixel()
                                         << " for " << esperada.width << "x" << esperada.height << "x" << esperada.bpp;
  int64_t n = TRmapImagen::RowBytes(esperada.width, esperada.bpp);
  for (int32_t y = 0; y < esperada.height; ++y) {
    uint8_t const* a = dib.GetBits() + static_cast<int64_t>(dib.LineSizeBytes()) * y;
    // Bits past the width in a padded byte are not pixels.
    TRmapImagen fila = TRmapImagen::Vacia(esperada.width, 1, esperada.bpp, false, {});
    std::memcpy(fila.Fila(0), a, static_cast<size_t>(n));
    for (int32_t x = 0; x < esperada.width; ++x) {
      if (esperada.bpp < 8) {
        if (fila.Get(x, 0) != esperada.Get(x, y))
          return ::testing::AssertionFailure() << "pixel " << x << "," << y;
      } else if (std::memcmp(a + static_cast<int64_t>(x) * (esperada.bpp / 8), esperada.Fila(y) + static_cast<int64_t>(x) * (esperada.bpp / 8),
                             static_cast<size_t>(esperada.bpp / 8)) != 0) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace rmap_test
