// Pictures no other tool draws the same way: this Mesa's output, kept as a PNG beside the tests and
// compared within a tolerance per channel. QUORV_WRITE_GOLDEN=1 writes the picture anew.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kLado = 64;
// Rasterizers round the fog factor and the edges differently by a step or two.
constexpr int kTolerancia = 6;

std::vector<uint8_t> Niebla() {
  IDCOpenGL d;
  DString error;
  EXPECT_TRUE(d.SetDC(nullptr, TRectIG(0, 0, kLado, kLado), 1024, error, 3, "")) << error.c_str();
  std::vector<uint8_t> rgb(kLado * kLado * 3);
  if (OpenGLFunctions() == nullptr) return rgb;
  d.BeginFrame();
  d.Clear(TColorIG(0, 0, 0));
  d.SetDepthTest(true);
  // A white ground receding from the eye into a linear grey fog.
  d.Set3DState(true, 60.0, 0.5, 100.0);
  d.Begin3D(TMatriz4(), TMatriz4(), false, true);
  TGLFog f;
  f.start = 2.0;
  f.end = 15.0;
  f.color = TColorIG(128, 128, 160);
  d.SetFog(true, f);
  d.SetColor(TColorIG(static_cast<int>(0xFFFFFFFFu)));
  vector3D const suelo[] = {{-10, -1, -1}, {10, -1, -1}, {10, -1, -30}, {-10, -1, -30}};
  d.DrawPolygon3D(suelo, 4, 0);
  d.Finish();
  std::vector<uint8_t> rgba(kLado * kLado * 4);
  OpenGLFunctions()->glReadPixels(0, 0, kLado, kLado, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < kLado; ++y)
    for (int x = 0; x < kLado; ++x)
      for (int c = 0; c < 3; ++c) rgb[(y * kLado + x) * 3 + c] = rgba[((kLado - 1 - y) * kLado + x) * 4 + c];
  return rgb;
}

TEST(IDCOpenGLGoldenTest, AGroundFadesIntoTheFogColour) {
  setenv("EGL_PLATFORM", "surfaceless", 1);
#ifdef __SANITIZE_ADDRESS__
  __lsan_disable();
#endif
  std::vector<uint8_t> const visto = Niebla();
#ifdef __SANITIZE_ADDRESS__
  __lsan_enable();
#endif
  std::string const ruta = std::string(QUORV_FIXTURES_DIR) + "/gl3d/fog_ground.png";
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  if (std::getenv("QUORV_WRITE_GOLDEN") != nullptr) {
    p.width = kLado;
    p.height = kLado;
    p.format = PNG_FORMAT_RGB;
    ASSERT_NE(png_image_write_to_file(&p, ruta.c_str(), 0, visto.data(), 0, nullptr), 0) << p.message;
    return;
  }
  ASSERT_NE(png_image_begin_read_from_file(&p, ruta.c_str()), 0) << ruta;
  p.format = PNG_FORMAT_RGB;
  ASSERT_EQ(PNG_IMAGE_SIZE(p), visto.size());
  std::vector<uint8_t> esperado(visto.size());
  ASSERT_NE(png_image_finish_read(&p, nullptr, esperado.data(), 0, nullptr), 0) << p.message;
  int fuera = 0;
  for (size_t i = 0; i < visto.size(); ++i) fuera += std::abs(int(visto[i]) - int(esperado[i])) > kTolerancia;
  EXPECT_EQ(fuera, 0);
  // The picture itself: black sky on top, the near ground almost white, the far ground the fog's.
  EXPECT_EQ(visto[(2 * kLado + 32) * 3], 0);
  EXPECT_GT(visto[(63 * kLado + 32) * 3], 200);
  int const lejos = ((kLado / 2 + 2) * kLado + 32) * 3;
  EXPECT_NEAR(visto[lejos], 128, 24);
  EXPECT_NEAR(visto[lejos + 2], 160, 24);
}

}  // namespace
