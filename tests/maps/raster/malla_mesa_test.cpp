// The raster cell mesh drawn for real: the mesh's driver calls performed by Mesa's OpenGL ES 1.1 on
// llvmpipe for a textured 33 x 33 hill under a fixed camera, compared with the recorded picture.

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/celda_raster.h"
#include "engine/maps/raster/malla_celda.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "engine/viewer/alt_server.h"
#include "tests/maps/raster/driver_gles.h"
#include "tests/support/test_env.h"

namespace {

constexpr int kLado = 128;
// Block means of 8 x 8 pixels may differ from the recorded ones by this much per channel (0 to 255):
// rasterisers round edges differently, a block of a picture that moved would differ by far more.
constexpr double kTolerancia = 6.0;
constexpr int kBloque = 8;

std::string const kDorada = std::string(QUORV_FIXTURES_DIR) + "/maps/malla_colina.ppm";

// A hill of 80 m in the middle of a 33 x 33 grid; the viewer's third display flag asks for its hill
// shading, lit from the north.
class Colina : public TAltServer {
 public:
  bool Render_Terrain_Image(TDibIG& rejilla, TMatriz4 const&, int32_t, int32_t, int32_t, uint32_t& refresco,
                            float& sombra) override {
    if (!rejilla.Crea(33, 33, 16)) return false;
    for (int y = 0; y < 33; ++y)
      for (int x = 0; x < 33; ++x) {
        double const r2 = (x - 16.0) * (x - 16.0) + (y - 16.0) * (y - 16.0);
        rejilla.SetPixelIndex(x, y, static_cast<int>(std::lround(80.0 * std::exp(-r2 / 60.0))));
      }
    refresco = 0;
    sombra = 60.0f;
    return true;
  }
  bool Has_Elevation() override { return true; }
  bool Fill_Terrain_Block(int32_t, uint8_t const*, int16_t*, TMatriz4 const&, uint32_t&) override { return false; }
  int32_t Get_Altitude(TPuntoCoord const&, int32_t& a) override {
    a = -9999;
    return 0;
  }
  bool Get_Altitude_At_Pixel(vector3D*, int32_t) override { return false; }
  bool Screen_To_Ground(TPointIG const&, TPuntoCoord&) override { return false; }
};

std::string Ppm(std::vector<uint8_t> const& rgb) {
  std::string s = "P6\n" + std::to_string(kLado) + " " + std::to_string(kLado) + "\n255\n";
  s.append(reinterpret_cast<char const*>(rgb.data()), rgb.size());
  return s;
}

std::vector<double> Medias(uint8_t const* rgb) {
  std::vector<double> m;
  for (int by = 0; by < kLado; by += kBloque)
    for (int bx = 0; bx < kLado; bx += kBloque)
      for (int k = 0; k < 3; ++k) {
        double suma = 0;
        for (int y = by; y < by + kBloque; ++y)
          for (int x = bx; x < bx + kBloque; ++x) suma += rgb[(static_cast<size_t>(y) * kLado + x) * 3 + k];
        m.push_back(suma / (kBloque * kBloque));
      }
  return m;
}

TEST(MallaMesa, ATexturedHillAsMesaDrawsIt) {
  auto* gl = new DriverGLES(kLado, kLado);
  IDC_QuorvGPS dc;
  dc.driver = gl;
  ASSERT_TRUE(gl->Listo()) << "Mesa's EGL with a surfaceless pbuffer (libegl-dev, libgles-dev) is needed";
  dc.opengl_active = true;
  dc.pass_3d_active = true;
  glViewport(0, 0, kLado, kLado);
  glClearColor(0.0f, 0.0f, 0.2f, 1.0f);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The fixed camera: the cell seen from the south-west, 55 degrees down. Texture rows run south, as
  // the map view's matrix turns them.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(-190.0f, 190.0f, -190.0f, 190.0f, -2000.0f, 2000.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-55.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
  glTranslatef(-128.0f, 128.0f, 0.0f);
  glScalef(1.0f, -1.0f, 1.0f);

  // A 256 x 256 texture of squares of 32, red and yellow, with a blue cross.
  TDibIG textura;
  ASSERT_TRUE(textura.Crea(256, 256, 16));
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      TColorIG c = ((x / 32 + y / 32) % 2 == 0) ? TColorIG(220, 40, 40) : TColorIG(240, 220, 60);
      if (std::abs(x - 128) < 6 || std::abs(y - 128) < 6) c = TColorIG(30, 60, 230);
      textura.SetPixel(x, y, c, 255);
    }
  Colina colina;
  TVisorQuorvGPSFormat visor;
  visor.display_flags[2] = 1;
  TCeldaRaster_BASE celda(&visor, nullptr, 0, 0);
  TParamsSubTDib params;
  params.dc = &dc;
  params.servidor_alturas = &colina;
  params.modo_dibujo = 2;
  TMatriz3 m;
  ASSERT_TRUE(Draw_Cell_Mesh(celda, params, textura, TRectIG(0, 0, 256, 256), m, 0));
  EXPECT_NE(celda.shading_map, nullptr);
  glFinish();
  std::vector<uint8_t> const rgb = gl->Lee_Pixeles();
  dc.driver = nullptr;
  delete gl;

  // The recorded picture is made again on purpose, in a commit of its own.
  if (std::getenv("QUORV_REGENERA_DORADAS") != nullptr) {
    ASSERT_TRUE(quorv_test::WriteFileBytes(kDorada, Ppm(rgb)));
  }
  std::string const dorada = quorv_test::ReadFileBytes(kDorada);
  std::string const cabecera = "P6\n128 128\n255\n";
  ASSERT_EQ(dorada.size(), cabecera.size() + rgb.size()) << kDorada;
  ASSERT_EQ(dorada.substr(0, cabecera.size()), cabecera);
  std::vector<double> const esperadas = Medias(reinterpret_cast<uint8_t const*>(dorada.data() + cabecera.size()));
  std::vector<double> const obtenidas = Medias(rgb.data());
  int fuera = 0;
  for (size_t i = 0; i < esperadas.size(); ++i)
    if (std::fabs(esperadas[i] - obtenidas[i]) > kTolerancia) ++fuera;
  EXPECT_EQ(fuera, 0);
  // The picture shows the hill, not only the background.
  int fondo = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 51) ++fondo;
  EXPECT_GT(fondo, 0);
  EXPECT_LT(fondo, kLado * kLado * 3 / 4);
}

}  // namespace
