// The map view's 3D pass through the OpenGL driver on Mesa: ground points land where the view's own
// projection puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/facade/config_rtng.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/graphics/idc_quorv_gps.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Compares two routes from a world point to a pixel: the view's own arithmetic, and a white GL
// point drawn through the matrices the view hands to the driver. Each camera is set on the view,
// which then updates distance, camera and matrices in that order before either route is used. The
// drawn frame is read back and searched for its lit pixel, which may be one pixel off in x and y.
// The fog setting is global, so the fixture saves and restores it.
constexpr int kAncho = 320;
constexpr int kAlto = 240;

struct Vista {
  int modo;
  float tilt, rotacion, roll;
  TPointIG ancla;
  double altura_objetivo;
};

class IDCOpenGLCamaraTest : public ::testing::Test {
 protected:
  IDCOpenGLCamaraTest() {
    // Must be set before SetDC: Mesa reads it when the EGL display is opened, and surfaceless
    // needs no window system.
    setenv("EGL_PLATFORM", "surfaceless", 1);
#ifdef __SANITIZE_ADDRESS__
    // Allocations made until the matching enable in the destructor are left out of the leak
    // report.
    __lsan_disable();
#endif
    fog_ = Use_3D_Fog_Setting().GetValor();
    // Fog could darken the white point below the brightness the search looks for.
    Use_3D_Fog_Setting() = 0;
    vista_.view_width = kAncho;
    vista_.view_height = kAlto;
  }
  ~IDCOpenGLCamaraTest() override {
    vista_.Cerrar();
    Use_3D_Fog_Setting() = fog_;
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
  }
  IDC_QuorvGPS vista_;
  int fog_ = 1;
};

TEST_F(IDCOpenGLCamaraTest, GroundPointsLandWithinAPixelOfTheViewsProjection) {
  auto* d = new IDCOpenGL();
  DString error;
  ASSERT_TRUE(d->SetDC(nullptr, TRectIG(0, 0, kAncho, kAlto), 1024, error, 3, "")) << error.c_str();
  vista_.driver = d;
  TOpenGLFunctions& gl = *OpenGLFunctions();
  std::vector<Vista> tabla;
  for (int modo = 0; modo <= 2; ++modo) {
    tabla.push_back({modo, 0.0f, 0.0f, 0.0f, TPointIG(160, 120), 0.0});
    tabla.push_back({modo, 0.5f, 0.7f, 0.005f, TPointIG(100, 180), 0.0});
    tabla.push_back({modo, 1.2f, -2.0f, 0.3f, TPointIG(250, 60), 0.0});
  }
  // A target raised to 60 also checks a point off the ground, since the last point of each camera
  // is the target itself.
  tabla.push_back({2, 0.7f, 0.4f, 0.1f, TPointIG(140, 150), 60.0});
  int comparados = 0;
  for (Vista const& c : tabla) {
    SCOPED_TRACE("mode " + std::to_string(c.modo) + " tilt " + std::to_string(c.tilt));
    vista_.mode = c.modo;
    vista_.tilt = c.tilt;
    vista_.rotation = c.rotacion;
    vista_.roll = c.roll;
    vista_.anchor = c.ancla;
    // Near the origin: GL takes floats.
    vista_.target = vector3D(0, 0, c.altura_objetivo);
    vista_.zoom_scale = 1.0f;
    vista_.UpdateCameraDistance();
    vista_.UpdateCamera3D();
    ASSERT_TRUE(vista_.UpdateMatrices());
    for (vector3D const& p : {vector3D(37.3, -55.1, 0), vector3D(-60.2, 45.7, 0), vector3D(5.4, 70.9, 0),
                             vector3D(0.0, 0.0, c.altura_objetivo)}) {
      TPointIG esperado;
      if (!vista_.cvar_3D_Pt(p, esperado)) continue;
      // Leaves a one-pixel margin, so a point that lands one pixel off is still inside the picture
      // and can be found.
      if (esperado.x < 1 || esperado.x >= kAncho - 1 || esperado.y < 1 || esperado.y >= kAlto - 1) continue;
      d->BeginFrame();
      // Clearing before each point keeps the previous one from being found instead.
      d->Clear(TColorIG(0, 0, 0));
      ASSERT_TRUE(vista_.Begin3D(0.0f));
      d->SetColor(TColorIG(static_cast<int>(0xFFFFFFFFu)));
      GLfloat const v[3] = {static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y), static_cast<GLfloat>(p.z)};
      gl.glEnableClientState(GL_VERTEX_ARRAY);
      // GL keeps only the address, so v has to stay alive until the draw below.
      gl.glVertexPointer(3, GL_FLOAT, 0, v);
      gl.glDrawArrays(GL_POINTS, 0, 1);
      vista_.End3D();
      d->Finish();
      std::vector<uint8_t> px(kAncho * kAlto * 4);
      gl.glReadPixels(0, 0, kAncho, kAlto, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      bool visto = false;
      for (int y = 0; y < kAlto && !visto; ++y)
        for (int x = 0; x < kAncho && !visto; ++x)
          if (px[(y * kAncho + x) * 4] > 128) {
            visto = true;
            EXPECT_LE(std::abs(x - esperado.x), 1) << p.x << "," << p.y;
            // glReadPixels returns the bottom row first, while the view counts y downwards: row 39
            // of the buffer is screen row 239 - 39 = 200.
            EXPECT_LE(std::abs(kAlto - 1 - y - esperado.y), 1) << p.x << "," << p.y;
          }
      EXPECT_TRUE(visto) << p.x << "," << p.y;
      ++comparados;
    }
  }
  // Ten cameras with four points give 40 candidates, and the skips above pass silently. This count
  // keeps the test from succeeding with hardly anything compared.
  EXPECT_GT(comparados, 20);
}

}  // namespace
