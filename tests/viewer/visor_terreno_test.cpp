// The viewer as the terrain service of the 3D scene and of the elements, over the Andorra window of
// the SRTM fixtures loaded as the document's relief, against GDAL's reading of the same samples.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/gl3d/matriz3.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Waits (without sleeping) until the condition holds or 30 s have passed; the condition's last answer.
template <typename F>
bool Espera(F condicion) {
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::yield();
  }
  return true;
}

// The window's geometry (cell centres, degrees), as its header gives it.
constexpr double kLon0 = 1.41666666666667;
constexpr double kLat0 = 42.6666666666667;
constexpr double kPaso = 0.000833333333333333;

uint32_t g_tick = 50000;
uint32_t Tick() { return g_tick; }

class Terreno : public ::testing::Test {
 protected:
  void SetUp() override {
    dem_test::Carga_Catalogos();
    Set_Reloj_Vista(&Tick);
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_.elemento);
    visor_.Bind_Document(documento_);
    documento_->visor = &visor_;
    utm_.Create(0);
    utm_.Set_Zone(('T' << 8) | 31);
    visor_.idc.SetProjection(utm_);
    visor_.idc.view_width = 320;
    visor_.idc.view_height = 240;
  }
  void TearDown() override {
    visor_.Shutdown();
    delete documento_;
    Set_Reloj_Vista(nullptr);
  }
  void Carga_Relieve() {
    std::string const qdem = dem_test::Hace_Qdem(dem_test::kVentana, "andorra", "--cell 128x128 --encoding 9");
    std::string const nombre = quorv_test::Nombre(qdem).c_str();
    ASSERT_NE(documento_->Load_DEM(nombre.c_str(), 0, false, "/nothread", true), nullptr);
    ASSERT_TRUE(visor_.Has_Elevation());
    // The opening refreshed the view, which took the data's own projection: the cases are in UTM.
    visor_.idc.SetProjection(utm_);
  }
  // The final altitude at the point (waiting while its cells load).
  int32_t Altitud(TPuntoCoord const& p) {
    int32_t a = 0;
    EXPECT_TRUE(Espera([&] { return visor_.Get_Altitude(p, a) == 0; }));
    return a;
  }
  TPuntoCoord Geo(double lon, double lat) {
    TPuntoCoord p;
    p.Set_Grados(TPuntoGrados(lon, lat));
    return p;
  }
  TPuntoCoord Utm(double x, double y) {
    TPuntoCoord p;
    EXPECT_TRUE(utm_.Unproject(vector3D(x, y, 0.0), p, -1));
    return p;
  }
  // GDAL's sample of the window at cell (c, r).
  double Gdal(int c, int r) {
    char orden[256];
    std::snprintf(orden, sizeof orden, "gdallocationinfo -valonly %s %d %d", dem_test::kVentana.c_str(), c, r);
    std::string const v = dem_test::Salida(orden);
    EXPECT_FALSE(v.empty()) << orden;
    return v.empty() ? 0.0 : std::stod(v);
  }

  TVisor_QuorvGPSPocket visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
  TProyeccion utm_;
};

TEST_F(Terreno, WithoutAReliefThereIsNoGround) {
  EXPECT_FALSE(visor_.Has_Elevation());
  int32_t a = 123;
  EXPECT_EQ(visor_.Get_Altitude(Geo(1.5, 42.5), a), 0);
  EXPECT_EQ(a, -9999);
  vector3D p(380000.0, 4710000.0, 7.0);
  EXPECT_FALSE(visor_.Get_Altitude_At_Pixel(&p, 1));
  EXPECT_EQ(p.z, 7.0);
  TDibIG imagen;
  TMatriz4 m;
  uint32_t refresco = 5;
  float paso = 0.0f;
  EXPECT_FALSE(visor_.Render_Terrain_Image(imagen, m, 16, 16, 0, refresco, paso));
  EXPECT_EQ(refresco, 0u);
  uint8_t const puntos[3] = {1, 2, 3};
  int16_t alturas[1] = {0};
  uint32_t reintento = 9;
  EXPECT_FALSE(visor_.Fill_Terrain_Block(1, puntos, alturas, m, reintento));
  EXPECT_EQ(alturas[0], 0);
  EXPECT_EQ(reintento, 0u);
}

TEST_F(Terreno, AltitudesAreGdalsSamplesInterpolated) {
  ASSERT_TRUE(quorv_test::HavePeer("gdallocationinfo"));
  ASSERT_NO_FATAL_FAILURE(Carga_Relieve());
  struct Caso {
    int c, r;
    double fc, fr;  // fraction of the cell towards the next column and row
  };
  Caso const casos[] = {{10, 20, 0.0, 0.0}, {124, 83, 0.0, 0.0}, {200, 150, 0.5, 0.5}, {300, 250, 0.25, 0.75},
                        {359, 299, 0.0, 0.0}, {50, 100, 0.9, 0.1}};
  for (Caso const& k : casos) {
    double const lon = kLon0 + kPaso * (k.c + k.fc);
    double const lat = kLat0 - kPaso * (k.r + k.fr);
    double esperado = Gdal(k.c, k.r);
    if (k.fc != 0.0 || k.fr != 0.0) {
      double const arriba = Gdal(k.c, k.r) * (1 - k.fc) + Gdal(k.c + 1, k.r) * k.fc;
      double const abajo = Gdal(k.c, k.r + 1) * (1 - k.fc) + Gdal(k.c + 1, k.r + 1) * k.fc;
      esperado = arriba * (1 - k.fr) + abajo * k.fr;
    }
    // Whole metres, and float cell positions: within a metre.
    EXPECT_NEAR(Altitud(Geo(lon, lat)), esperado, 1.0) << k.c << "," << k.r;
  }
  // Outside the relief: no ground.
  int32_t a = 0;
  EXPECT_EQ(visor_.Get_Altitude(Geo(3.5, 40.0), a), 0);
  EXPECT_EQ(a, -9999);
  // A projected point of the view gets its height as z.
  TPuntoCoord const centro = Geo(kLon0 + kPaso * 124, kLat0 - kPaso * 83);
  vector3D p;
  ASSERT_TRUE(utm_.Project(centro, p, -1));
  ASSERT_TRUE(Espera([&] { return visor_.Get_Altitude_At_Pixel(&p, 1); }));
  EXPECT_NEAR(p.z, Gdal(124, 83), 1.0);
}

TEST_F(Terreno, TerrainImageHoldsTheReliefsHeightsAtTheGridNodes) {
  ASSERT_NO_FATAL_FAILURE(Carga_Relieve());
  // A block of 256 x 256 pixels over 1 km of the relief's middle.
  vector3D o;
  ASSERT_TRUE(utm_.Project(Geo(1.56, 42.54), o, -1));
  TMatriz4 bloque;
  bloque.SetRow(0, 1000.0 / 256, 0.0, 0.0, o.x);
  bloque.SetRow(1, 0.0, 1000.0 / 256, 0.0, o.y);
  TDibIG imagen;
  uint32_t refresco = 1;
  float paso = 0.0f;
  // While cells load the image asks to be made again 3 s later.
  ASSERT_TRUE(Espera([&] {
    EXPECT_TRUE(visor_.Render_Terrain_Image(imagen, bloque, 256, 256, 0, refresco, paso));
    if (refresco != 0) {
      EXPECT_EQ(refresco, g_tick + 3000);
    }
    return refresco == 0;
  }));
  ASSERT_EQ(imagen.Width(), 17);
  ASSERT_EQ(imagen.AHeight(), 17);
  EXPECT_EQ(imagen.Bits_Per_Pixel(), 16);
  for (int y = 0; y <= 16; y += 4) {
    for (int x = 0; x <= 16; x += 4) {
      int32_t const h = Altitud(Utm(o.x + x * 62.5, o.y + y * 62.5));
      EXPECT_NEAR(static_cast<double>(imagen.GetPixelIndex(x, y)), h, 1.0) << x << "," << y;
    }
  }
  // A block beyond the relief: every node missing, 0, and a retry.
  TMatriz4 fuera = bloque;
  fuera.m[0][3] += 200000.0;
  ASSERT_TRUE(visor_.Render_Terrain_Image(imagen, fuera, 256, 256, 0, refresco, paso));
  EXPECT_EQ(refresco, g_tick + 3000);
  EXPECT_EQ(imagen.GetPixelIndex(8, 8), 0u);
}

TEST_F(Terreno, PackedBlockPointsAreUnpackedAndOnlyZeroHeightsFilled) {
  ASSERT_NO_FATAL_FAILURE(Carga_Relieve());
  vector3D o;
  ASSERT_TRUE(utm_.Project(Geo(1.56, 42.54), o, -1));
  // Point units of 1000 m / 4096 from the block's corner.
  double const u = 1000.0 / 4096;
  TMatriz4 bloque;
  bloque.SetRow(0, u, 0.0, 0.0, o.x);
  bloque.SetRow(1, 0.0, u, 0.0, o.y);
  struct Caso {
    uint8_t b[3];
    int x, y;
    int16_t antes;
  };
  Caso const casos[] = {{{0x34, 0x12, 0x56}, 0x234, 0x561, 0},
                        {{0xFF, 0xFF, 0xFF}, 4095, 4095, 0},
                        {{0x00, 0x00, 0x00}, 0, 0, 0},
                        {{0x10, 0xA3, 0x20}, 0x310, 0x20A, 77}};
  constexpr int n = 4;
  uint8_t puntos[3 * n];
  int16_t alturas[n];
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < 3; ++j) puntos[3 * i + j] = casos[i].b[j];
  }
  uint32_t reintento = 0;
  ASSERT_TRUE(Espera([&] {
    for (int i = 0; i < n; ++i) alturas[i] = casos[i].antes;
    EXPECT_TRUE(visor_.Fill_Terrain_Block(n, puntos, alturas, bloque, reintento));
    if (reintento != 0) {
      EXPECT_EQ(reintento, g_tick + 1000);
    }
    return reintento == 0;
  }));
  for (int i = 0; i < n; ++i) {
    if (casos[i].antes != 0) {
      EXPECT_EQ(alturas[i], casos[i].antes);
      continue;
    }
    int32_t const h = Altitud(Utm(o.x + casos[i].x * u, o.y + casos[i].y * u));
    EXPECT_NEAR(alturas[i], h, 1.0) << i;
  }
  // A count that cannot be a count is refused.
  EXPECT_FALSE(visor_.Fill_Terrain_Block(-1, puntos, alturas, bloque, reintento));
}

TEST_F(Terreno, ScreenToGroundIsThePixelsPointInAPlanView) {
  TPuntoCoord p;
  // An empty view (no map, no live fleet) knows no ground.
  EXPECT_FALSE(visor_.Screen_To_Ground(TPointIG(100, 100), p));
  ASSERT_NO_FATAL_FAILURE(Carga_Relieve());
  TDatosMovilMovingMap* m = documento_->flota.Anyade_Movil(new TDatosMovilMovingMap(&documento_->flota, documento_));
  m->activo = true;
  IDC_QuorvGPS& c = visor_.idc;
  vector3D centro;
  ASSERT_TRUE(utm_.Project(Geo(1.56, 42.54), centro, -1));
  c.PlacePointAt(centro, nullptr, 0.1f, nullptr);
  ASSERT_TRUE(c.UpdateView());
  for (TPointIG const pixel : {TPointIG(0, 0), TPointIG(160, 120), TPointIG(300, 17)}) {
    TPuntoCoord esperado;
    ASSERT_TRUE(c.PixelToCoord(pixel, esperado));
    ASSERT_TRUE(visor_.Screen_To_Ground(pixel, p));
    EXPECT_TRUE(p.Same_Position(esperado));
  }
  m->activo = false;
}

}  // namespace
