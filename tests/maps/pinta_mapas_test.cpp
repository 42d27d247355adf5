/*
 * Checks which maps of a set are painted, in what order and with which parameters, and how their
 * loading is summed up. The fixture puts small maps of one colour into a set and paints them onto
 * a canvas in memory, where the tests count pixels by colour. Where the calls matter more than the
 * pixels, a recording viewer replaces a map's image, or a vector double notes the state of the
 * context as it paints. The view's tick, the wall clock and the global settings are shared by all
 * the tests; SetUp installs the clocks, and TearDown removes them and sets the settings again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/color_ig.h"
#include "engine/base/registra.h"
#include "engine/base/temps.h"
#include "engine/facade/config.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieves.h"
#include "engine/maps/mapa_ajustes.h"
#include "engine/maps/pinta_mapas.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "tests/support/lienzo.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/mapa_vectorial_doble.h"
#include "tests/support/nombre_fitx.h"

namespace {

using mapa_test::Texto;

constexpr int kAncho = 800;
constexpr int kAlto = 480;
constexpr double kX = 400000.0;
constexpr double kY = 4700000.0;
constexpr uint32_t kRojo = 0xFF0000;
constexpr uint32_t kAzul = 0x0000FF;

// Gives the value the 16-bit canvas holds for a colour written as 0xRRGGBB: red is 0xF800 and blue
// 0x001F.
uint16_t C565(uint32_t rgb) { return TColorIG((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF).Col16bits_565(); }

// The test's tick: the paints move it on.
uint32_t g_tick = 100000;
// Nothing sets the tick back between tests, so they work with differences from its current value.
uint32_t Tick() { return g_tick; }
// Stands still during a test, so the age of a map's load is exactly what the test sets.
double g_utc = 1.7e9;
double Utc() { return g_utc; }

// A raster viewer that records what it is asked, draws into the context (result state 2), reports the
// earliest grid refresh the test sets and takes as long as the test says.
class VisorGrabador : public TVisorGrandesBitmaps {
 public:
  VisorGrabador(int w, int h) {
    width = w;
    height = -h;
    sirve_subimagenes = 1;
  }
  void Close() override {}
  bool Open(TStringNomFitx const&, DString&, int, char const*) override { return true; }
  int Get_Bits_Per_Pixel() override { return 24; }
  // Notes the parameters as they are on entry, before the result fields are written. A missing
  // colour key is noted as -1.
  bool Generate_Sub_Bitmap(TRectIG&, TRectIG const&, TParamsSubTDib& params) override {
    ++llamadas;
    alphas.push_back(params.valor_display);
    sombreados.push_back(params.modo_sombreado);
    claves.push_back(params.color_transparente != nullptr ? static_cast<int64_t>(params.color_transparente->color) : -1);
    params.estado_resultado = dibuja ? 2 : 0;
    params.refresco_malla_min = refresco;
    // Moving the tick inside the call makes the paint seem to last this many milliseconds without
    // waiting.
    g_tick += duracion;
    return dibuja;
  }
  // When false, the viewer still counts and records the call but reports that it drew nothing.
  bool dibuja = true;
  int llamadas = 0;
  std::vector<int> alphas, sombreados;
  std::vector<int64_t> claves;
  uint32_t refresco = 0;
  uint32_t duracion = 0;
};

// A vector map that notes what the context says and what is already drawn when it paints.
class VectorialQueMira : public quorv_test::TMapaVectorialDoble {
 public:
  VectorialQueMira(TElementoGPS* padre, Lienzo& lienzo) : TMapaVectorialDoble(padre), lienzo_(lienzo) {
    metros_por_pixel = 2.0f;
  }
  // The values are copied at the moment of painting, because the context and the canvas may change
  // afterwards. The centre pixel is read since the maps here are centred there unless a test moves
  // them.
  void Paint_Levels(IDCcoord& dc, uint32_t) override {
    ++pintados;
    modo_raster = dc.raster_mode;
    contenido = dc.drawn_content;
    debajo = lienzo_.At(kAncho / 2, kAlto / 2);
  }
  int pintados = 0;
  // -1 tells a map that was not painted from one that was painted with a mode or content of 0.
  int modo_raster = -1;
  int contenido = -1;
  uint16_t debajo = 0;

 private:
  Lienzo& lienzo_;
};

// An 800 x 480 north-up UTM view at 1 m per pixel centred on (kX, kY), over a set of maps.
class PintaMapas : public mapa_test::MapaTest {
 protected:
  PintaMapas() : lienzo_(kAncho, kAlto) {}
  // With one pixel per metre the view spans 399600 to 400400 east and 4699760 to 4700240 north.
  // The placing and the two updates come after the size and projection they work from.
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    Set_Reloj_Vista(&Tick);
    Set_Reloj(&Utc);
    utm_.Create(0);
    utm_.Set_Zone(('T' << 8) | 31);
    vista_.SetProjection(utm_);
    vista_.view_width = kAncho;
    vista_.view_height = kAlto;
    vista_.SetViewFactor(1.0);
    vista_.PlacePointAt(vector3D(kX, kY, 0.0), nullptr, 1.0f, nullptr);
    vista_.UpdateView();
    vista_.ComputeVisibleArea();
    vista_.rasterizer = &lienzo_.r;
    // White marks what no paint has touched, as neither the background nor the maps use it.
    lienzo_.Fill(0xFFFF);
  }
  // A relief set is a local of the test's body and is gone by now, so the pointer to it is cleared
  // before the set is emptied. The settings are global and would otherwise carry over into the
  // next test.
  void TearDown() override {
    set_.Relief_Set = nullptr;
    set_.Vacia();
    TConfig& c = TConfig::Global();
    c.Vision_Nocturna = 0;
    c.DrawMapsShadingRelief = false;
    c.Dems_as_Maps = true;
    c.MapsMaxNumber = 3;
    Pintar_Grid_Todo_DEM_Setting() = false;
    Set_Reloj_Vista(nullptr);
    Set_Reloj(nullptr);
    mapa_test::MapaTest::TearDown();
  }
  // A map of `ancho` x `alto` pixels of `paso` metres whose centre is (x, y), loaded into the set.
  TMapa* Abre(char const* base, int ancho, int alto, double paso, uint32_t color, double x = kX, double y = kY) {
    // Lee_Mapa is given the top left corner, so half the extent is taken off x and added to y. A
    // map of 300 x 200 at 4 m gets the corner (399400, 4700400) and covers the whole view. A map
    // that fails to be read or added is deleted here.
    auto* m = new TMapa(&set_);
    bool const leido = Lee_Mapa(*m, base, ancho, alto, x - ancho * paso / 2, y + alto * paso / 2, paso,
                                [color](int, int) { return color; });
    DString error;
    if (!leido || !set_.Add_Map(m, 1, error, nullptr, nullptr, nullptr)) {
      ADD_FAILURE() << Texto(error);
      delete m;
      return nullptr;
    }
    return m;
  }
  // The map's image becomes a recording viewer.
  VisorGrabador* Graba(TMapa& m) {
    // The map must already have its image. The pointer returned is for setting up and reading the
    // records, and callers do not delete it.
    auto* v = new VisorGrabador(m.Bitmap_Width, m.Bitmap_Height);
    m.Image->Set_Visor(v, true);
    return v;
  }
  TMapa* Vectorial(VectorialQueMira*& vectorial) {
    auto* m = new TMapa(&set_);
    m->nom = "v.vmap";
    // The double goes back through the reference parameter, and a second call replaces the
    // caller's pointer.
    vectorial = new VectorialQueMira(m, lienzo_);
    m->Vector_Map = vectorial;
    DString error;
    EXPECT_TRUE(set_.Add_Map(m, 0, error, nullptr, nullptr, nullptr)) << Texto(error);
    return m;
  }
  void Pinta(TParamsPintaMapas* p = nullptr, TParamsSubTDib* sub = nullptr) {
    // Fresh parameters for each call, so no result of an earlier paint is carried in when the
    // caller gives none.
    TParamsPintaMapas propios;
    Paint_Maps(set_, vista_, p != nullptr ? *p : propios, sub);
  }
  int Cuenta(uint32_t rgb) const { return lienzo_.Cuenta(C565(rgb)); }

  // Members are destroyed in reverse order: the set and its maps go before the canvas, which the
  // vector doubles and the view refer to.
  Lienzo lienzo_;
  TProyeccion utm_;
  IDC_QuorvGPS vista_;
  TCjtoCharts set_{nullptr};
};

TEST_F(PintaMapas, AHiddenSetPaintsOnlyTheBackground) {
  ASSERT_NE(Abre("a", 1000, 600, 1.0, kRojo), nullptr);
  // The map would fill the view, so a single red pixel would show that the hidden set had been
  // painted.
  set_.flags &= ~TElementoGPS::kFlagVisible;
  struct Caso {
    int noche;
    uint32_t fondo;
  };
  // The background depends on night vision, and it must fill all 384000 pixels in both cases.
  for (Caso c : {Caso{0, 0xCCCC99}, Caso{1, 0x000000}}) {
    TConfig::Global().Vision_Nocturna = c.noche;
    lienzo_.Fill(0xFFFF);
    Pinta();
    EXPECT_EQ(Cuenta(c.fondo), kAncho * kAlto) << c.noche;
  }
  // Without clearing nothing at all is drawn.
  lienzo_.Fill(0xFFFF);
  TParamsPintaMapas sin_fondo;
  sin_fondo.clear = 0;
  Pinta(&sin_fondo);
  EXPECT_EQ(lienzo_.Cuenta(0xFFFF), kAncho * kAlto);
}

TEST_F(PintaMapas, ADetailedRasterThatCoversTheViewIsTheOnlyOnePainted) {
  TMapa* grueso = Abre("grueso", 300, 200, 4.0, kRojo);
  TMapa* fino = Abre("fino", 1000, 600, 1.0, kAzul);
  ASSERT_TRUE(grueso && fino);
  // The finer map comes first in the drawing list although it was added second.
  ASSERT_EQ(&set_.Drawn_Maps[0], fino);
  Pinta();
  EXPECT_EQ(Cuenta(kAzul), kAncho * kAlto);
  // A Last_Paint of 0 means the coarse map was not painted at all, not merely covered.
  EXPECT_EQ(grueso->Last_Paint, 0u);
  EXPECT_EQ(vista_.raster_mode, 0);
  EXPECT_EQ(vista_.drawn_content, 1);

  // Semi-transparent, the top raster lets the one below show.
  fino->Semi_Transparent = 1;
  // 128 of 255 leaves about half of each colour, so red and blue both come out near 128. The
  // tolerance of 16 leaves room for the 5-bit channels, whose steps are 8.
  fino->Alpha = 128;
  lienzo_.Fill(0xFFFF);
  Pinta();
  EXPECT_NE(grueso->Last_Paint, 0u);
  TColorIG const mezcla = lienzo_.r.GetPixel(TPointIG(kAncho / 2, kAlto / 2));
  EXPECT_NEAR(mezcla.Red(), 128, 16);
  EXPECT_NEAR(mezcla.Blue(), 128, 16);

  // A detailed raster that covers only part of the view: the coarse one is drawn below it.
  set_.Vacia();
  grueso = Abre("grueso", 300, 200, 4.0, kRojo);
  fino = Abre("fino", 200, 100, 1.0, kAzul);
  ASSERT_TRUE(grueso && fino);
  lienzo_.Fill(0xFFFF);
  Pinta();
  // At 1 m per pixel the map takes 200 x 100 = 20000 pixels, which leaves 364000 for the coarse
  // one. The 700 allows about one pixel along its outline, which is 600 long.
  EXPECT_NEAR(Cuenta(kAzul), 200 * 100, 700);
  EXPECT_NEAR(Cuenta(kRojo), kAncho * kAlto - 200 * 100, 700);
}

TEST_F(PintaMapas, VectorMapsAreDrawnLastOverTheRasters) {
  TConfig::Global().MapsMaxNumber = 0;
  ASSERT_NE(Abre("grueso", 300, 200, 4.0, kRojo), nullptr);
  ASSERT_NE(Abre("fino", 200, 100, 1.0, kAzul), nullptr);
  VectorialQueMira* vectorial = nullptr;
  Vectorial(vectorial);
  Pinta();
  ASSERT_EQ(vectorial->pintados, 1);
  // The blue of the detailed raster was already at the centre when the vector map painted, so the
  // rasters came first.
  EXPECT_EQ(vectorial->debajo, C565(kAzul));
  EXPECT_EQ(vectorial->modo_raster, 2);
  EXPECT_EQ(vectorial->contenido, 1);
  // An override is stored as given.
  TParamsPintaMapas p;
  p.modo_raster = 7;
  Pinta(&p);
  // The override reaches the context and stays there after the paint, and the vector map sees it
  // too.
  EXPECT_EQ(vista_.raster_mode, 7);
  EXPECT_EQ(vectorial->modo_raster, 7);
  // A vector map alone: no raster mode, nothing drawn below.
  set_.Vacia();
  Vectorial(vectorial);
  Pinta();
  EXPECT_EQ(vectorial->modo_raster, 0);
  EXPECT_EQ(vectorial->contenido, 0);
}

TEST_F(PintaMapas, HillShadingPaintsTheReliefAgainAfterARasterPainted) {
  TRelieves relieves(nullptr);
  set_.Relief_Set = &relieves;
  TConfig::Global().DrawMapsShadingRelief = true;
  Pintar_Grid_Todo_DEM_Setting() = true;
  // The first round has a raster in view. The second moves it 100 km east, out of the view, so
  // that only the relief is left to paint.
  for (bool raster_visible : {true, false}) {
    // The drawing order holds the reliefs: they leave it before they are deleted.
    relieves.Own_Reliefs.Clear(true);
    relieves.Rebuild_All();
    set_.Vacia();
    double const x = raster_visible ? kX : kX + 100000;
    TMapa* a = Abre("a", 200, 100, 1.0, kRojo, x);
    ASSERT_NE(a, nullptr);
    auto* r = new TRelieve(&relieves);
    // 300 x 200 pixels of 4 m from this corner reach 600 m and 400 m to each side of the centre,
    // so the relief covers the view.
    ASSERT_TRUE(Lee_Mapa(*r, "r", 300, 200, kX - 600, kY + 400, 4.0, [](int, int) { return 0x00FF00u; }));
    DString error;
    ASSERT_TRUE(r->TMapa::Load_Image(1, error, nullptr, 0, nullptr, nullptr)) << Texto(error);
    // Replaced only after the load, which gives the relief the image that the recorder goes into.
    VisorGrabador* visor = Graba(*r);
    // Without any raster painted, the relief's own paint fails too.
    visor->dibuja = raster_visible;
    relieves.Own_Reliefs.Insert(r);
    set_.Refresh_Draw_List();
    ASSERT_EQ(set_.Drawn_Maps.Count(), 2);
    Pinta();
    if (raster_visible) {
      // The relief paints once as a map and once more as shading over the raster; the two calls
      // are told apart by their alpha and shading mode.
      ASSERT_EQ(visor->llamadas, 2);
      EXPECT_EQ(visor->alphas, (std::vector<int>{255, 257}));
      EXPECT_EQ(visor->sombreados, (std::vector<int>{1, 2}));
      EXPECT_EQ(vista_.drawn_content, 3);
    } else {
      EXPECT_EQ(visor->llamadas, 1);
    }
    // The value passed for the second paint must not stay on the relief.
    EXPECT_EQ(r->Alpha, 255);
  }
  // Without the setting, no second paint.
  TConfig::Global().DrawMapsShadingRelief = false;
  // A new recorder counts from zero and draws by default, so a single call is due to the setting
  // and not to a failed paint.
  VisorGrabador* visor = Graba(relieves.Own_Reliefs[0]);
  Pinta();
  EXPECT_EQ(visor->llamadas, 1);
}

TEST_F(PintaMapas, InA3DViewWithADepthPlaneTheFirstRasterThatPaintsIsTheOnlyOne) {
  TMapa* grueso = Abre("grueso", 300, 200, 4.0, kRojo);
  TMapa* fino = Abre("fino", 200, 100, 1.0, kAzul);
  ASSERT_TRUE(grueso && fino);
  VisorGrabador* v_grueso = Graba(*grueso);
  VisorGrabador* v_fino = Graba(*fino);
  vista_.tilt = 0.6f;
  vista_.mode = 2;
  vista_.PlacePointAt(vector3D(kX, kY, 0.0), nullptr, 1.0f, nullptr);
  vista_.UpdateView();
  vista_.ComputeVisibleArea();
  // Set again after the view calls, so that the paint finds this mode whatever they left in it.
  vista_.mode = 2;
  Pinta();
  // The detailed map covers only 200 x 100 pixels, yet the coarse one is not asked. In a flat view
  // it would be painted below.
  EXPECT_EQ(v_fino->llamadas, 1);
  EXPECT_EQ(v_grueso->llamadas, 0);
  // The first one failing, the next is tried.
  fino->flags &= ~TElementoGPS::kFlagVisible;
  Pinta();
  EXPECT_EQ(v_grueso->llamadas, 1);
  EXPECT_EQ(vista_.drawn_content, 1);
}

TEST_F(PintaMapas, TheLastResultCarriesTheEarliestGridRefresh) {
  TMapa* a = Abre("a", 200, 100, 1.0, kRojo);
  ASSERT_NE(a, nullptr);
  // Only the recorder sets this value, so finding it in the caller's parameters shows that it came
  // all the way back from the viewer.
  Graba(*a)->refresco = 4321;
  TParamsPintaMapas p;
  Pinta(&p);
  EXPECT_EQ(p.ultimo_resultado, 4321);
}

TEST_F(PintaMapas, AColourKeyOfTheMapIsUsedOnlyAmongSeveralMapsAndTheCallersComesBack) {
  TMapa* a = Abre("a", 200, 100, 1.0, kRojo);
  ASSERT_NE(a, nullptr);
  a->Transparent_Colour = 0x00FF00;
  VisorGrabador* visor = Graba(*a);
  TColorIG propia(1, 2, 3);
  TParamsSubTDib sub;
  sub.color_transparente = &propia;
  TParamsPintaMapas p;
  // The last argument is the number of maps. With 1 the caller's key is passed on; with 2 the
  // map's own replaces it for that paint only.
  EXPECT_TRUE(Paint_One_Map(vista_, *a, p, &sub, 1));
  EXPECT_TRUE(Paint_One_Map(vista_, *a, p, &sub, 2));
  ASSERT_EQ(visor->claves.size(), 2u);
  EXPECT_EQ(visor->claves[0], static_cast<int64_t>(propia.color));
  EXPECT_EQ(visor->claves[1], 0x00FF00);
  // The pointer itself is compared: the caller's key must be back, not a copy of its colour.
  EXPECT_EQ(sub.color_transparente, &propia);
}

TEST_F(PintaMapas, SlowPaintsAreLoggedTenTimesAtMost) {
  std::string const log = dir + "/lento.log";
  TRegistra registro(log.c_str(), true, true, true, true);
  TRegistra::Set_Comun(&registro);
  TMapa* a = Abre("a", 200, 100, 1.0, kRojo);
  ASSERT_NE(a, nullptr);
  VisorGrabador* visor = Graba(*a);
  TParamsPintaMapas p;
  // The common log holds other lines too: the slow paints are counted by their own.
  std::string const linea = "\r\nSlowRepaint Pinta_Mapa_Raster_pda : 3001 a.map\n";
  // Counts by the word alone and moves one character on after each find, so that the same entry is
  // not found twice.
  auto lineas = [&] {
    std::string const t = quorv_test::ReadFileBytes(log);
    int n = 0;
    for (size_t i = t.find("SlowRepaint"); i != std::string::npos; i = t.find("SlowRepaint", i + 1)) ++n;
    return n;
  };
  // The count belongs to the process, not to this test, so everything below is relative to it.
  // There must be room left under the limit of ten.
  int32_t const antes = Slow_Paints_Logged();
  ASSERT_LT(antes, 10);
  // Exactly 3000 ms is not slow yet; 3001 is the first duration that is logged.
  visor->duracion = 3000;
  Paint_One_Map(vista_, *a, p, nullptr, 1);
  EXPECT_EQ(Slow_Paints_Logged(), antes);
  EXPECT_EQ(lineas(), 0);
  visor->duracion = 3001;
  Paint_One_Map(vista_, *a, p, nullptr, 1);
  EXPECT_EQ(Slow_Paints_Logged(), antes + 1);
  EXPECT_EQ(lineas(), 1);
  EXPECT_NE(quorv_test::ReadFileBytes(log).find(linea), std::string::npos);
  while (Slow_Paints_Logged() < 10) Paint_One_Map(vista_, *a, p, nullptr, 1);
  // If two had been logged before, this test adds eight. The next paint is just as slow but
  // changes neither the counter nor the file.
  EXPECT_EQ(lineas(), 10 - antes);
  Paint_One_Map(vista_, *a, p, nullptr, 1);
  EXPECT_EQ(Slow_Paints_Logged(), 10);
  EXPECT_EQ(lineas(), 10 - antes);
  // The log is a local of this test, so it must stop being the common one before it is destroyed.
  TRegistra::Set_Comun(nullptr);
}

TEST_F(PintaMapas, LoadingStatusOfOnDemandMaps) {
  TConfig::Global().MapsMaxNumber = 0;
  TMapa* a = Abre("a", 200, 100, 1.0, kRojo);
  TMapa* b = Abre("b", 200, 100, 1.0, kAzul, kX + 50);
  ASSERT_TRUE(a && b);
  Graba(*a);
  Graba(*b);
  for (TMapa* m : {a, b}) {
    m->Last_Paint = g_tick;
    // Negative progress goes through the same scaling to percent: -0.01 comes out as -1.
    m->Load_Progress_2 = -0.01f;
  }
  a->Load_Progress = 0.4f;
  b->Load_Progress = 1.0f;
  float media = 0, media_2 = 0;
  DString nombres;
  bool refresco = true;
  EXPECT_TRUE(Get_Loading_Status(set_, media, nombres, media_2, refresco, &vista_));
  // (0.4 + 1.0) / 2 gives 70 percent. Only the unfinished map is named, with a space after the
  // name.
  EXPECT_FLOAT_EQ(media, 70.0f);
  EXPECT_FLOAT_EQ(media_2, -1.0f);
  EXPECT_EQ(Texto(nombres), "a.map ");
  EXPECT_FALSE(refresco);
  a->Load_Progress = 1.0f;
  EXPECT_FALSE(Get_Loading_Status(set_, media, nombres, media_2, refresco, &vista_));
  EXPECT_FLOAT_EQ(media, 100.0f);
  // Not painted for 10001 ms: counted complete from its image object.
  a->Load_Progress = 0.4f;
  // One millisecond over ten seconds. Its progress of 0.4 no longer counts, so the mean is 100 and
  // no name is given.
  a->Last_Paint = g_tick - 10001;
  EXPECT_FALSE(Get_Loading_Status(set_, media, nombres, media_2, refresco, &vista_));
  EXPECT_FLOAT_EQ(media, 100.0f);
  EXPECT_EQ(Texto(nombres), "");
  // A map whose reload time passed since its load loads its image again.
  a->Reload_Time = 60.0;
  // Loaded 61 s ago with a reload time of 60 s, this map is due and its load time moves to now.
  // The other, at 59 s, keeps its own.
  a->Load_Time.Set_Unix_Seconds(g_utc - 61.0);
  b->Reload_Time = 60.0;
  b->Load_Time.Set_Unix_Seconds(g_utc - 59.0);
  Get_Loading_Status(set_, media, nombres, media_2, refresco, &vista_);
  EXPECT_TRUE(refresco);
  EXPECT_NEAR(a->Load_Time.Unix_Seconds(), g_utc, 1.0);
  EXPECT_NEAR(b->Load_Time.Unix_Seconds(), g_utc - 59.0, 1.0);
  // With reliefs not shown as maps, the relief set's on-demand reliefs count by themselves.
  TRelieves relieves(nullptr);
  set_.Relief_Set = &relieves;
  TConfig::Global().Dems_as_Maps = false;
  // The drawing list is built again so that it follows the relief set and the setting just
  // changed.
  set_.Refresh_Draw_List();
  auto* r = new TRelieve(&relieves);
  ASSERT_TRUE(Lee_Mapa(*r, "r", 100, 100, kX, kY, 1.0, [](int, int) { return 0x00FF00u; }));
  DString error;
  ASSERT_TRUE(r->TMapa::Load_Image(1, error, nullptr, 0, nullptr, nullptr)) << Texto(error);
  // A relief without grid is empty: this one has a grid, whose samples are not asked for here.
  r->Grid = new Tdem(r, r);
  Graba(*r);
  r->Load_Progress = 0.1f;
  relieves.Own_Reliefs.Insert(r);
  relieves.Rebuild_All();
  // Reloading is switched off and both maps count as just painted and complete, so that only the
  // relief is still loading.
  a->Reload_Time = b->Reload_Time = 0.0;
  a->Last_Paint = b->Last_Paint = g_tick;
  a->Load_Progress = b->Load_Progress = 1.0f;
  EXPECT_TRUE(Get_Loading_Status(set_, media, nombres, media_2, refresco, &vista_));
  // Three are averaged now: (0.1 + 1.0 + 1.0) / 3 gives 70 percent.
  EXPECT_FLOAT_EQ(media, 70.0f);
  EXPECT_EQ(Texto(nombres), "r.map ");
  // The relief is deleted and the relief set rebuilt before the map set lets go of it, so no list
  // keeps a pointer to it.
  relieves.Own_Reliefs.Clear(true);
  relieves.Rebuild_All();
  set_.Relief_Set = nullptr;
  // Nothing visible: no answer.
  set_.Vacia();
  EXPECT_FALSE(Get_Loading_Status(set_, media, nombres, media_2, refresco, &vista_));
}

}  // namespace
