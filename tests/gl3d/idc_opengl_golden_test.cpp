// Pictures no other tool draws the same way: this Mesa's output, kept as a PNG beside the tests and
// compared within a tolerance per channel. QUORV_WRITE_GOLDEN=1 writes the picture anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/graphics/idc.h"
#include "platform/file_system.h"
#include "tests/gl3d/mesa_fotos.h"

namespace {

constexpr int kLado = 64;
// Rasterizers round the fog factor and the edges differently by a step or two.
constexpr int kTolerancia = 6;

using gl3d_test::Foto;
using IDCOpenGLGoldenTest = gl3d_test::MesaTest;

Foto Niebla() {
  IDCOpenGL d;
  DString error;
  EXPECT_TRUE(d.SetDC(nullptr, TRectIG(0, 0, kLado, kLado), 1024, error, 3, "")) << error.c_str();
  if (OpenGLFunctions() == nullptr) return Foto{kLado, kLado, std::vector<uint8_t>(kLado * kLado * 3)};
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
  return gl3d_test::Toma(d, kLado, kLado);
}

// Text through the drawing context while OpenGL is active: the committed driver font, in the text
// colour, on a 64 x 24 pbuffer.
TEST_F(IDCOpenGLGoldenTest, TextShowsTheGlyphsOfTheDriverFontInTheTextColour) {
  TStringNomFitx::Set_Path_Exe(plat::InternalName((std::string(QUORV_FIXTURES_DIR) + "/../../data/TarvikApp").c_str()).c_str());
  constexpr int kAncho = 64, kAlto = 24;
  Foto visto;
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
    visto = gl3d_test::Toma(*d, kAncho, kAlto);
  }
  EXPECT_EQ(gl3d_test::ContraDorada(visto, "text_verdana.png", kTolerancia), 0);
  // Glyph pixels are shades of the text colour (luminance times alpha over black), never blue; the
  // ground stays black.
  int amarillos = 0;
  for (size_t i = 0; i < visto.rgb.size(); i += 3) {
    EXPECT_LT(visto.rgb[i + 2], 8);
    EXPECT_NEAR(visto.rgb[i], visto.rgb[i + 1], 8);
    amarillos += visto.rgb[i] > 60;
  }
  EXPECT_GT(amarillos, 20);
  EXPECT_EQ(visto.En(62, 22).r, 0);
}

TEST_F(IDCOpenGLGoldenTest, AGroundFadesIntoTheFogColour) {
  Foto const visto = Niebla();
  EXPECT_EQ(gl3d_test::ContraDorada(visto, "fog_ground.png", kTolerancia), 0);
  // The picture itself: black sky on top, the near ground almost white, the far ground the fog's.
  EXPECT_EQ(visto.En(32, 2).r, 0);
  EXPECT_GT(visto.En(32, 63).r, 200);
  gl3d_test::RGB const lejos = visto.En(32, kLado / 2 + 2);
  EXPECT_NEAR(lejos.r, 128, 24);
  EXPECT_NEAR(lejos.b, 160, 24);
}

}  // namespace
