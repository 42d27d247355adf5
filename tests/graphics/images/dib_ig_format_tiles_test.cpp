// Tiled rasters of PNG tiles cut by ImageMagick, read through our PNG plug-in behind the loader's
// cached viewer: every zone equals libpng's decode of the whole picture, at the 5-6-5 the tiled viewer
// serves.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/base/archivo_multiple.h"
#include "engine/base/color_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/raster_file_tiles.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "tests/support/dib_565.h"
#include "tests/support/image_peers.h"
#include "tests/support/image_plugins.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::A565;
using quorv_test::Compara_565;
using quorv_test::HavePeer;
using quorv_test::Nombre;
using quorv_test::RunCommand;

// Every test starts from a freshly loaded global list, new TArchivoMultipleReadR globals and its
// own temporary folder. The tests share no pictures: each one cuts its tiles into dir_.
class PngTiles : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp, so the copy precedes every loading of the global list.
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs without the list.
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    TArchivoMultipleReadR::CreateGlobals();
    dir_ = quorv_test::NewTempSubdir("png_tiles");
  }
  // Undoes SetUp in reverse order, so nothing global passes from one test to the next.
  void TearDown() override {
    TArchivoMultipleReadR::DeleteGlobals();
    TListaMapasPlugIn::Global().Reset();
  }
  std::string dir_;
};

TEST_F(PngTiles, ZonesOfACachedTiledRasterEqualThePicture) {
  ASSERT_TRUE(HavePeer("convert"));
  std::string const foto = dir_ + "/pic.png";
  // gradient: alone changes only from top to bottom; the swirl makes it vary along x too, so a
  // swapped column or a mirrored tile shows. The crop that follows gives 4 columns by 3 rows,
  // t_0_0.png to t_3_2.png, and sets the name before +repage, which clears the page offset the
  // name is made from.
  ASSERT_EQ(RunCommand("convert -size 256x192 gradient:red-blue -swirl 120 -define png:color-type=2 '" + foto + "'"), 0);
  // Tiles named by their column and row.
  ASSERT_EQ(RunCommand("cd '" + dir_ +
                       "' && convert pic.png -crop 64x64 -set filename:t '%[fx:page.x/64]_%[fx:page.y/64]' +repage "
                       "-define png:color-type=2 't_%[filename:t].png'"),
            0);
  // The temporary stream closes at the end of the statement, so the text is on disk before Lee
  // opens it. The two numbers of the name pattern are column and row, in the order convert wrote
  // them.
  std::ofstream(dir_ + "/pic.rmapt")
      << "<QuorvGPSRasterTiled><pixelstotx>256</pixelstotx><pixelstoty>192</pixelstoty><level><nlevel>0</nlevel>"
         "<filetilex>64</filetilex><filetiley>64</filetiley><tilex>64</tilex><tiley>64</tiley>"
         "<filename>t_%01d_%01d.png</filename><dtx>1</dtx><dty>1</dty></level></QuorvGPSRasterTiled>";
  // The reference is the uncut picture, so an error in placing tiles cannot hide in both sides.
  quorv_test::Imagen const peer = quorv_test::Png_Peer(foto);
  ASSERT_EQ(peer.ancho, 256);
  TDibIGformat imagen;
  DString error;
  ASSERT_TRUE(imagen.Lee(Nombre(dir_ + "/pic.rmapt").c_str(), error)) << error.c_str();
  // Equal pixels alone would not tell which viewer served them; this pins the cached one.
  ASSERT_NE(dynamic_cast<TVisorQuorvGPSFormat_Cache*>(imagen.visor), nullptr);
  // One whole tile at the origin, one away from it, a zone over several tiles, and everything. The
  // third covers x 40 to 139 and y 30 to 119, which touches columns 0 to 2 and rows 0 to 1.
  struct Zona {
    int x, y, w, h;
  } const zonas[] = {{0, 0, 64, 64}, {64, 64, 64, 64}, {40, 30, 100, 90}, {0, 0, 256, 192}};
  for (auto const& z : zonas) {
    TDibIG destino;
    TParamsSubTDib params;
    params.dib = &destino;
    params.multithread = 0;
    // Right and bottom are exclusive: the second zone becomes (64, 64, 128, 128). The target has
    // the same size, so no scaling takes part.
    TRectIG origen(z.x, z.y, z.x + z.w, z.y + z.h);
    ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, z.w, z.h), origen, params)) << params.texto.c_str();
    ASSERT_EQ(destino.Width(), z.w);
    ASSERT_EQ(destino.AHeight(), z.h);
    // The count stops both loops after five wrong pixels, which keeps a badly wrong zone from
    // flooding the log.
    int malos = 0;
    for (int y = 0; y < z.h && malos < 5; ++y)
      for (int x = 0; x < z.w && malos < 5; ++x) {
        // The reference has three bytes a pixel, blue first, top row first. Pixel (1, 0) of the
        // zone at 64,64 starts at (64 * 256 + 65) * 3 = 49347.
        uint8_t const* p = &peer.pixeles[(size_t(z.y + y) * peer.ancho + z.x + x) * 3];
        // Pixel reads address rows in memory order; a positive height stores the bottom row first.
        TColorIG const c = destino.GetPixel(x, destino.Height() > 0 ? z.h - 1 - y : y);
        if (c.Col16bits_565() != A565(p[2], p[1], p[0])) {
          ADD_FAILURE() << "zone " << z.x << "," << z.y << " pixel " << x << "," << y << " got " << c.Red() << " " << c.Green() << " " << c.Blue() << " want " << int(p[2]) << " " << int(p[1]) << " " << int(p[0]) << " bpp " << destino.Bits_Per_Pixel() << " h " << destino.Height();
          ++malos;
        }
      }
  }
}

// gdal2tiles cuts a picture into three zooms of 256-pixel PNG tiles, one folder per zoom and column:
// the finest zoom is level 0, each coarser one the next level.
TEST_F(PngTiles, Gdal2tilesPyramidsReadAsThePeersDecodeThem) {
  ASSERT_TRUE(HavePeer("convert"));
  ASSERT_TRUE(HavePeer("gdal2tiles.py"));
  std::string const foto = dir_ + "/pic.png";
  ASSERT_EQ(RunCommand("convert -size 1000x700 gradient:red-blue -swirl 200 -depth 8 -define png:color-type=2 '" +
                       foto + "'"),
            0);
  // With --xyz the tile rows count from the top; gdal2tiles would otherwise number them from the
  // bottom and the picture would be put together upside down.
  ASSERT_EQ(RunCommand("cd '" + dir_ + "' && gdal2tiles.py -q -p raster --xyz -z 0-2 -w none --processes=1 pic.png z"),
            0);
  std::string indice = "<QuorvGPSRasterTiled><pixelstotx>1000</pixelstotx><pixelstoty>700</pixelstoty>";
  // Level n reads folder 2 - n: level 0 takes z\2, the finest. Below it come the column folder and
  // the row file.
  for (int n = 0; n < 3; ++n) {
    indice += "<level><nlevel>" + std::to_string(n) +
              "</nlevel><filetilex>256</filetilex><filetiley>256</filetiley><tilex>256</tilex><tiley>256</tiley>"
              "<filename>z\\" + std::to_string(2 - n) + "\\%01d\\%01d.png</filename><dtx>1</dtx><dty>1</dty></level>";
  }
  std::ofstream(dir_ + "/pyramid.rmapt") << indice << "</QuorvGPSRasterTiled>";
  TDibIGformat imagen;
  DString error;
  ASSERT_TRUE(imagen.Lee(Nombre(dir_ + "/pyramid.rmapt").c_str(), error)) << error.c_str();
  quorv_test::Imagen const peer = quorv_test::Png_Peer(foto);
  {
    // At 1:1 the whole picture.
    TDibIG destino;
    TParamsSubTDib params;
    params.dib = &destino;
    params.multithread = 0;
    // Four tiles by three span 1024 x 768, so the last column and row are only partly covered by
    // the picture.
    TRectIG origen(0, 0, 1000, 700);
    ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, 1000, 700), origen, params)) << params.texto.c_str();
    ASSERT_EQ(destino.Width(), 1000);
    ASSERT_EQ(destino.AHeight(), 700);
    Compara_565(destino, peer, 0, 0, "zoom 2");
  }
  {
    // At 2:1 the tiles of zoom 1.
    quorv_test::Imagen const z1 = quorv_test::Png_Peer(dir_ + "/z/1/0/0.png");
    TDibIG destino;
    TParamsSubTDib params;
    params.dib = &destino;
    params.multithread = 0;
    // 512 source pixels into 256 is what one zoom 1 tile holds, so the result must equal tile 0/0
    // of that zoom pixel by pixel.
    TRectIG origen(0, 0, 512, 512);
    ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, 256, 256), origen, params)) << params.texto.c_str();
    ASSERT_EQ(destino.Width(), 256);
    Compara_565(destino, z1, 0, 0, "zoom 1");
  }
}

// JPEG tiles cut by gdal_translate: each zone equals djpeg's decode of its tile.
TEST_F(PngTiles, GdalJpegTilesReadAsDjpegDecodesThem) {
  ASSERT_TRUE(HavePeer("convert"));
  ASSERT_TRUE(HavePeer("gdal_translate"));
  ASSERT_TRUE(HavePeer("djpeg"));
  ASSERT_EQ(RunCommand("cd '" + dir_ +
                       "' && convert -size 1000x700 gradient:red-blue -swirl 200 -depth 8 -define png:color-type=2 pic.png"),
            0);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      std::string const tile = "j_" + std::to_string(c) + "_" + std::to_string(r) + ".jpg";
      // For c = 1 and r = 1 the window is 500 350 500 350. JPEG loses detail, so the reference is
      // djpeg's decode of the same tile and not the source picture.
      ASSERT_EQ(RunCommand("cd '" + dir_ + "' && gdal_translate -q -of JPEG -srcwin " + std::to_string(c * 500) + " " +
                           std::to_string(r * 350) + " 500 350 pic.png " + tile + " && djpeg -pnm -outfile " + tile +
                           ".pnm " + tile),
                0);
    }
  // Here the inner tile is half the file tile in each direction, 250 x 175 in 500 x 350, so a JPEG
  // holds 2 x 2 of them.
  std::ofstream(dir_ + "/j.rtile")
      << "<QuorvGPSRasterTiled><pixelstotx>1000</pixelstotx><pixelstoty>700</pixelstoty><level><nlevel>0</nlevel>"
         "<filetilex>500</filetilex><filetiley>350</filetiley><tilex>250</tilex><tiley>175</tiley>"
         "<filename>j_%01d_%01d.jpg</filename><dtx>1</dtx><dty>1</dty></level></QuorvGPSRasterTiled>";
  TDibIGformat imagen;
  DString error;
  ASSERT_TRUE(imagen.Lee(Nombre(dir_ + "/j.rtile").c_str(), error)) << error.c_str();
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      std::string const tile = dir_ + "/j_" + std::to_string(c) + "_" + std::to_string(r) + ".jpg.pnm";
      quorv_test::Imagen const peer = quorv_test::Pnm_Bgr(quorv_test::ReadFileBytes(tile));
      TDibIG destino;
      TParamsSubTDib params;
      params.dib = &destino;
      params.multithread = 0;
      // The zone covers exactly one file, which lets it be compared with that file's decode from
      // 0,0.
      TRectIG origen(c * 500, r * 350, c * 500 + 500, r * 350 + 350);
      ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, 500, 350), origen, params)) << params.texto.c_str();
      ASSERT_EQ(destino.Width(), 500);
      Compara_565(destino, peer, 0, 0, tile);
    }
}

}  // namespace
