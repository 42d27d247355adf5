#include "engine/maps/raster/raster_multi_mapa.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/thread_zkv.h"
#include "engine/facade/config.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/mapa.h"
#include "engine/maps/pinta_mapas.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "platform/tick_count.h"
#include "tests/graphics/recording_driver.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/image_peers.h"
#include "tests/support/mapa_vectorial_doble.h"
#include "tests/support/test_env.h"

namespace {

using mapa_test::Texto;

constexpr double kX = 400000.0;
constexpr double kY = 4700000.0;

// Counts the cells the loaders finished.
std::atomic<int> g_cargadas{0};
void Cargada(void*) { g_cargadas.fetch_add(1); }

void Modo(int m) {
  TConfig& c = TConfig::Global();
  TCriticalSectionLock lock(c.Seccion_Lecturas(), true);
  c.RasterizationMode = m;
}

// A north-up UTM view over a set of own-format raster maps, painted in the 3D view with a depth plane
// through the recording OpenGL driver.
class MultiMapa : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    utm_.Create(0);
    utm_.Set_Zone(('T' << 8) | 31);
    vista_.SetProjection(utm_);
    vista_.view_width = 320;
    vista_.view_height = 240;
    vista_.SetViewFactor(1.0);
    vista_.PlacePointAt(vector3D(kX, kY, 0.0), nullptr, 1.0f, nullptr);
    vista_.UpdateView();
    vista_.ComputeVisibleArea();
    vista_.mode = 2;
    vista_.driver = new RecordingDriver(&log_);
    vista_.opengl_active = true;
    g_cargadas = 0;
    Set_Cell_Loaded_Callback(&Cargada, nullptr);
  }
  void TearDown() override {
    set_.Vacia();
    Modo(0);
    Set_Cell_Loaded_Callback(nullptr, nullptr);
    delete vista_.driver;
    vista_.driver = nullptr;
    mapa_test::MapaTest::TearDown();
  }
  // An own-format raster made by make_rmap from the BMP, calibrated in UTM with its top-left corner at
  // (e0, n0) and `paso` metres per pixel, added to the set.
  TMapa* Rmap(std::string const& base, std::string const& bmp, int ancho, int alto, double e0, double n0,
              double paso) {
    std::string const rmap = dir + "/" + base + ".rmap";
    EXPECT_EQ(quorv_test::RunCommand(std::string(QUORV_BIN_DIR) + "/make_rmap '" + bmp + "' '" + rmap +
                                     "' --cell 128x128 2>'" + dir + "/make_rmap.err'"),
              0)
        << quorv_test::ReadFileBytes(dir + "/make_rmap.err");
    std::string const map =
        Escribe(base + ".map", mapa_test::Ozi_Utm((base + ".rmap").c_str(), ancho, alto, e0, n0, paso));
    auto* m = new TMapa(&set_);
    DString error;
    bool ok = m->Lee(quorv_test::Nombre(map), error, nullptr);
    EXPECT_TRUE(ok) << Texto(error);
    ok = ok && set_.Add_Map(m, 1, error, nullptr, nullptr, nullptr);
    if (!ok) {
      ADD_FAILURE() << Texto(error);
      delete m;
      return nullptr;
    }
    return m;
  }
  TMapa* Liso(std::string const& base, int lado, double e0, double n0, double paso, uint32_t color) {
    std::string const bmp = Escribe(base + ".bmp", mapa_test::Bmp(lado, lado, [color](int, int) { return color; }));
    return Rmap(base, bmp, lado, lado, e0, n0, paso);
  }
  void Pinta3D() {
    TParamsPintaMapas p;
    p.clear = 0;
    Paint_Maps(set_, vista_, p, nullptr);
  }
  TRasterMultiMapa* Raster() { return Merged_Raster(set_.Default_Map); }
  TVisorQuorvGPSFormat_Cache* Cache() {
    return set_.Default_Map.Image != nullptr ? dynamic_cast<TVisorQuorvGPSFormat_Cache*>(set_.Default_Map.Image->visor)
                                             : nullptr;
  }

  TProyeccion utm_;
  std::vector<std::string> log_;
  IDC_QuorvGPS vista_;
  TCjtoCharts set_{nullptr};
};

TEST_F(MultiMapa, TwoVisibleMapsBuildItAndAChangedModeRebuildsOrDropsIt) {
  Modo(1);
  TMapa* a = Liso("a", 64, kX - 64, kY + 32, 1.0, 0xFF0000);
  ASSERT_NE(a, nullptr);
  Pinta3D();
  EXPECT_FALSE(set_.Default_Map.Has_Image());
  TMapa* b = Liso("b", 64, kX, kY + 32, 1.0, 0x0000FF);
  ASSERT_NE(b, nullptr);
  // The plan view builds nothing.
  vista_.mode = 0;
  Pinta3D();
  EXPECT_FALSE(set_.Default_Map.Has_Image());
  vista_.mode = 2;
  Pinta3D();
  ASSERT_NE(Raster(), nullptr);
  EXPECT_EQ(set_.Last_Rasterization_Mode, 1);

  // A new mode takes effect at the next 3D paint.
  Modo(2);
  EXPECT_EQ(set_.Last_Rasterization_Mode, 1);
  Pinta3D();
  EXPECT_NE(Raster(), nullptr);
  EXPECT_EQ(set_.Last_Rasterization_Mode, 2);
  Modo(0);
  Pinta3D();
  EXPECT_FALSE(set_.Default_Map.Has_Image());

  // A hidden map leaves one visible: nothing is built.
  Modo(1);
  b->flags &= ~TElementoGPS::kFlagVisible;
  Pinta3D();
  EXPECT_FALSE(set_.Default_Map.Has_Image());
  b->flags |= TElementoGPS::kFlagVisible;
  Pinta3D();
  EXPECT_NE(Raster(), nullptr);
  // A change of the drawing list drops it.
  set_.Refresh_Draw_List();
  EXPECT_FALSE(set_.Default_Map.Has_Image());
}

TEST_F(MultiMapa, TheUnionAtTheCappedScaleCalibratesTheDefaultMapAndItsViewer) {
  Modo(1);
  struct Caso {
    // Metres per pixel of two square maps of 200 pixels side by side.
    double paso;
    // The union's size times the scale, truncated; -1: computed from the union as it comes out of the
    // projection's round trip (a hair under the nominal size).
    int w, h;
    double escala;
  } const casos[] = {
      // 4 pixels per metre is capped at 2.1 pixels per unit; the maps are a hair wider than 50 m, so
      // that 100 x 50 m come out as 210 x 105 however the round trip rounds.
      {0.25005, 210, 105, 2.1},
      {1.0, -1, -1, 1.0},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.paso);
    set_.Vacia();
    double const lado = 200 * c.paso;
    ASSERT_NE(Liso("izq", 200, kX - lado, kY + lado / 2, c.paso, 0xFF0000), nullptr);
    ASSERT_NE(Liso("der", 200, kX, kY + lado / 2, c.paso, 0x00FF00), nullptr);
    Pinta3D();
    TRasterMultiMapa* r = Raster();
    ASSERT_NE(r, nullptr);
    TRectIGd u;
    ASSERT_TRUE(Get_Union_Rect(set_, u, vista_, 2));
    EXPECT_NEAR(u.right - u.left, 2 * lado, 0.05);
    EXPECT_NEAR(u.top - u.bottom, lado, 0.05);
    int const w = c.w >= 0 ? c.w : static_cast<int>((u.right - u.left) * c.escala);
    int const h = c.h >= 0 ? c.h : static_cast<int>((u.top - u.bottom) * c.escala);
    TMapa& d = set_.Default_Map;
    EXPECT_EQ(d.Bitmap_Width, w);
    EXPECT_EQ(d.Bitmap_Height, h);
    EXPECT_EQ(r->width, w);
    EXPECT_EQ(r->height, -h);
    EXPECT_EQ(r->frame_map, &d);
    EXPECT_EQ(r->set, &set_);
    // The calibration goes through geographic coordinates: within the projection's round trip.
    struct Esquina {
      vector2D pixel;
      double x, y;
    } const esquinas[] = {
        {vector2D(0, 0), u.left, u.top}, {vector2D(w, h), u.right, u.bottom}, {vector2D(w, 0), u.right, u.top}};
    for (auto const& e : esquinas) {
      vector3D p;
      ASSERT_TRUE(d.Pixel_To_Projected(e.pixel, p));
      EXPECT_NEAR(p.x, e.x, 0.02);
      EXPECT_NEAR(p.y, e.y, 0.02);
    }
    TVisorQuorvGPSFormat_Cache* v = Cache();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->source, r);
    EXPECT_EQ(v->cell_width, 256);
    EXPECT_EQ(v->cell_height, 256);
    EXPECT_EQ(v->threaded, 1);
    EXPECT_EQ(v->level_bias, 0.75);
    EXPECT_EQ(v->disk_cache, 0);
    EXPECT_EQ(v->progress_bar, 0);
    EXPECT_EQ(v->cell_thread_limit, 0);
    EXPECT_EQ(v->overlap, 0);
    EXPECT_EQ(v->background_only, 1);
    EXPECT_EQ(v->sirve_subimagenes, 1);
    EXPECT_EQ(v->display_flags[1], 1);
    EXPECT_EQ(v->display_flags[2], 1);
    EXPECT_TRUE(d.Image->EsDinamico());
  }
}

TEST_F(MultiMapa, HillShadingOfTheCellsNeedsARasterThatIsNeitherReliefNorVector) {
  Modo(1);
  quorv_test::TCreadorDoble creador;
  for (int i = 0; i < 2; ++i) {
    auto* m = new TMapa(&set_);
    ASSERT_TRUE(Lee_Mapa(*m, i == 0 ? "v1" : "v2", 50, 50, kX - 50 + 50 * i, kY + 25, 1.0,
                         [](int, int) { return 0xFFFFFFu; }));
    m->Vector_Map = new quorv_test::TMapaVectorialDoble(m);
    DString error;
    ASSERT_TRUE(set_.Add_Map(m, 0, error, nullptr, nullptr, nullptr)) << Texto(error);
  }
  Pinta3D();
  ASSERT_NE(Cache(), nullptr);
  EXPECT_EQ(Cache()->display_flags[1], 1);
  EXPECT_EQ(Cache()->display_flags[2], 0);
  ASSERT_NE(Liso("r", 50, kX, kY, 1.0, 0xFF0000), nullptr);
  Pinta3D();
  ASSERT_NE(Cache(), nullptr);
  EXPECT_EQ(Cache()->display_flags[2], 1);
}

TEST_F(MultiMapa, ADegenerateSourceRectangleRendersNothingAndARenderKeepsTheMapsProgress) {
  Modo(1);
  TMapa* a = Liso("a", 64, kX - 64, kY + 32, 1.0, 0xFF0000);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(Liso("b", 64, kX, kY + 32, 1.0, 0x0000FF), nullptr);
  Pinta3D();
  TRasterMultiMapa* r = Raster();
  ASSERT_NE(r, nullptr);
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  TRectIG vacio(10, 0, 10, 64);
  EXPECT_FALSE(r->Generate_Sub_Bitmap(vacio, TRectIG(0, 0, 64, 64), p));
  EXPECT_TRUE(salida.Es_Vacio(1));
  TRectIG lleno(0, 0, 128, 64);
  a->Load_Progress = 0.25f;
  EXPECT_TRUE(r->Generate_Sub_Bitmap(lleno, TRectIG(0, 0, 128, 64), p));
  // The loading status is the screen's: a cell's paint of the maps leaves it alone.
  EXPECT_EQ(a->Load_Progress.load(), 0.25f);
  EXPECT_EQ(salida.Width(), 128);
  EXPECT_EQ(salida.GetPixel(10, 10).Col16bits_565(), TColorIG(255, 0, 0).Col16bits_565());
  EXPECT_EQ(salida.GetPixel(100, 10).Col16bits_565(), TColorIG(0, 0, 255).Col16bits_565());
}

// Two maps from the halves of one picture that ImageMagick cut, side by side at 1 metre per pixel:
// the merged raster's cells are the whole picture again.
TEST_F(MultiMapa, TheCellsOfTwoHalvesAreTheWholePicture) {
  ASSERT_TRUE(quorv_test::HavePeer("convert"));
  std::string const todo = dir + "/todo.bmp";
  ASSERT_EQ(quorv_test::RunCommand("convert -size 400x200 plasma:fractal -seed 7 -type TrueColor BMP3:'" + todo + "'"),
            0);
  ASSERT_EQ(quorv_test::RunCommand("convert '" + todo + "' -crop 200x200 +repage -type TrueColor BMP3:'" + dir +
                                   "/mitad_%d.bmp'"),
            0);
  ASSERT_EQ(quorv_test::RunCommand("convert '" + todo + "' ppm:'" + dir + "/todo.ppm'"), 0);
  quorv_test::Imagen const dibujo = quorv_test::Pnm_Bgr(quorv_test::ReadFileBytes(dir + "/todo.ppm"));
  ASSERT_EQ(dibujo.ancho, 400);
  Modo(1);
  ASSERT_NE(Rmap("izq", dir + "/mitad_0.bmp", 200, 200, kX - 200, kY + 100, 1.0), nullptr);
  ASSERT_NE(Rmap("der", dir + "/mitad_1.bmp", 200, 200, kX, kY + 100, 1.0), nullptr);
  Pinta3D();
  TVisorQuorvGPSFormat_Cache* v = Cache();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->width, 400);
  ASSERT_EQ(v->height, -200);

  // The first request draws what stands in for the cells and queues them; the loaders render them and
  // tell; the next request draws them.
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  TRectIG origen(0, 0, 400, 200);
  v->Generate_Sub_Bitmap(origen, TRectIG(0, 0, 400, 200), p);
  EXPECT_LT(p.calidad_media, 1.0);
  // The 3D paint may have queued cells of other levels as well: ask again until every cell is drawn.
  TParamsSubTDib q;
  for (int i = 0; i < 2000; ++i) {
    q = TParamsSubTDib();
    q.dib = &salida;
    origen = TRectIG(0, 0, 400, 200);
    if (v->Generate_Sub_Bitmap(origen, TRectIG(0, 0, 400, 200), q) && q.calidad_media >= 1.0) break;
    plat::SleepMs(5);
  }
  EXPECT_EQ(q.calidad_media, 1.0);
  EXPECT_GE(g_cargadas.load(), 2);
  ASSERT_EQ(salida.Width(), 400);
  // Each cell places the maps through the default map's calibration, which went through geographic
  // coordinates and back: a cell that begins inside a map may show it up to one pixel aside.
  auto paso = [](int a, int b, int bits) { return std::abs((a >> (8 - bits)) - (b >> (8 - bits))) <= 1; };
  auto igual = [&](TColorIG const& c, int x, int y) {
    if (x < 0 || x >= 400) return false;
    uint8_t const* e = &dibujo.pixeles[(size_t(y) * 400 + x) * 3];
    return paso(c.Red(), e[2], 5) && paso(c.Green(), e[1], 6) && paso(c.Blue(), e[0], 5);
  };
  int malos = 0;
  for (int y = 0; y < 200 && malos < 5; ++y)
    for (int x = 0; x < 400 && malos < 5; ++x) {
      if (x == 199 || x == 200) continue;
      TColorIG const c = salida.GetPixel(x, salida.Height() > 0 ? 199 - y : y);
      if (!igual(c, x, y) && !igual(c, x - 1, y) && !igual(c, x + 1, y)) {
        ADD_FAILURE() << "pixel " << x << "," << y;
        ++malos;
      }
    }
}

}  // namespace

namespace {

// The merged raster's cells rendered on the loaders while the user-interface thread paints in 3D,
// changes the set, reloads an image and changes the mode.
class MultiMapaThreads : public MultiMapa {};

TEST_F(MultiMapaThreads, CellsRenderWhileTheSetChangesAndShowTheSetAsItIsNow) {
  // The settings every paint reads are read once here first, as the program does at start.
  TParamsPintaMapas plano;
  vista_.mode = 0;
  Paint_Maps(set_, vista_, plano, nullptr);
  vista_.mode = 2;
  Modo(1);
  TMapa* a = Liso("a", 128, kX - 128, kY + 64, 1.0, 0xFF0000);
  TMapa* b = Liso("b", 128, kX, kY + 64, 1.0, 0x0000FF);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  uint32_t const colores[2] = {0x00FF00, 0x0000FF};
  for (int i = 0; i < 120; ++i) {
    Pinta3D();
    if (TVisorQuorvGPSFormat_Cache* v = Cache()) {
      // Ask for cells all over the raster, at every level.
      for (int k = 0; k < 4; ++k) v->GetPixel((i * 37 + k * 61) % 256, (i * 11 + k * 29) % 128, 1 << (k % 3));
    }
    switch (i % 6) {
      case 1:
        Modo(i % 12 == 1 ? 2 : 1);
        break;
      case 3: {
        TCriticalSectionLock lock(set_.Paint_Lock(), true);
        DString error;
        EXPECT_TRUE(a->Load_Image(2, error, nullptr, 0, nullptr, nullptr)) << Texto(error);
        break;
      }
      case 5: {
        ASSERT_TRUE(set_.Remove_Map(b));
        b = Liso(std::string("b") + std::to_string(i), 128, kX, kY + 64, 1.0, colores[(i / 6) % 2]);
        ASSERT_NE(b, nullptr);
        break;
      }
      default:
        plat::SleepMs(2);
    }
  }
  // The last map on the right is green: every cell rendered now shows it, none the blue maps removed.
  set_.Remove_Map(b);
  ASSERT_NE(Liso("c", 128, kX, kY + 64, 1.0, 0x00FF00), nullptr);
  Modo(1);
  Pinta3D();
  TVisorQuorvGPSFormat_Cache* v = Cache();
  ASSERT_NE(v, nullptr);
  TDibIG salida;
  bool completo = false;
  for (int intento = 0; intento < 400 && !completo; ++intento) {
    TParamsSubTDib p;
    p.dib = &salida;
    TRectIG origen(0, 0, 256, 128);
    completo = v->Generate_Sub_Bitmap(origen, TRectIG(0, 0, 256, 128), p) && p.calidad_media >= 1.0;
    if (!completo) plat::SleepMs(10);
  }
  ASSERT_TRUE(completo);
  for (int y = 0; y < 128; y += 9) {
    EXPECT_EQ(salida.GetPixel(20, y).Col16bits_565(), TColorIG(255, 0, 0).Col16bits_565()) << y;
    EXPECT_EQ(salida.GetPixel(236, y).Col16bits_565(), TColorIG(0, 255, 0).Col16bits_565()) << y;
  }
}

}  // namespace
