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
#include "engine/base/string_nom_fitx.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/graphics/idc.h"
#include "platform/file_system.h"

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

// The picture against its golden file (or written anew); the count of channels off by more than the
// tolerance.
int ComparaConDorada(std::vector<uint8_t> const& visto, int ancho, int alto, char const* fichero) {
  std::string const ruta = std::string(QUORV_FIXTURES_DIR) + "/gl3d/" + fichero;
  png_image p;
  std::memset(&p, 0, sizeof p);
  p.version = PNG_IMAGE_VERSION;
  if (std::getenv("QUORV_WRITE_GOLDEN") != nullptr) {
    p.width = ancho;
    p.height = alto;
    p.format = PNG_FORMAT_RGB;
    EXPECT_NE(png_image_write_to_file(&p, ruta.c_str(), 0, visto.data(), 0, nullptr), 0) << p.message;
    return 0;
  }
  EXPECT_NE(png_image_begin_read_from_file(&p, ruta.c_str()), 0) << ruta;
  p.format = PNG_FORMAT_RGB;
  if (PNG_IMAGE_SIZE(p) != visto.size()) return -1;
  std::vector<uint8_t> esperado(visto.size());
  EXPECT_NE(png_image_finish_read(&p, nullptr, esperado.data(), 0, nullptr), 0) << p.message;
  int fuera = 0;
  for (size_t i = 0; i < visto.size(); ++i) fuera += std::abs(int(visto[i]) - int(esperado[i])) > kTolerancia;
  return fuera;
}

// Text through the drawing context while OpenGL is active: the committed driver font, in the text
// colour, on a 64 x 24 pbuffer.
TEST(IDCOpenGLGoldenTest, TextShowsTheGlyphsOfTheDriverFontInTheTextColour) {
  setenv("EGL_PLATFORM", "surfaceless", 1);
#ifdef __SANITIZE_ADDRESS__
  __lsan_disable();
#endif
  TStringNomFitx::Set_Path_Exe(plat::InternalName((std::string(QUORV_FIXTURES_DIR) + "/../../data/TarvikApp").c_str()).c_str());
  constexpr int kAncho = 64, kAlto = 24;
  std::vector<uint8_t> visto(kAncho * kAlto * 3);
  {
    auto* d = new IDCOpenGL;
    DString error;
    ASSERT_TRUE(d->SetDC(nullptr, TRectIG(0, 0, kAncho, kAlto), 1024, error, 3, "")) << error.c_str();
    d->SetDepthTest(false);
    d->SetOrtho2D(false);
    d->BeginFrame();
    d->Clear(TColorIG(0, 0, 0));
    IDC dc;
    dc.driver = d;
    dc.opengl_active = true;
    dc.SetTextColor(TColorIG(255, 255, 0));
    // The font is the committed one, not the stand-in measure of a missing file.
    EXPECT_NE(d->GetTextExtent(u"Hi", 2).cx, 100);
    dc.TextOut(4, 4, "Hi \xe9", 1252);
    d->Finish();
    std::vector<uint8_t> rgba(kAncho * kAlto * 4);
    OpenGLFunctions()->glReadPixels(0, 0, kAncho, kAlto, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < kAlto; ++y)
      for (int x = 0; x < kAncho; ++x)
        for (int c = 0; c < 3; ++c) visto[(y * kAncho + x) * 3 + c] = rgba[((kAlto - 1 - y) * kAncho + x) * 4 + c];
  }
#ifdef __SANITIZE_ADDRESS__
  __lsan_enable();
#endif
  EXPECT_EQ(ComparaConDorada(visto, kAncho, kAlto, "text_verdana.png"), 0);
  // Glyph pixels are shades of the text colour (luminance times alpha over black), never blue; the
  // ground stays black.
  int amarillos = 0;
  for (size_t i = 0; i < visto.size(); i += 3) {
    EXPECT_LT(visto[i + 2], 8);
    EXPECT_NEAR(visto[i], visto[i + 1], 8);
    amarillos += visto[i] > 60;
  }
  EXPECT_GT(amarillos, 20);
  EXPECT_EQ(visto[(22 * kAncho + 62) * 3], 0);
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
