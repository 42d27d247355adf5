/*
 * Exercises the list of tiles that a map gives for a tiled raster. The fixture writes an index and
 * empty tile files into a temporary folder, attaches the opened raster to the map and calibrates
 * the map with three points. The tests then ask that map for its list and check the children,
 * their order and identity, and the extent each adds to a rectangle. Abre has to come first,
 * because the list is taken from the image and the extents depend on the calibration.
 */
#include "engine/facade/manager_tile_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/facade/vector_comandas.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/rect_coord.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/mapa.h"
#include "engine/maps/raster/raster_file_tiles.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;

// Opening the stream is enough to create the file, so an empty text gives the zero-byte tiles the
// tests use.
void Escribe(std::string const& ruta, std::string const& texto) {
  std::ofstream f(ruta, std::ios::binary);
  f << texto;
}

// A 256 x 128 geographic map of 64-pixel tiles, 0.0005 degrees a pixel from 1.40 E, 42.60 N.
class TileList : public geo_test::ConDatums {
 protected:
  void Abre(std::string const& dir, std::vector<std::string> const& ficheros) {
    for (std::string const& f : ficheros) Escribe(dir + "/" + f, "");
    // 256 by 128 pixels in tiles of 64 gives 4 columns and 2 rows. In the file name the first
    // number is the column and the second the row, so t0_03_01 is the last tile of the lower row.
    std::string const indice =
        "<QuorvGPSRasterTiled><pixelstotx>256</pixelstotx><pixelstoty>128</pixelstoty><level><nlevel>0</nlevel>"
        "<filetilex>64</filetilex><filetiley>64</filetiley><tilex>64</tilex><tiley>64</tiley>"
        "<filename>t0_%02d_%02d.rmap</filename><txyorder>1</txyorder><tx0>0</tx0><ty0>0</ty0><dtx>1</dtx>"
        "<dty>1</dty></level></QuorvGPSRasterTiled>";
    Escribe(dir + "/index.rmapt", indice);
    auto* visor = new TRasterFileTilesMultLayer;
    DString error;
    ASSERT_TRUE(visor->Open(Nombre(dir + "/index.rmapt"), error, 1, nullptr)) << error.c_str();
    mapa.Image = new TDibIGformat;
    mapa.Image->Set_Visor(visor, true);
    ASSERT_TRUE(mapa.Projection.Create(1));
    mapa.nom = Nombre(dir + "/tiled.imp");
    mapa.Bitmap_Width = 256;
    mapa.Bitmap_Height = 128;
    mapa.Datum = 0;
    struct Gcp {
      double px, py, lon, lat;
    };
    // Three corners that are not in one line fix both axes: 256 * 0.0005 = 0.128 degrees east of
    // 1.40, and 128 * 0.0005 = 0.064 degrees south of 42.60. Latitude falls as the pixel row
    // grows.
    for (Gcp const& g : {Gcp{0, 0, 1.40, 42.60}, Gcp{256, 0, 1.528, 42.60}, Gcp{0, 128, 1.40, 42.536}}) {
      auto* p = new TPuntoUnion;
      p->pixel_x = g.px;
      p->pixel_y = g.py;
      p->coord.Set_Grados(TPuntoGrados(g.lon, g.lat));
      mapa.Calibration.Insert(p);
    }
    ASSERT_TRUE(mapa.Check_Calibration(error)) << error.c_str();
    ASSERT_TRUE(mapa.Fit_Calibration());
  }
  static std::vector<std::string> Nombres(VectorP<TElementoGPS> const& v) {
    std::vector<std::string> s;
    for (int32_t i = 0; i < v.Count(); ++i) s.push_back(DString(v[i].nom).c_str());
    return s;
  }

  TMapa mapa{nullptr};
};

TEST_F(TileList, TheTilesOfTheRasterAreListedOnceSortedAndWidenAnExtent) {
  std::string const dir = quorv_test::NewTempSubdir("tiles");
  // The names are given out of order, so the sorted result cannot come from the order of creation.
  Abre(dir, {"t0_01_00.rmap", "t0_00_01.rmap", "t0_00_00.rmap", "t0_03_01.rmap"});
  TManagerTileList* lista = mapa.Get_Tile_List();
  ASSERT_NE(lista, nullptr);
  // Asked before any child is requested, so the answer cannot depend on an earlier ObtenHijos.
  EXPECT_EQ(lista->TieneHijos(), 1);
  VectorP<TElementoGPS> hijos(8, 8, false);
  lista->ObtenHijos(hijos);
  EXPECT_EQ(Nombres(hijos), (std::vector<std::string>{"t0_00_00.rmap", "t0_00_01.rmap", "t0_01_00.rmap", "t0_03_01.rmap"}));
  // A second request gives the same tiles; a file added since is not read again.
  Escribe(dir + "/t0_02_00.rmap", "");
  VectorP<TElementoGPS> otra(8, 8, false);
  lista->ObtenHijos(otra);
  ASSERT_EQ(otra.Count(), 4);
  // Addresses are compared, not names: both requests must hand out the same objects.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(&otra[i], &hijos[i]);
  // The search accepts a child and the list itself, but not the map above it.
  EXPECT_TRUE(lista->Busca_Elemento_GPS(hijos[2]));
  EXPECT_TRUE(lista->Busca_Elemento_GPS(*lista));
  EXPECT_FALSE(lista->Busca_Elemento_GPS(mapa));

  TElementoGPS& tile = hijos[2];
  EXPECT_EQ(tile.Tipo_Obj(), TipoObj_ManagerTiles);
  EXPECT_EQ(tile.GetPadre(), lista);
  int32_t icono = -1;
  TStringNomFitx fitx;
  tile.GetIcon(icono, fitx);
  EXPECT_EQ(icono, 2);
  EXPECT_FLOAT_EQ(tile.GetScaleMPixZooms(), lista->escala);
  TVectorComandas menu;
  ASSERT_TRUE(tile.SetMenuPopup(menu, 0, 0));
  ASSERT_EQ(menu.Count(), 1);
  EXPECT_GE(menu.Busca(157), 0);

  // Tile (1, 0) covers pixels 64 to 128 across and the 64 rows below the top.
  struct Caso {
    int tile;
    double lon_min, lon_max, lat_min, lat_max;
  };
  // Index 2 is t0_01_00: 1.40 + 64 * 0.0005 = 1.432 to 1.464 east, on the top row. Index 3 is
  // t0_03_01, columns 192 to 256 and rows 64 to 128.
  for (Caso const& c : {Caso{2, 1.432, 1.464, 42.568, 42.600}, Caso{3, 1.496, 1.528, 42.536, 42.568}}) {
    // A new rectangle for each tile, as Incre_Extremos widens what is already there.
    TRectCoord extension;
    ASSERT_TRUE(hijos[c.tile].Incre_Extremos(extension)) << c.tile;
    TRectGrados g;
    extension.Get_Float_Bounds(g);
    // The tolerance is a fifth of a pixel.
    EXPECT_NEAR(g.lon_min, c.lon_min, 1e-4) << c.tile;
    EXPECT_NEAR(g.lon_max, c.lon_max, 1e-4) << c.tile;
    EXPECT_NEAR(g.lat_min, c.lat_min, 1e-4) << c.tile;
    EXPECT_NEAR(g.lat_max, c.lat_max, 1e-4) << c.tile;
  }
}

TEST_F(TileList, AnIndexWithoutTileFilesGivesAnEmptyList) {
  Abre(quorv_test::NewTempSubdir("no_tiles"), {});
  TManagerTileList* lista = mapa.Get_Tile_List();
  ASSERT_NE(lista, nullptr);
  VectorP<TElementoGPS> hijos(8, 8, false);
  lista->ObtenHijos(hijos);
  EXPECT_EQ(hijos.Count(), 0);
  EXPECT_EQ(lista->TieneHijos(), 0);
  // A name the tile pattern does not parse has no extent.
  TRectCoord r;
  TManagerTile ajeno(lista, "other.png");
  EXPECT_FALSE(ajeno.Incre_Extremos(r));
}

}  // namespace
