#include "engine/maps/raster/visor_plugin_rasters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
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
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }
  void SetUp() override {
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    dir_ = quorv_test::NewTempSubdir("visor_plugin");
  }
  void TearDown() override { TListaMapasPlugIn::Global().Reset(); }

  TStringNomFitx Imagen(std::string const& fichero, std::string const& opciones) {
    EXPECT_TRUE(HavePeer("convert"));
    EXPECT_EQ(RunCommand("convert " + opciones + " '" + dir_ + "/" + fichero + "'"), 0);
    return Nombre(dir_ + "/" + fichero);
  }

  std::string dir_;
};

TEST_F(VisorPlugIn, OpenTakesTheRasterFromThePlugInOnce) {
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
  EXPECT_TRUE(visor.Open(Nombre(dir_ + "/missing.png"), error, 1, nullptr));
  EXPECT_EQ(visor.width, 1);
  TPlugInCacheValues valores;
  valores.cell_width = 77;
  EXPECT_FALSE(visor.Get_Extra_Header(valores));
  EXPECT_EQ(valores.cell_width, 77);
  Vector<DString> escalas(2, 2);
  EXPECT_FALSE(visor.Export_Items(escalas));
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
}

}  // namespace
