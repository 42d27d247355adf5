/*
 * Makes the sample maps of Andorra again from the elevation tile, compares them with the stored
 * ones, then checks where the stored ones lie. Lee_Rmap flattens a raster file into an RmapLeido,
 * whose layers the first test compares index by index, with Diferencia measuring how far apart two
 * colours are. The second test goes through TMapa instead and turns the outer corners of the
 * bitmap into degrees. It needs nothing from the first, but the datums must be loaded before a map
 * is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/maps/mapa.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/maps/raster/rmap_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using mapa_test::Texto;

// Everything a reader takes from an own raster file: its header, every layer's geometry, its extra
// text, and the colour of every pixel of every cell.
struct RmapLeido {
  // Empty when the whole file was read; otherwise the fields below may be filled only in part.
  std::string error;
  int32_t width = 0, height = 0, bpp = 0, cell_width = 0, cell_height = 0;
  std::string extra;
  struct Capa {
    int32_t width, height, cells_across, cells_down;
    float level_index;
    std::vector<TColorIG> pixels;  // row by row over the whole layer
  };
  std::vector<Capa> capas;
};

RmapLeido Lee_Rmap(std::string const& ruta) {
  RmapLeido r;
  TVisorQuorvGPSFormat v;
  DString e;
  if (!rmap_test::Abre(v, ruta, e)) {
    r.error = std::string("cannot open ") + ruta + ": " + Texto(e);
    return r;
  }
  r.width = v.width;
  r.height = v.height;
  r.bpp = v.bits_per_pixel;
  r.cell_width = v.cell_width;
  r.cell_height = v.cell_height;
  DString extra;
  // A failed read of the extra text is no error here: it leaves the text empty, which the test
  // refuses for the stored file.
  if (v.Read_Extra_Data(extra, e)) r.extra = extra.c_str();
  for (int32_t i = 0; i < v.Num_Capas(); ++i) {
    TCapaRaster* capa = v.Capa(i);
    if (!capa->Load_Layer_Header()) {
      r.error = "layer header " + std::to_string(i);
      return r;
    }
    // The layer's height may be negative, so its absolute value counts the rows; the signed one is
    // kept for the comparison.
    int32_t const alto = capa->height < 0 ? -capa->height : capa->height;
    RmapLeido::Capa c{capa->width, capa->height, capa->cells_across, capa->cells_down, capa->level_index, {}};
    // A pixel that no cell covers keeps this value, so it compares equal in two files of the same
    // layout.
    c.pixels.assign(static_cast<size_t>(capa->width) * alto, TColorIG(-1));
    for (int32_t fila = 0; fila < capa->cells_down; ++fila)
      for (int32_t col = 0; col < capa->cells_across; ++col) {
        TDibIG celda;
        if (!rmap_test::Lee_Celda(v, i, col, fila, celda)) {
          r.error = "cell " + std::to_string(col) + "," + std::to_string(fila) + " of layer " + std::to_string(i);
          return r;
        }
        for (int32_t y = 0; y < celda.AHeight(); ++y)
          for (int32_t x = 0; x < celda.Width(); ++x) {
            // A cell may reach past the right or bottom edge of its layer, and what lies outside
            // is dropped. With cells 256 wide and a layer 400 wide, x = 144 in column 1 gives px =
            // 400, the first one left out.
            int64_t const px = static_cast<int64_t>(col) * v.cell_width + x, py = static_cast<int64_t>(fila) * v.cell_height + y;
            if (px < capa->width && py < alto) c.pixels[static_cast<size_t>(py * capa->width + px)] = celda.GetPixel(x, y);
          }
      }
    r.capas.push_back(std::move(c));
  }
  return r;
}

// The largest difference over the three channels, not their sum: (10, 20, 30) and (12, 19, 30) are
// 2 apart.
int Diferencia(TColorIG a, TColorIG b) {
  return std::max({std::abs(a.Red() - b.Red()), std::abs(a.Green() - b.Green()), std::abs(a.Blue() - b.Blue())});
}

// The committed sample maps and cut-outs are what the tool makes from the tile. The header, the layer
// geometry and the calibration text must be the same to the byte; the pixels may differ by a shade or
// two where GDAL's averaging resamples by a non-integer ratio, whose rounding differs between
// processors, and by at most one shade elsewhere, where only the hill-shading's float rounding to a
// byte could differ. A wrong window, size, calibration or shading moves many pixels far more.
TEST(MapasAndorra, TheToolMakesTheCommittedMapsAgain) {
  ASSERT_TRUE(quorv_test::HaveProgram("gdaldem")) << "gdaldem (package gdal-bin) is missing";
  ASSERT_TRUE(quorv_test::HaveProgram("gdal_translate")) << "gdal_translate (package gdal-bin) is missing";
  std::string const dir = quorv_test::TempDir();
  std::string const fuente = QUORV_SOURCE_DIR;
  ASSERT_EQ(quorv_test::RunCommand(fuente + "/tools/make_andorra_maps.sh " + std::string(QUORV_BIN_DIR) +
                                   "/make_rmap " + fuente + "/tests/fixtures/srtm/N42E001.hgt.zip " + dir + "/datos " +
                                   dir + "/fix 2>" + dir + "/err"),
            0)
      << quorv_test::ReadFileBytes(dir + "/err");
  struct Par {
    char const* hecho;
    std::string guardado;
    int tolerancia;  // shades of grey, per pixel and channel
  };
  Par const pares[] = {
      {"/datos/Andorra_relieve.rmap", fuente + "/data/maps/Andorra_relieve.rmap", 2},
      {"/datos/Andorra_relieve_detalle.rmap", fuente + "/data/maps/Andorra_relieve_detalle.rmap", 1},
      {"/fix/andorra_relieve_corte.rmap", std::string(QUORV_FIXTURES_DIR) + "/maps/andorra_relieve_corte.rmap", 1},
      {"/fix/andorra_relieve_detalle_corte.rmap",
       std::string(QUORV_FIXTURES_DIR) + "/maps/andorra_relieve_detalle_corte.rmap", 1},
  };
  for (Par const& p : pares) {
    SCOPED_TRACE(p.hecho);
    RmapLeido const hecho = Lee_Rmap(dir + p.hecho);
    RmapLeido const guardado = Lee_Rmap(p.guardado);
    // A half-read file must stop the test here, as the comparisons below rely on complete layers.
    ASSERT_EQ(hecho.error, "");
    ASSERT_EQ(guardado.error, "");
    EXPECT_EQ(hecho.width, guardado.width);
    EXPECT_EQ(hecho.height, guardado.height);
    EXPECT_EQ(hecho.bpp, guardado.bpp);
    EXPECT_EQ(hecho.cell_width, guardado.cell_width);
    EXPECT_EQ(hecho.cell_height, guardado.cell_height);
    // Two files without text would compare equal, so the stored one must have some.
    EXPECT_FALSE(guardado.extra.empty());
    EXPECT_EQ(hecho.extra, guardado.extra);
    ASSERT_EQ(hecho.capas.size(), guardado.capas.size());
    ASSERT_FALSE(guardado.capas.empty());
    for (size_t i = 0; i < guardado.capas.size(); ++i) {
      auto const& a = hecho.capas[i];
      auto const& b = guardado.capas[i];
      // Both sizes must match before the pixels are compared: the loop runs to the length of b and
      // would read past the end of a shorter a.
      ASSERT_EQ(a.width, b.width) << "layer " << i;
      ASSERT_EQ(a.height, b.height) << "layer " << i;
      EXPECT_EQ(a.cells_across, b.cells_across) << "layer " << i;
      EXPECT_EQ(a.cells_down, b.cells_down) << "layer " << i;
      EXPECT_EQ(a.level_index, b.level_index) << "layer " << i;
      int peor = 0;
      size_t donde = 0;
      // The strict comparison keeps the first pixel with the worst difference. In a layer 400
      // wide, donde = 805 is reported as pixel 5,2.
      for (size_t k = 0; k < b.pixels.size(); ++k)
        if (int d = Diferencia(a.pixels[k], b.pixels[k]); d > peor) {
          peor = d;
          donde = k;
        }
      EXPECT_LE(peor, p.tolerancia) << "layer " << i << " pixel " << donde % static_cast<size_t>(b.width) << ","
                                    << donde / static_cast<size_t>(b.width);
    }
  }
}

// Each map reads with its corners where the tile puts them.
TEST(MapasAndorra, TheMapsAreCalibratedByTheTilesCorners) {
  quorv_test::Carga_Datums_Del_Programa();
  struct Caso {
    std::string ruta;
    int ancho, alto;
    double lon0, lat0, lon1, lat1;
  };
  double const p = 1.0 / 1200;
  std::string const datos = std::string(QUORV_SOURCE_DIR) + "/data/maps/";
  std::string const fix = std::string(QUORV_FIXTURES_DIR) + "/maps/";
  // The corners lie half a tile pixel outside the whole degrees, so the first map spans 1 + p
  // degrees: 1201 tile pixels in 400, about 3.0025 to one. The detailed map takes columns 480 to
  // 960 and rows 400 to 700 one to one, hence 480 x 300.
  Caso const casos[] = {
      {datos + "Andorra_relieve.rmap", 400, 400, 1 - p / 2, 43 + p / 2, 2 + p / 2, 42 - p / 2},
      {datos + "Andorra_relieve_detalle.rmap", 480, 300, 1 - p / 2 + 480 * p, 43 + p / 2 - 400 * p,
       1 - p / 2 + 960 * p, 43 + p / 2 - 700 * p},
      {fix + "andorra_relieve_detalle_corte.rmap", 120, 80, 1 - p / 2 + 630 * p, 43 + p / 2 - 510 * p,
       1 - p / 2 + 750 * p, 43 + p / 2 - 590 * p},
  };
  for (Caso const& c : casos) {
    TMapa m(nullptr);
    DString error;
    ASSERT_TRUE(m.Lee(quorv_test::Nombre(c.ruta), error, nullptr)) << c.ruta << ": " << Texto(error);
    EXPECT_EQ(m.Bitmap_Width, c.ancho);
    EXPECT_EQ(m.Bitmap_Height, c.alto);
    TPuntoCoord a, b;
    ASSERT_TRUE(m.Pixel_To_Coord(vector2D(0, 0), a));
    // One past the last pixel in both directions, hence the outer corner of the bitmap. The
    // tolerance of 1e-6 degrees below is about 1/833 of a tile pixel.
    ASSERT_TRUE(m.Pixel_To_Coord(vector2D(c.ancho, c.alto), b));
    TPuntoGrados ga, gb;
    ASSERT_TRUE(a.Get_Grados(ga));
    ASSERT_TRUE(b.Get_Grados(gb));
    EXPECT_NEAR(ga.lon, c.lon0, 1e-6) << c.ruta;
    EXPECT_NEAR(ga.lat, c.lat0, 1e-6) << c.ruta;
    EXPECT_NEAR(gb.lon, c.lon1, 1e-6) << c.ruta;
    EXPECT_NEAR(gb.lat, c.lat1, 1e-6) << c.ruta;
    ASSERT_TRUE(m.Load_Image(1, error, nullptr, 0, nullptr, nullptr)) << Texto(error);
  }
}

}  // namespace
