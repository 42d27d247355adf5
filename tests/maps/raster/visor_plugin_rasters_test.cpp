/*
 * Checks how a viewer opens a raster through a plug-in, serves zones of it into bitmaps and
 * releases it. The first group reads real PNG and JPEG files made with convert; the second uses a
 * test plug-in whose answers depend on the raster's name, the options given to Open and the
 * variant loaded. Both fixtures fill the global plug-in list in SetUp and empty it in TearDown, so
 * the viewers are locals that close before the list goes. The last test goes through TDibIGformat,
 * which loads the raster whole, uses the viewer directly or puts a cell cache in front of it.
 */
#include "engine/maps/raster/visor_plugin_rasters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "tests/maps/raster/visor_plugin_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/image_plugins.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::HavePeer;
using quorv_test::Nombre;
using quorv_test::RunCommand;

// The viewer over our PNG and JPEG plug-ins, loaded into the engine's list as at start.
class VisorPlugIn : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp, because the plug-in files must be in place when
  // Carga_Lista_Global loads them; the list itself is loaded again for each test.
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }
  void SetUp() override {
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    dir_ = quorv_test::NewTempSubdir("visor_plugin");
  }
  void TearDown() override { TListaMapasPlugIn::Global().Reset(); }

  // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. A
  // failed convert is therefore reported here and the test goes on with a name that may have no
  // file.
  TStringNomFitx Imagen(std::string const& fichero, std::string const& opciones) {
    EXPECT_TRUE(HavePeer("convert"));
    EXPECT_EQ(RunCommand("convert " + opciones + " '" + dir_ + "/" + fichero + "'"), 0);
    return Nombre(dir_ + "/" + fichero);
  }

  std::string dir_;
};

TEST_F(VisorPlugIn, OpenTakesTheRasterFromThePlugInOnce) {
  // PNG color type 6 is RGB with alpha, four channels of 8 bits, hence the 32 bits per pixel
  // expected below.
  TStringNomFitx const png = Imagen("small.png", "-size 40x30 xc:red -define png:color-type=6");
  TVisorPlugInRasters visor;
  DString error;
  ASSERT_TRUE(visor.Open(png, error, 1, nullptr)) << error.c_str();
  EXPECT_EQ(visor.width, 40);
  EXPECT_EQ(visor.height, 30);
  EXPECT_EQ(visor.Get_Bits_Per_Pixel(), 32);
  EXPECT_TRUE(visor.Fits_In_Memory());
  EXPECT_EQ(visor.datos_elevacion, 0);
  int32_t const indice = visor.handle.plugin_index;
  EXPECT_GE(indice, 0);
  // Open again: nothing changes, the plug-in is not asked.
  visor.width = 1;
  // The file does not exist and width was set to 1 by hand, so a real second open would either
  // fail or change the width. True with the width still 1 shows that an open viewer returns early.
  EXPECT_TRUE(visor.Open(Nombre(dir_ + "/missing.png"), error, 1, nullptr));
  EXPECT_EQ(visor.width, 1);
  TPlugInCacheValues valores;
  // The 77 is a marker: a raster that fits in memory asks for no cell cache, and the refusal must
  // leave the caller's values alone.
  valores.cell_width = 77;
  EXPECT_FALSE(visor.Get_Extra_Header(valores));
  EXPECT_EQ(valores.cell_width, 77);
  Vector<DString> escalas(2, 2);
  EXPECT_FALSE(visor.Export_Items(escalas));
  // Both start at 5, so a sum of 0 shows that the outputs are cleared even though the answer is
  // false.
  int32_t a = 5, b = 5;
  EXPECT_FALSE(visor.Consulta_15(a, 1, 2, b));
  EXPECT_EQ(a + b, 0);
  EXPECT_EQ(visor.Consulta_18(0, 0), -1);
  visor.Close();
  EXPECT_EQ(visor.handle.plugin_index, -1);
  EXPECT_EQ(visor.abierto, 0);
  visor.Close();
}

TEST_F(VisorPlugIn, AFailedOpenKeepsThePlugInsTextAndHoldsNothing) {
  TVisorPlugInRasters visor;
  DString error;
  EXPECT_FALSE(visor.Open(Nombre(dir_ + "/missing.png"), error, 1, nullptr));
  EXPECT_EQ(std::string(error.c_str()).rfind("Cannot open ", 0), 0u) << error.c_str();
  EXPECT_EQ(visor.abierto, 0);
  EXPECT_EQ(visor.handle.plugin_index, -1);
  TDibIG dib;
  TParamsSubTDib params;
  params.dib = &dib;
  TRectIG origen(0, 0, 4, 4);
  EXPECT_FALSE(visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 4, 4), params));
}

TEST_F(VisorPlugIn, ALargeRasterAsksForTheCellCache) {
  TStringNomFitx const jpg = Imagen("wide.jpg", "-size 1200x40 xc:gray");
  TVisorPlugInRasters visor;
  DString error;
  ASSERT_TRUE(visor.Open(jpg, error, 1, nullptr)) << error.c_str();
  EXPECT_FALSE(visor.Fits_In_Memory());
  TPlugInCacheValues valores;
  // No options were given, so these are the defaults for a raster too large for memory: cells of
  // 256 x 256, which cut 1200 x 40 into five columns and one row.
  ASSERT_TRUE(visor.Get_Extra_Header(valores));
  EXPECT_EQ(valores.cell_width, 256);
  EXPECT_EQ(valores.cell_height, 256);
  EXPECT_TRUE(valores.threaded);
  EXPECT_EQ(valores.thread_limit, 1);
  EXPECT_DOUBLE_EQ(valores.level_bias, 0.5);
  EXPECT_TRUE(valores.progress_bar);
  EXPECT_FALSE(valores.disk_cache);
  EXPECT_EQ(visor.valor_subclase, 0);
}

TEST_F(VisorPlugIn, ZonesGoIntoTheTargetOrATemporaryThatIsSwappedIn) {
  TStringNomFitx const png = Imagen("zones.png", "-size 40x30 xc:blue -define png:color-type=2");
  TVisorPlugInRasters visor;
  DString error;
  ASSERT_TRUE(visor.Open(png, error, 1, nullptr)) << error.c_str();
  TParamsSubTDib sin_dib;
  TRectIG origen(0, 0, 10, 10);
  EXPECT_FALSE(visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 10, 10), sin_dib));
  EXPECT_STREQ(sin_dib.texto.c_str(), "params.dib==NULL !");

  // Both ways of reading must look the same to the caller: a failed zone leaves the 3 x 3 bitmap
  // in place, and a served one replaces it with a bitmap of the target's size, 5 x 4.
  for (bool temporal : {false, true}) {
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(3, -3, 24));
    TParamsSubTDib params;
    params.dib = &dib;
    params.leer_en_temporal = temporal ? 1 : 0;
    EXPECT_FALSE(visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 0, 5), params)) << "empty target";
    // Outside the raster: the plug-in's text, the target as it was.
    TRectIG fuera(30, 20, 50, 40);
    EXPECT_FALSE(visor.Generate_Sub_Bitmap(fuera, TRectIG(0, 0, 20, 20), params));
    EXPECT_STREQ(params.texto.c_str(), "Zone outside the image");
    EXPECT_EQ(params.estado_resultado, 0);
    EXPECT_EQ(dib.Width(), 3);
    ASSERT_TRUE(visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 5, 4), params)) << params.texto.c_str();
    EXPECT_EQ(params.estado_resultado, 1);
    EXPECT_EQ(dib.Width(), 5);
    EXPECT_EQ(dib.AHeight(), 4);
    EXPECT_EQ(dib.GetPixel(2, 2).Blue(), 255);
  }
  // As a cell cache's source the raster is top-down and a cell past its corner gets the part inside,
  // blank beyond.
  visor.Serve_Cell_Cache();
  EXPECT_EQ(visor.height, -30);
  TDibIG dib;
  TParamsSubTDib params;
  params.dib = &dib;
  TRectIG fuera(30, 20, 50, 40);
  ASSERT_TRUE(visor.Generate_Sub_Bitmap(fuera, TRectIG(0, 0, 20, 20), params)) << params.texto.c_str();
  EXPECT_EQ(params.estado_resultado, 1);
  ASSERT_EQ(dib.Width(), 20);
  ASSERT_EQ(dib.AHeight(), 20);
  // Source columns 30 to 39 and rows 20 to 29 exist, so target pixels 0 to 9 on each axis are
  // blue. (9,9) is the last one inside; (10,0) and (0,10) are the first ones beyond each edge.
  for (auto [x, y, azul] : {std::tuple{0, 0, 255}, std::tuple{9, 9, 255}, std::tuple{10, 0, 0}, std::tuple{0, 10, 0},
                            std::tuple{19, 19, 0}}) {
    // A positive height means the rows are stored bottom-up, so row y from the top is found at 19
    // - y, and the top row at 19.
    int const fila = dib.Height() > 0 ? 19 - y : y;
    EXPECT_EQ(dib.GetPixel(x, fila).Blue(), azul) << x << "," << y;
  }
}

}  // namespace

namespace {

using quorv_test::VisorTestPlugIn;

TEST_F(VisorTestPlugIn, OpensOnceClosesOnceAndAFailedOpenHoldsNothing) {
  // Reading the counts starts them over, so this call drops whatever was counted before. Each
  // later check then sees only what happened since the previous read.
  Cuenta();
  {
    TVisorPlugInRasters visor;
    DString error;
    EXPECT_FALSE(visor.Open(Fichero("failopen.tst"), error, 1, nullptr));
    EXPECT_STREQ(error.c_str(), "cannot open");
    EXPECT_EQ(visor.abierto, 0);
    EXPECT_EQ(visor.handle.plugin_index, -1);
    EXPECT_EQ(visor.handle.download_object, nullptr);
    Abre(visor, "plain.tst");
    Abre(visor, "other.tst");
    Cuentas c = Cuenta();
    EXPECT_EQ(c.aperturas, 1) << "the second Open asks nothing";
    visor.Close();
    visor.Close();
    EXPECT_EQ(Cuenta().cierres, 1);
  }
  // The first block's two Close calls were already read as one closing, so any count here would
  // come from the destructor closing again.
  EXPECT_EQ(Cuenta().cierres, 0) << "the destructor of a closed viewer";
  {
    TVisorPlugInRasters visor;
    Abre(visor, "plain.tst");
  }
  EXPECT_EQ(Cuenta().cierres, 1) << "the destructor closes";
}

TEST_F(VisorTestPlugIn, SizeFitsByteAndDepthComeFromTheHandle) {
  struct Caso {
    char const* nombre;
    bool cabe;
    int bits;
  } const casos[] = {
      {"plain.tst", false, 0}, {"fits.tst", true, 0}, {"fits256.tst", false, 0}, {"pal8.tst", false, 8}};
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TVisorPlugInRasters visor;
    Abre(visor, caso.nombre);
    EXPECT_EQ(visor.width, 100);
    EXPECT_EQ(visor.height, 80);
    EXPECT_EQ(visor.Fits_In_Memory(), caso.cabe);
    EXPECT_EQ(visor.Get_Bits_Per_Pixel(), caso.bits);
    EXPECT_EQ(visor.datos_elevacion, 0);
  }
  // Carga empties the list, loads the other variant and moves carpeta_ to a new folder. The loop's
  // viewers are already destroyed by then, so none is open on the plug-in being dropped.
  Carga("elev");
  TVisorPlugInRasters visor;
  Abre(visor, "plain.tst");
  EXPECT_EQ(visor.datos_elevacion, 1) << "the extension is declared as an elevation raster too";
}

TEST_F(VisorTestPlugIn, AServedZoneAndAFailedOne) {
  TVisorPlugInRasters visor;
  Abre(visor, "plain.tst");
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(3, -3, 24));
  TParamsSubTDib params;
  params.dib = &dib;
  TRectIG origen(10, 20, 30, 40);
  ASSERT_TRUE(visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 4, 4), params)) << params.texto.c_str();
  EXPECT_EQ(params.estado_resultado, 1);
  EXPECT_DOUBLE_EQ(params.escala_tile, 2.0);
  // The test raster's blue is its source x. Twenty source pixels go into four, 5 for each, so
  // target column 1 starts at 10 + 1 * 5 = 15.
  EXPECT_EQ(dib.GetPixel(1, 2).Blue(), 15);

  TVisorPlugInRasters falla;
  Abre(falla, "failzone.tst");
  // With 0 the plug-in is not given a temporary bitmap, yet the target must still come out of the
  // failure with its width of 3.
  for (uint8_t temporal : {0, 1}) {
    TDibIG antes;
    ASSERT_TRUE(antes.Crea(3, -3, 24));
    TParamsSubTDib p;
    p.dib = &antes;
    p.leer_en_temporal = temporal;
    EXPECT_FALSE(falla.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 4, 4), p));
    EXPECT_STREQ(p.texto.c_str(), "zone failed");
    EXPECT_EQ(p.estado_resultado, 0);
    EXPECT_EQ(antes.Width(), 3);
  }
}

TEST_F(VisorTestPlugIn, AnEightBitRasterKeepsItsFirstZonesPalette) {
  struct Caso {
    char const* nombre;
    char const* opciones;
    bool copia;
  } const casos[] = {
      {"pal8.tst", nullptr, true},
      {"pal8useropts.tst", "palette=ff0000,00ff00", false},
      {"pal8useropts.tst", "constant_palete=0", false},
      {"pal8deep.tst", nullptr, false},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(std::string(caso.nombre) + " " + (caso.opciones != nullptr ? caso.opciones : ""));
    TVisorPlugInRasters visor;
    Abre(visor, caso.nombre, caso.opciones);
    Cuenta();
    // Two zones are needed because each brings a different palette: only then can the check tell a
    // palette kept from the first zone from one replaced by the second.
    for (int i = 0; i < 2; ++i) {
      TDibIG dib;
      TParamsSubTDib params;
      params.dib = &dib;
      TRectIG origen(0, 0, 8, 8);
      ASSERT_TRUE(visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 8, 8), params)) << params.texto.c_str();
    }
    if (!caso.copia) {
      EXPECT_EQ(visor.paleta, nullptr);
      continue;
    }
    ASSERT_NE(visor.paleta, nullptr);
    ASSERT_EQ(visor.num_paleta, 256);
    // The first zone's ramp starts at grey 1, the second's at 2.
    EXPECT_EQ(visor.paleta[0] & 0xffffff, 0x010101u);
    // The ramp adds one grey per entry from 1, so entry 255 would be 256 and wraps to 0 in a byte.
    // The mask leaves out the top byte, which is not compared.
    EXPECT_EQ(visor.paleta[255] & 0xffffff, 0x000000u);
    visor.Close();
    EXPECT_EQ(visor.paleta, nullptr);
  }
}

TEST_F(VisorTestPlugIn, ThePlugInsOptionsReachTheImageLoader) {
  TVisorPlugInRasters sin;
  Abre(sin, "plain.tst");
  TPlugInCacheValues valores;
  EXPECT_FALSE(sin.Get_Extra_Header(valores));
  EXPECT_EQ(valores.cell_width, 0);
  Vector<DString> lista(2, 2);
  EXPECT_FALSE(sin.Export_Items(lista));
  EXPECT_EQ(sin.Get_Source_Value(), 0);

  TVisorPlugInRasters visor;
  // Options travel as key=value lines in the last argument of Open. The values differ from the
  // defaults seen with the large JPEG, such as 64 x 32 cells for 256 x 256, so a key that was
  // ignored would show.
  Abre(visor,  "useropts.tst",
       "cache_it=1\r\ncache_dx=64\r\ncache_dy=32\r\ncache_multithread=1\r\ncache_quality=0.75\r\nbarritas=0\r\n"
       "cutsburder=1\r\ncache_disk=1\r\nconcurrent=3\r\npixelformat=16\r\nlayer_scales=1,2.5,10\r\nnum_levels=4\r\n"
       "cache_canRecell=1");
  ASSERT_TRUE(visor.Get_Extra_Header(valores));
  EXPECT_EQ(valores.cell_width, 64);
  EXPECT_EQ(valores.cell_height, 32);
  EXPECT_TRUE(valores.threaded);
  EXPECT_DOUBLE_EQ(valores.level_bias, 0.75);
  EXPECT_FALSE(valores.progress_bar);
  EXPECT_TRUE(valores.ecw_flag);
  EXPECT_TRUE(valores.disk_cache);
  EXPECT_EQ(valores.thread_limit, 3);
  EXPECT_EQ(visor.valor_subclase, 16);
  ASSERT_TRUE(visor.Export_Items(lista));
  ASSERT_EQ(lista.Count(), 3);
  EXPECT_STREQ(lista[0].c_str(), "1");
  EXPECT_STREQ(lista[1].c_str(), "2.5");
  EXPECT_STREQ(lista[2].c_str(), "10");
  EXPECT_EQ(visor.Get_Source_Value(), 4);
  int32_t a = 5, b = 5;
  // Without options the answer was false for the PNG raster; here it is true, and both outputs are
  // still cleared.
  EXPECT_TRUE(visor.Consulta_15(a, 1, 2, b));
  EXPECT_EQ(a + b, 0);
}

// How the image loader takes a plug-in raster: the test raster is 100 x 80 and, unless its name says
// "fits", too large to load whole.
TEST_F(VisorTestPlugIn, TheImageLoaderWrapsAPlugInRasterAsItsOptionsAsk) {
  // The forms are told apart by what the image holds: kVacia has no size and no pixels, kEntera
  // has its pixels in memory, kPlugIn draws zones straight from the plug-in viewer, and kCache has
  // a cell cache whose source is that viewer.
  enum Forma { kVacia, kEntera, kPlugIn, kCache };
  char const* const kPide_Cache =
      "cache_it=1\r\ncache_dx=64\r\ncache_dy=32\r\ncache_multithread=0\r\ncache_quality=0.25\r\nbarritas=0\r\n"
      "cutsburder=1\r\nconcurrent=2";
  // The cell sizes stay 0 for the forms without a cache, where they are not read. In the table
  // /notiles wins over both the raster's size and cache_it=1, while /forcetiles caches even a
  // raster that fits.
  struct Caso {
    char const* nombre;
    char const* switches;
    Forma forma;
    int celda_x = 0;
    int celda_y = 0;
  } const casos[] = {
      {"plain.tst", "/nobits", kVacia},
      {"fits.tst", nullptr, kEntera},
      {"plain.tst", nullptr, kPlugIn},
      {"plain.tst", "/notiles", kEntera},
      {"fits.tst", "/forcetiles", kCache, 256, 256},
      {"plain.tst", "/forcetiles", kCache, 256, 256},
      {"useropts.tst", kPide_Cache, kCache, 64, 32},
      // A plug-in asking for cells of no size gets the loader's.
      {"useropts.tst", "cache_it=1\r\ncache_dx=0\r\ncache_dy=-4", kCache, 256, 256},
      {"useropts.tst", "cache_it=1\r\n/notiles", kEntera},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(std::string(caso.nombre) + " " + (caso.switches != nullptr ? caso.switches : "(none)"));
    TDibIGformat imagen;
    DString error;
    ASSERT_TRUE(imagen.Lee(Fichero(caso.nombre).c_str(), error, nullptr, caso.switches)) << error.c_str();
    EXPECT_EQ(imagen.EsDinamico(), caso.forma == kPlugIn || caso.forma == kCache);
    EXPECT_EQ(imagen.GetBits() != nullptr, caso.forma == kEntera);
    EXPECT_EQ(imagen.Width(), caso.forma == kVacia ? 0 : 100);
    EXPECT_EQ(dynamic_cast<TVisorPlugInRasters*>(imagen.visor) != nullptr, caso.forma == kPlugIn);
    auto* cache = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(imagen.visor);
    ASSERT_EQ(cache != nullptr, caso.forma == kCache);
    if (cache != nullptr) {
      EXPECT_EQ(cache->cell_width, caso.celda_x);
      EXPECT_EQ(cache->cell_height, caso.celda_y);
      EXPECT_EQ(imagen.Height(), -80) << "served top-down";
      EXPECT_NE(dynamic_cast<TVisorPlugInRasters*>(cache->source), nullptr);
    }
    if (caso.forma == kVacia || caso.forma == kEntera) continue;
    // A zone: the test raster's pixel (x, y) is blue x, green y, at the cells' 5-6-5 when cached.
    TDibIG destino;
    TParamsSubTDib params;
    params.dib = &destino;
    params.multithread = 0;
    // Thirty pixels go into thirty, so no scaling blurs the comparison. With cells of 64 x 32 the
    // zone crosses a cell border at x 64 and at y 64, so it is put together from several cells.
    TRectIG origen(50, 40, 80, 70);
    // The target rectangle comes first here and the source second, the reverse of
    // Generate_Sub_Bitmap.
    ASSERT_TRUE(imagen.Genera_SubTdib2(TRectIG(0, 0, 30, 30), origen, params)) << params.texto.c_str();
    ASSERT_EQ(destino.Width(), 30);
    ASSERT_EQ(destino.AHeight(), 30);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{29, 0}, std::pair{13, 17}, std::pair{29, 29}}) {
      TColorIG const c = destino.GetPixel(x, destino.Height() > 0 ? 29 - y : y);
      // The 5-6-5 cells keep 5 bits of blue and 6 of green, so the lost low bits are shifted out
      // of both sides. For (13,17) the source is (63,57): blue compares as 7 and green as 14.
      EXPECT_EQ(c.Blue() >> 3, (50 + x) >> 3) << x << "," << y;
      EXPECT_EQ(c.Green() >> 2, (40 + y) >> 2) << x << "," << y;
    }
  }
  // What the plug-in asked of the cell cache reaches it.
  TDibIGformat imagen;
  DString error;
  ASSERT_TRUE(imagen.Lee(Fichero("useropts.tst").c_str(), error, nullptr, kPide_Cache)) << error.c_str();
  auto* cache = dynamic_cast<TVisorQuorvGPSFormat_Cache*>(imagen.visor);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->threaded, 0);
  EXPECT_DOUBLE_EQ(cache->level_bias, 0.25);
  EXPECT_EQ(cache->progress_bar, 0);
  EXPECT_EQ(cache->ecw_flag, 1);
  EXPECT_EQ(cache->cell_thread_limit, 2);
  // The options string has no cache_disk key, so the disk cache stays off.
  EXPECT_EQ(cache->disk_cache, 0);
}

}  // namespace
