#include "engine/graphics/idc_coord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/facade/config_rtng.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/proyeccion_virtual.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/geo/entorno_geo.h"
#include "tests/geo/vista_plano.h"
#include "tests/graphics/recording_driver.h"
#include "tests/support/test_env.h"

namespace {

constexpr int kAncho = 320;
constexpr int kAlto = 240;

// A map view reduced to what the context reads of it: the zoom scale and the view matrices of a
// north-up plan view or of a tilted camera.
class VistaMapa : public IDCcoord {
 public:
  VistaMapa() {
    view_width = kAncho;
    view_height = kAlto;
  }

  float GetScale() override { return escala; }

  // Screen = centre of the view + (projected - centre) x scale, y down.
  void Plano(vector2D const& centro, float s) {
    escala = s;
    target = vector3D(centro.x, centro.y, 0.0);
    eye = vector3D(centro.x, centro.y, 1000.0);
    TMatrices3 m;
    m.ground.SetRow(0, vector3D(s, 0.0, kAncho / 2.0 - s * centro.x));
    m.ground.SetRow(1, vector3D(0.0, -s, kAlto / 2.0 + s * centro.y));
    m.ground.SetRow(2, vector3D(0.0, 0.0, 1.0));
    EXPECT_TRUE(m.ground.Invert(m.inverse));
    mode = 0;
    SetMatrices3(m);
  }

  // A camera looking north at the centre from `distancia` metres, `elevacion` radians above the
  // ground, through the view's field of view, in the heights mode.
  void Inclinada(vector2D const& centro, double distancia, double elevacion, float s) {
    escala = s;
    geo_test::Camara_Inclinada(*this, vector3D(centro.x, centro.y, 0.0), distancia, elevacion, kAncho, kAlto);
  }

  float escala = 1.0f;
};

TPuntoCoord Grados(double lon, double lat) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat));
  return p;
}

TProyeccion* Utm31N() {
  auto* p = new TProyeccion();
  p->Create(0);
  p->Set_Zone(('T' << 8) | 31);
  return p;
}

// A projection whose copies report their destruction: each carries the tag of the definition it
// was copied from, and tags tell definitions apart.
std::vector<int> g_destruidas;

class ProyeccionContada : public TProyeccionVirtual {
 public:
  explicit ProyeccionContada(int tag) : TProyeccionVirtual(900), tag_(tag) {}
  ~ProyeccionContada() override { g_destruidas.push_back(tag_); }

  bool Forward(TPuntoGrados const& g, vector3D& salida, int) override {
    salida = vector3D(g.lon * 1000.0, g.lat * 1000.0, 0.0);
    return true;
  }
  bool Inverse(vector3D const& p, TPuntoGrados& g, int) override {
    g = TPuntoGrados(p.x / 1000.0, p.y / 1000.0);
    return true;
  }
  DString Short_Name() override { return DString("count"); }
  DString Display_Name() override { return DString("count"); }
  void Write_Params(DString& texto) override {
    texto = "";
    texto << tag_;
  }
  TProyeccionVirtual* Clone() override { return new ProyeccionContada(tag_); }

 private:
  int tag_;
};

class Definicion : public TProyeccion {
 public:
  explicit Definicion(int tag) { Attach(new ProyeccionContada(tag)); }
};

// UTM needs the shipped datums.
using IDCcoordTest = geo_test::ConDatums;

TEST_F(IDCcoordTest, WithoutAProjectionEveryGeographicOperationFails) {
  VistaMapa dc;
  dc.Plano(vector2D(0, 0), 1.0f);
  EXPECT_EQ(dc.GetProjection(), nullptr);
  EXPECT_EQ(dc.GetProjectionId(), 0);
  vector2D s(1, 1);
  EXPECT_FALSE(dc.CoordToScreen(Grados(1.5, 42.5), s));
  EXPECT_EQ(s.x, -10000.0);
  EXPECT_EQ(s.y, -10000.0);
  TPuntoCoord p = Grados(1, 1);
  EXPECT_FALSE(dc.PixelToCoord(TPointIG(10, 10), p));
  EXPECT_FALSE(p.Rellenado());
  EXPECT_FALSE(dc.GetCenterCoord().Rellenado());
  float escala = 0;
  EXPECT_FALSE(dc.GetCenterAndScale(p, escala));
  EXPECT_EQ(escala, 1.0f);
  EXPECT_FALSE(dc.ComputeVisibleArea());
  // An empty definition is no projection either.
  TProyeccion vacia;
  dc.SetProjection(vacia);
  EXPECT_EQ(dc.GetProjection(), nullptr);
  EXPECT_EQ(dc.GetProjectionId(), 0);
}

TEST_F(IDCcoordTest, UnsetPointConvertsToTheFailureValue) {
  VistaMapa dc;
  std::unique_ptr<TProyeccion> utm(Utm31N());
  dc.SetProjection(*utm);
  dc.Plano(vector2D(400000, 4700000), 0.1f);
  vector2D s;
  EXPECT_FALSE(dc.CoordToScreen(TPuntoCoord(), s));
  EXPECT_EQ(s.x, -10000.0);
  EXPECT_EQ(s.y, -10000.0);
  TPointIG px;
  EXPECT_FALSE(dc.CoordToPixel(TPuntoCoord(), px));
  EXPECT_EQ(px, TPointIG(-10000, -10000));
  vector3D s3;
  EXPECT_FALSE(dc.CoordToScreen3D(TPuntoCoord(), s3));
  EXPECT_EQ(s3.z, 1.0);
  TPuntoCoordE e;
  EXPECT_FALSE(dc.CoordEToScreen(e, s));
  EXPECT_EQ(s.x, -10000.0);
}

TEST_F(IDCcoordTest, ReplacedProjectionsStayAliveUpToTen) {
  g_destruidas.clear();
  {
    VistaMapa dc;
    dc.SetProjection(Definicion(0));
    TProyeccion* actual = dc.GetProjection();
    ASSERT_NE(actual, nullptr);
    EXPECT_TRUE(actual->Is_Metric());
    EXPECT_NE(dc.GetProjectionId(), 0);
    dc.SetProjection(Definicion(0));
    EXPECT_EQ(dc.GetProjection(), actual);
    EXPECT_EQ(dc.Retired_Projections(), 0);
    for (int i = 1; i <= 10; ++i) dc.SetProjection(Definicion(i));
    EXPECT_EQ(dc.Retired_Projections(), 10);
    g_destruidas.clear();
    dc.SetProjection(Definicion(11));
    // The oldest retired (the first set) went; the definition's own copy too.
    EXPECT_EQ(g_destruidas, (std::vector<int>{0, 11}));
    EXPECT_EQ(dc.Retired_Projections(), 10);
    g_destruidas.clear();
  }
  // The context frees the current one and every retired one.
  EXPECT_EQ(g_destruidas.size(), 11u);
}

TEST_F(IDCcoordTest, IsRectVisibleIn2DByTheCornerPixels) {
  VistaMapa dc;
  Definicion def(1);
  dc.SetProjection(def);
  // One pixel per projected metre, 1000 metres per degree: pixel x = lon x 1000 - 44680 and pixel
  // y = 22620 - lat x 1000; 45 and 22.5 degrees are exact in a compact point.
  dc.Plano(vector2D(44840, 22500), 1.0f);
  struct Caso {
    double lon1, lat1, lon2, lat2;
    bool visible;
  } const casos[] = {
      {44.8, 22.5, 44.9, 22.55, true},       // inside
      {45.0, 22.5, 45.0, 22.55, false},      // all four on the right edge (x = 320)
      {44.9995, 22.5, 45.1, 22.55, true},    // one column inside
      {44.5, 22.5, 44.68, 22.55, false},     // on or beyond the left edge
      {44.8, 22.62, 44.9, 22.7, false},      // above (y <= 0)
      {44.8, 22.3, 44.9, 22.379, false},     // below (y >= 240)
      {44.0, 22.0, 46.0, 23.0, true},        // around the whole view
  };
  for (Caso const& c : casos) {
    TRectCoord area(Grados(c.lon1, c.lat1), Grados(c.lon2, c.lat2));
    EXPECT_EQ(dc.IsRectVisible(area), c.visible) << c.lon1 << " " << c.lat1;
  }
  EXPECT_FALSE(dc.IsRectVisible(TRectCoord()));
  std::vector<std::string> log;
  dc.driver = new RecordingDriver(&log);
  EXPECT_TRUE(dc.IsRectVisible(TRectCoord(Grados(45.0, 22.5), Grados(45.0, 22.55))));
  // Without a projection the pixel test still answers: nothing converts, nothing is visible.
  delete dc.driver;
  dc.driver = nullptr;
  dc.DeleteProjection();
  EXPECT_FALSE(dc.IsRectVisible(TRectCoord(Grados(44.8, 22.5), Grados(44.9, 22.55))));
}

TEST_F(IDCcoordTest, PlanScalesAndRowScale) {
  VistaMapa dc;
  std::unique_ptr<TProyeccion> utm(Utm31N());
  dc.SetProjection(*utm);
  dc.Plano(vector2D(400000, 4700000), 0.25f);
  EXPECT_FLOAT_EQ(dc.UnitsPerPixel(), 4.0f);
  EXPECT_EQ(dc.UnitsPerPixelFixed(0, 0), 1024);
  EXPECT_FLOAT_EQ(dc.ScaleAtCoord(Grados(1.5, 42.5)), 0.25f);
  // Before the first update the fixed form falls back to the zoom scale.
  EXPECT_EQ(dc.GetScaleAtRow16(0), 65536 / 4);
  EXPECT_EQ(dc.GetScaleFracBits(), 16);
  dc.UpdateRowScale();
  // The rows differ only by the compact points' resolution.
  EXPECT_NEAR(dc.row_scale_a, 0.0f, 1e-6f);
  EXPECT_NEAR(dc.row_scale_b, 0.25f, 1e-5f);
  EXPECT_NEAR(dc.GetScaleAtRow(200), 0.25f, 1e-5f);
  EXPECT_EQ(dc.GetScaleFracBits(), 24);
  EXPECT_NEAR(dc.GetScaleAtRow16(0), 0.25 * (1 << 24), 200.0);
  EXPECT_NEAR(dc.GetScaleAt3D(0, 0, 0, 5), 0.25f, 1e-5f);
  int bits = 0;
  EXPECT_EQ(dc.GetUnitsPerPixelAt3D(0, 0, 0, 5, bits), 1024);
  EXPECT_EQ(bits, 8);
  dc.escala = 1e-6f;
  EXPECT_EQ(dc.UnitsPerPixel(), 0.0f);
}

TEST_F(IDCcoordTest, DepthIsLimitedToTwentyTimesTheEyeHeight) {
  VistaMapa dc;
  dc.mode = 1;
  dc.eye = vector3D(0, 0, 50);
  dc.extended_quad[0] = vector2D(0, 5000);
  dc.extended_quad[1] = vector2D(100, 5000);
  dc.extended_quad[2] = vector2D(100, 0);
  dc.extended_quad[3] = vector2D(0, 0);
  dc.LimitVisibleDepth(0.0f);
  EXPECT_NEAR(dc.extended_quad[0].y, 2000.0, 1e-9);
  EXPECT_NEAR(dc.extended_quad[1].y, 2000.0, 1e-9);
  EXPECT_EQ(dc.extended_quad[1].x, 100.0);
  EXPECT_EQ(dc.extended_bounds.top, 2000.0);
  EXPECT_EQ(dc.far_distance, 1000.0f);
  EXPECT_EQ(dc.near_distance, 1.0f);
  // With heights the depth range follows: far the larger of the depth and twice the height.
  dc.mode = 2;
  dc.camera_distance = 1500.0f;
  dc.target = vector3D(0, 1000, 0);
  dc.near_reference = vector3D(0, 0, 0);
  dc.LimitVisibleDepth(0.0f);
  EXPECT_FLOAT_EQ(dc.far_distance, 3000.0f);
  EXPECT_FLOAT_EQ(dc.near_distance, 25.0f);
  // The plan view keeps what it has.
  dc.mode = 0;
  dc.extended_quad[0] = vector2D(0, 5000);
  dc.LimitVisibleDepth(0.0f);
  EXPECT_EQ(dc.extended_quad[0].y, 5000.0);
}

TEST_F(IDCcoordTest, HeightsCutTheGroundRays) {
  VistaMapa dc;
  dc.mode = 2;
  dc.eye = vector3D(0, 0, 100);
  dc.visible_quad[0] = vector2D(0, 1000);
  dc.visible_quad[1] = vector2D(100, 1000);
  dc.visible_quad[2] = vector2D(100, 100);
  dc.visible_quad[3] = vector2D(0, 100);
  dc.bottom_centre = vector2D(50, 100);
  dc.FitVisibleAreaToHeights(50, 0);
  EXPECT_EQ(dc.terrain_high, 50);
  EXPECT_NEAR(dc.extended_quad[0].y, 500.0, 1e-9);
  EXPECT_NEAR(dc.extended_quad[1].x, 50.0, 1e-9);
  EXPECT_NEAR(dc.extended_quad[2].y, 100.0, 1e-9);
  EXPECT_NEAR(dc.near_reference.x, 50.0, 1e-9);
  // An eye on the ground sees every ray parallel to the planes: the corners stay.
  dc.eye = vector3D(0, 0, 0);
  dc.extended_quad[0] = vector2D(7, 7);
  dc.FitVisibleAreaToHeights(50, 0);
  EXPECT_EQ(dc.extended_quad[0].x, 7.0);
}

class TiltedViewTest : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    Fov_Perspective_Angle_Setting() = 90.0f;
    utm_.reset(Utm31N());
    dc_.SetProjection(*utm_);
    dc_.Inclinada(centro_, 600.0, 30.0 * M_PI / 180.0, 0.5f);
    dc_.UpdateRowScale();
  }
  void TearDown() override {
    Fov_Perspective_Angle_Setting() = 60.0f;
    geo_test::ConDatums::TearDown();
  }

  // Pixels per metre along the row, measured on the ground over 100 pixels.
  double Medida(int fila) {
    TPuntoCoord a, b;
    EXPECT_TRUE(dc_.PixelToCoord(TPointIG(kAncho / 2, fila), a));
    EXPECT_TRUE(dc_.PixelToCoord(TPointIG(kAncho / 2 + 100, fila), b));
    return 100.0 / a.Distance(b, 0);
  }

  vector2D const centro_{400000.0, 4700000.0};
  std::unique_ptr<TProyeccion> utm_;
  VistaMapa dc_;
};

TEST_F(TiltedViewTest, RowScaleLineMatchesGroundDistances) {
  EXPECT_EQ(dc_.horizon_row, 51);
  EXPECT_FLOAT_EQ(dc_.focal, -120.0f);
  for (int fila : {120, 200}) {
    double const medida = Medida(fila);
    EXPECT_NEAR(dc_.GetScaleAtRow(fila), medida, medida * 1e-3) << fila;
    EXPECT_NEAR(dc_.GetScaleAtRow16_64(fila) / std::ldexp(1.0, dc_.GetScaleFracBits()), medida, medida * 2e-3) << fila;
  }
  TPuntoCoord centro;
  ASSERT_TRUE(dc_.PixelToCoord(TPointIG(kAncho / 2, 150), centro));
  EXPECT_NEAR(dc_.ScaleAtCoord(centro), dc_.GetScaleAtRow(150), 1e-3);
  // The camera's own scale: behind it none, right in front of it at most 3.
  vector3D const delante = (dc_.target - dc_.eye) / vector3D::Distance(dc_.target, dc_.eye);
  vector3D const detras = dc_.eye - delante * 100.0;
  vector3D const cerca = dc_.eye + delante * 2.0;
  EXPECT_EQ(dc_.GetScaleAt3D(TruncaIG(detras.x), TruncaIG(detras.y), TruncaIG(detras.z), 0), 1e-6f);
  EXPECT_EQ(dc_.GetScaleAt3D(TruncaIG(cerca.x), TruncaIG(cerca.y), TruncaIG(cerca.z), 0), 3.0f);
  int const tx = TruncaIG(dc_.target.x), ty = TruncaIG(dc_.target.y);
  EXPECT_NEAR(dc_.GetScaleAt3D(tx, ty, 0, 0), 120.0 / 600.0, 1e-3);
  int bits = 0;
  EXPECT_NEAR(dc_.GetUnitsPerPixelAt3D(tx, ty, 0, 0, bits), 256 * 5, 2);
  EXPECT_EQ(bits, 8);
}

TEST_F(TiltedViewTest, SymbolIn3DIsABillboardOnlyWithADriver) {
  dc_.DrawSymbol3D(dc_.target, TDibIGyMask(), 6);
  std::vector<std::string> log;
  dc_.driver = new RecordingDriver(&log);
  TfloatConfig z(2.0f);
  Bind_IDCcoord_Settings(nullptr, &z, nullptr);
  TDibIGyMask simbolo;
  dc_.DrawSymbol3D(vector3D(400000, 4700000, 0), simbolo, 6);
  Bind_IDCcoord_Settings(nullptr, nullptr, nullptr);
  delete dc_.driver;
  dc_.driver = nullptr;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "DrawBillboard 400000,4700000,0 0.200 0.00 0.00 0.50 6");
}

// The integer depth row serves coordinates near its origin (its terms are whole 1/256ths).
TEST_F(TiltedViewTest, UnitsPerPixelThroughTheIntegerDepthRow) {
  VistaMapa dc;
  dc.Inclinada(vector2D(1000, 1000), 600.0, 30.0 * M_PI / 180.0, 0.5f);
  dc.UpdateRowScale();
  dc.depth_row_ready = true;
  int bits = 0;
  EXPECT_NEAR(dc.GetUnitsPerPixelAt3D(1000, 1000, 0, 0, bits), 256 * 5, 16);
  EXPECT_EQ(bits, 8);
  dc.depth_row_ready = false;
  EXPECT_NEAR(dc.GetUnitsPerPixelAt3D(1000, 1000, 0, 0, bits), 256 * 5, 2);
}

TEST_F(TiltedViewTest, VisibleAreaStartsAtTheHorizonRow) {
  ASSERT_TRUE(dc_.ComputeVisibleArea());
  vector2D lejos, cerca;
  ASSERT_TRUE(dc_.cvar_inv_Pt_2D(TPointIG(0, dc_.horizon_row), lejos));
  ASSERT_TRUE(dc_.cvar_inv_Pt_2D(TPointIG(0, kAlto), cerca));
  // The ray at the horizon row reaches farther than 20 eye heights, so the depth stops there.
  double const limite = 20.0 * dc_.eye.z;
  vector2D d = lejos - cerca;
  vector2D const esperado = cerca + d * (limite / d.Length());
  EXPECT_NEAR(dc_.visible_quad[0].x, esperado.x, 1e-6);
  EXPECT_NEAR(dc_.visible_quad[0].y, esperado.y, 1e-6);
  EXPECT_NEAR(dc_.visible_quad[3].y, cerca.y, 1e-6);
  EXPECT_TRUE(dc_.visible_area.Is_Valid());
  EXPECT_TRUE(dc_.visible_area.Contains(dc_.GetCenterCoord()));
  EXPECT_GE(dc_.far_distance, limite - 1e-3);
}

TEST_F(TiltedViewTest, PixelsGoToTheGroundAndBack) {
  for (TPointIG const p : {TPointIG(10, 60), TPointIG(160, 120), TPointIG(300, 230), TPointIG(5, 239)}) {
    TPuntoCoord suelo;
    ASSERT_TRUE(dc_.PixelToCoord(p, suelo)) << p.x << "," << p.y;
    vector2D s;
    ASSERT_TRUE(dc_.CoordToScreen(suelo, s));
    EXPECT_NEAR(s.x, p.x, 0.5) << p.x << "," << p.y;
    EXPECT_NEAR(s.y, p.y, 0.5) << p.x << "," << p.y;
    TPointIG px;
    ASSERT_TRUE(dc_.CoordToPixel(suelo, px));
    EXPECT_LE(std::abs(px.x - p.x) + std::abs(px.y - p.y), 2);
  }
}

// Pixels of a 16-bit surface show where a symbol landed.
class SymbolTest : public ::testing::Test {
 protected:
  SymbolTest() : pixels_(kAncho * kAlto, 0) {
    raster_.SetBuffer(kAncho, kAlto, 565, pixels_.data());
    dc_.rasterizer = &raster_;
    simbolo_.Crea(24, 24, 16, false);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) simbolo_.Dib.SetPixel(x, y, TColorIG(0x0000FF), 255);
  }
  ~SymbolTest() override { Wpt_Icon_Scale_Setting() = 1.0f; }

  // The bounding box of the pixels of colour c; false when none has it.
  bool Caja(uint16_t c, TRectIG& caja) const {
    bool alguno = false;
    for (int y = 0; y < kAlto; ++y) {
      for (int x = 0; x < kAncho; ++x) {
        if (pixels_[y * kAncho + x] != c) continue;
        if (!alguno) caja = TRectIG(x, y, x + 1, y + 1);
        caja.left = std::min(caja.left, x);
        caja.top = std::min(caja.top, y);
        caja.right = std::max(caja.right, x + 1);
        caja.bottom = std::max(caja.bottom, y + 1);
        alguno = true;
      }
    }
    return alguno;
  }

  static constexpr uint16_t kRojo = 0xF800;
  std::vector<uint16_t> pixels_;
  TRasterizerZKV16s raster_;
  VistaMapa dc_;
  TDibIGyMask simbolo_;
};

// A 24 x 24 symbol: at most 16 x 16 when small, times display scale and "Wpt_Icon_Scale" (0 or less
// counts as 1), centred; one smaller than a pixel is not drawn.
TEST_F(SymbolTest, SizeFollowsDisplayScaleAndSetting) {
  struct Caso {
    int display;
    float escala;
    bool pequeno;
    bool dibujado;
    TRectIG caja;
  } const casos[] = {
      {2, 1.5f, true, true, TRectIG(76, 56, 124, 104)},
      {1, 0.0f, false, true, TRectIG(88, 68, 112, 92)},
      {1, -3.0f, true, true, TRectIG(92, 72, 108, 88)},
      {1, 0.01f, false, false, TRectIG()},
  };
  for (Caso const& c : casos) {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    dc_.display_scale = c.display;
    Wpt_Icon_Scale_Setting() = c.escala;
    dc_.DrawSymbol(TPointIG(100, 80), simbolo_, c.pequeno);
    TRectIG caja;
    ASSERT_EQ(Caja(kRojo, caja), c.dibujado) << c.escala;
    if (c.dibujado) {
      EXPECT_EQ(caja, c.caja) << c.escala;
    }
  }
}

// PROJ's cs2cs gives the UTM easting and northing of each point; in a north-up plan view the pixel
// is the offset from the view centre times the scale.
TEST_F(IDCcoordTest, PlanViewOverUtmMatchesCs2cs) {
  ASSERT_TRUE(quorv_test::HaveProgram("cs2cs")) << "peer cs2cs is missing: install the Debian package proj-bin";
  std::vector<vector2D> const lonlat = {{1.52, 42.51}, {1.60, 42.55}, {1.45, 42.47}, {1.53, 42.60}, {1.70, 42.45}};
  std::ostringstream entrada;
  entrada.precision(12);
  for (vector2D const& p : lonlat) entrada << p.x << ' ' << p.y << '\n';
  std::string const in = quorv_test::TempDir() + "/cs2cs.in";
  std::string const out = quorv_test::TempDir() + "/cs2cs.out";
  ASSERT_TRUE(quorv_test::WriteFileBytes(in, entrada.str()));
  ASSERT_EQ(quorv_test::RunCommand("cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=utm +zone=31 +datum=WGS84 < '" +
                                    in + "' > '" + out + "' 2>&1"),
            0)
      << quorv_test::ReadFileBytes(out);
  std::istringstream lector(quorv_test::ReadFileBytes(out));
  VistaMapa dc;
  std::unique_ptr<TProyeccion> utm(Utm31N());
  dc.SetProjection(*utm);
  vector2D const centro(380000.0, 4710000.0);
  float const escala = 0.02f;
  dc.Plano(centro, escala);
  for (vector2D const& p : lonlat) {
    double e = 0, n = 0, h = 0;
    ASSERT_TRUE(lector >> e >> n >> h) << "cs2cs gave too little";
    TPointIG px;
    ASSERT_TRUE(dc.CoordToPixel(Grados(p.x, p.y), px));
    EXPECT_NEAR(px.x, kAncho / 2.0 + (e - centro.x) * escala, 1.0) << p.x << " " << p.y;
    EXPECT_NEAR(px.y, kAlto / 2.0 - (n - centro.y) * escala, 1.0) << p.x << " " << p.y;
  }
}

}  // namespace
