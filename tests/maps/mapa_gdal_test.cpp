// A map read from an OziExplorer ".map" drawn into the map view, against gdalwarp's warp of the same
// files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/mapa.h"
#include "tests/support/lienzo.h"
#include "tests/maps/mapa_fixture.h"

namespace {

using mapa_test::Texto;

constexpr int kAncho = 800;
constexpr int kAlto = 480;
// The image: 200 x 150 pixels of 4 m from (kE0, kN0), its corner blocks marked.
constexpr int kImgW = 200;
constexpr int kImgH = 150;
constexpr double kPaso = 4.0;
constexpr double kE0 = 380000.0;
constexpr double kN0 = 4710000.0;

// Colours exact in 5-6-5, none black.
uint32_t Color(int x, int y) {
  bool const izquierda = x < 12, derecha = x >= kImgW - 12, arriba = y < 12, abajo = y >= kImgH - 12;
  if (izquierda && arriba) return 0xF80000;
  if (derecha && arriba) return 0x00FC00;
  if (derecha && abajo) return 0x0000F8;
  if (izquierda && abajo) return 0xF8FC00;
  uint32_t const r = 8 * (1 + (x / 8) % 30), g = 4 * (1 + (y / 8) % 60), b = 8 * (1 + ((x + y) / 16) % 30);
  return (r << 16) | (g << 8) | b;
}

uint16_t A565(uint8_t r, uint8_t g, uint8_t b) { return TColorIG(r, g, b).Col16bits_565(); }

class MapaGdal : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    Set_Reloj_Vista(&mapa_test::Tick_Fijo);
    ASSERT_TRUE(Lee_Mapa(mapa_, "ozi", kImgW, kImgH, kE0, kN0, kPaso, Color));
    DString error;
    bool falta = false;
    ASSERT_TRUE(mapa_.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << Texto(error);
  }
  void TearDown() override {
    Set_Reloj_Vista(nullptr);
    mapa_test::MapaTest::TearDown();
  }
  // The view centred on (cx, cy) of its projection at `escala` pixels per unit, drawn into a black
  // buffer.
  void Dibuja(TProyeccion const& proyeccion, double cx, double cy, double escala) {
    vista_.SetProjection(proyeccion);
    vista_.view_width = kAncho;
    vista_.view_height = kAlto;
    vista_.SetViewFactor(escala);
    vista_.PlacePointAt(vector3D(cx, cy, 0.0), nullptr, static_cast<float>(escala), nullptr);
    vista_.UpdateView();
    vista_.ComputeVisibleArea();
    vista_.rasterizer = &lienzo_.r;
    lienzo_.Fill(0);
    ASSERT_TRUE(mapa_.Paint(vista_, nullptr, 0, false, nullptr, 0, nullptr, 0, 255));
  }
  // gdalwarp of the ".map" (its points in UTM zone 31 north, which GDAL's reader leaves unnamed) into the box at 800 x 480, nearest neighbour, as 5-6-5 values by row.
  std::vector<uint16_t> Gdal(std::string const& srs, double x0, double y0, double x1, double y1) {
    char te[256];
    std::snprintf(te, sizeof te, "-te %.9f %.9f %.9f %.9f", x0, y0, x1, y1);
    std::string const salida = dir + "/warp.raw";
    std::string const comando = "gdalwarp -q -overwrite -of ENVI -ot Byte -s_srs EPSG:32631 -t_srs " + srs + " " + te +
                                " -ts 800 480 -r near -dstnodata 0 '" + dir + "/ozi.map' '" + salida + "'";
    EXPECT_EQ(quorv_test::RunCommand(comando), 0) << comando;
    std::string const b = quorv_test::ReadFileBytes(salida);
    std::vector<uint16_t> r;
    size_t const plano = static_cast<size_t>(kAncho) * kAlto;
    EXPECT_GE(b.size(), 3 * plano);
    if (b.size() < 3 * plano) return r;
    r.resize(plano);
    for (size_t i = 0; i < plano; ++i) {
      auto c = [&](int banda) { return static_cast<uint8_t>(b[banda * plano + i]); };
      r[i] = c(0) == 0 && c(1) == 0 && c(2) == 0 ? 0 : A565(c(0), c(1), c(2));
    }
    return r;
  }
  // The centre of the pixels of one value.
  static bool Centro(std::vector<uint16_t> const& p, uint16_t v, double& x, double& y) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int j = 0; j < kAlto; ++j)
      for (int i = 0; i < kAncho; ++i)
        if (p[static_cast<size_t>(j) * kAncho + i] == v) {
          sx += i;
          sy += j;
          ++n;
        }
    if (n == 0) return false;
    x = sx / n;
    y = sy / n;
    return true;
  }
  std::vector<uint16_t> Nuestro() const {
    std::vector<uint16_t> r(static_cast<size_t>(kAncho) * kAlto);
    for (int j = 0; j < kAlto; ++j)
      for (int i = 0; i < kAncho; ++i) r[static_cast<size_t>(j) * kAncho + i] = lienzo_.At(i, j);
    return r;
  }

  TMapa mapa_{nullptr};
  // The buffer outlives the view drawing into it.
  Lienzo lienzo_{kAncho, kAlto};
  IDC_QuorvGPS vista_;
};

TEST_F(MapaGdal, NorthUpUtmViewEqualsGdalwarp) {
  ASSERT_TRUE(quorv_test::HavePeer("gdalwarp"));
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(('T' << 8) | 31);
  // About 1.25 m per pixel: the 800 x 600 m image fills about 640 x 480 pixels, with view on both sides.
  // Offsets that put no screen pixel centre on an image pixel edge, where the two may round apart.
  double const m = 1.2471;
  double const cx = kE0 + kImgW * kPaso / 2 + 37.31, cy = kN0 - kImgH * kPaso / 2 - 11.17;
  Dibuja(utm, cx, cy, 1.0 / m);
  // The view shows its centre at the centre of pixel (400, 240); GDAL's box puts it on a pixel corner.
  std::vector<uint16_t> const g = Gdal("EPSG:32631", cx - (kAncho / 2 + 0.5) * m, cy - (kAlto / 2 - 0.5) * m,
                                       cx + (kAncho / 2 - 0.5) * m, cy + (kAlto / 2 + 0.5) * m);
  ASSERT_EQ(g.size(), static_cast<size_t>(kAncho) * kAlto);
  int distintos = 0, imagen = 0;
  for (int j = 0; j < kAlto; ++j)
    for (int i = 0; i < kAncho; ++i) {
      uint16_t const v = lienzo_.At(i, j);
      imagen += v != 0;
      bool igual = false;
      for (auto [di, dj] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int const x = i + di, y = j + dj;
        if (x >= 0 && x < kAncho && y >= 0 && y < kAlto && g[static_cast<size_t>(y) * kAncho + x] == v) igual = true;
      }
      if (!igual && ++distintos <= 5) ADD_FAILURE() << "pixel " << i << "," << j << " " << v;
    }
  EXPECT_EQ(distintos, 0);
  // The image's top 9 rows lie above the view.
  EXPECT_NEAR(imagen, 641.5 * 472, 2 * (640 + 480));
}

TEST_F(MapaGdal, GeographicViewAgreesWithGdalwarpAtTheCorners) {
  ASSERT_TRUE(quorv_test::HavePeer("gdalwarp"));
  // Latitude and longitude in its metric form: the view's camera works in metres.
  TProyeccion geo;
  geo.Create(1);
  geo.Set_Metric(true);
  TPuntoCoord centro;
  vector2D medio(kImgW / 2.0, kImgH / 2.0);
  ASSERT_TRUE(mapa_.Pixel_To_Coord(medio, centro));
  TPuntoGrados g;
  ASSERT_TRUE(centro.Get_Grados(g, 0));
  vector3D c;
  ASSERT_TRUE(geo.Project(centro, c, -1));
  // 1 / 90000 degree per pixel both ways, about 1.25 m north-south.
  double const grado = 1.0 / 90000.0;
  TPuntoCoord a, b;
  a.Set_Grados(TPuntoGrados(g.lon, g.lat));
  b.Set_Grados(TPuntoGrados(g.lon + 0.01, g.lat + 0.01));
  vector3D pa, pb;
  ASSERT_TRUE(geo.Project(a, pa, -1));
  ASSERT_TRUE(geo.Project(b, pb, -1));
  ASSERT_NEAR((pb.x - pa.x) / (pb.y - pa.y), 1.0, 1e-9);
  double const escala = 0.01 / (pb.x - pa.x) / grado;
  Dibuja(geo, c.x, c.y, escala);
  std::vector<uint16_t> const gd =
      Gdal("EPSG:4326", g.lon - (kAncho / 2 + 0.5) * grado, g.lat - (kAlto / 2 - 0.5) * grado,
           g.lon + (kAncho / 2 - 0.5) * grado, g.lat + (kAlto / 2 + 0.5) * grado);
  ASSERT_EQ(gd.size(), static_cast<size_t>(kAncho) * kAlto);
  std::vector<uint16_t> const nuestro = Nuestro();
  // The four corner marks, where the projection change shows most, within 1.5 pixels.
  for (uint32_t marca : {0xF80000u, 0x00FC00u, 0x0000F8u, 0xF8FC00u}) {
    uint16_t const v = A565(marca >> 16, (marca >> 8) & 0xFF, marca & 0xFF);
    double x0, y0, x1, y1;
    ASSERT_TRUE(Centro(nuestro, v, x0, y0)) << std::hex << marca;
    ASSERT_TRUE(Centro(gd, v, x1, y1)) << std::hex << marca;
    EXPECT_NEAR(x0, x1, 1.5) << std::hex << marca;
    EXPECT_NEAR(y0, y1, 1.5) << std::hex << marca;
  }
}

}  // namespace
