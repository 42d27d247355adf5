#include <EGL/egl.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/registra.h"
#include "engine/base/var_config.h"
#include "engine/facade/config_rtng.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/imagen_ig.h"
#include "tests/geo/entorno_geo.h"
#include "tests/graphics/recording_driver.h"
#include "tests/graphics/terreno_prueba.h"
#include "tests/support/test_env.h"

namespace {

constexpr int kAncho = 320;
constexpr int kAlto = 240;
const vector3D kCentro(400000.0, 4700000.0, 0.0);

class Camara : public ::testing::Test {
 protected:
  Camara() {
    vista_.view_width = kAncho;
    vista_.view_height = kAlto;
    vista_.target = kCentro;
    vista_.anchor = TPointIG(kAncho / 2, kAlto / 2);
  }
  ~Camara() override {
    Z_Proportion_Setting() = 1.0f;
    Fov_Perspective_Angle_Setting() = 60.0f;
    Use_3D_Fog_Setting() = 1;
    Preferred_3Dmode_Setting() = 0;
  }
  RecordingDriver* Driver() {
    auto* d = new RecordingDriver(&log_);
    d->SetViewport(kAncho, kAlto);
    delete vista_.driver;
    log_.clear();
    vista_.driver = d;
    return d;
  }
  // The camera and the matrices after a change of the view state.
  bool Actualiza() {
    vista_.UpdateCameraDistance();
    vista_.UpdateCamera3D();
    return vista_.UpdateMatrices();
  }
  int Cuenta(std::string const& llamada) const {
    int n = 0;
    for (auto const& l : log_) n += l.rfind(llamada, 0) == 0 ? 1 : 0;
    return n;
  }

  // Declared first: the view deletes its driver, which still writes to the log.
  std::vector<std::string> log_;
  IDC_QuorvGPS vista_;
};

void Cerca(vector3D const& a, vector3D const& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(Camara, TheEyeFollowsTiltHeadingAndHeightExaggeration) {
  struct Caso {
    float tilt, rotacion, offset, z_prop;
    vector3D desde_objetivo;
  } const casos[] = {
      {0.0f, 0.0f, 0.0f, 1.0f, vector3D(0, 0, 300)},
      {0.5f, 0.0f, 0.0f, 1.0f, vector3D(0, -300 * std::sin(0.5), 300 * std::cos(0.5))},
      // Heading 0.3 (rotation less its offset): the camera stands back against the direction 0.3 rad
      // left of north.
      {0.5f, 0.5f, 0.2f, 1.0f, vector3D(300 * std::sin(0.5) * std::sin(0.3), -300 * std::sin(0.5) * std::cos(0.3),
                                          300 * std::cos(0.5))},
      {0.0f, 0.0f, 0.0f, 2.0f, vector3D(0, 0, 150)},
      // No exaggeration at all counts as none.
      {0.0f, 0.0f, 0.0f, 0.0f, vector3D(0, 0, 300)},
      {0.0f, 0.0f, 0.0f, -3.0f, vector3D(0, 0, 300)},
  };
  for (auto const& c : casos) {
    Z_Proportion_Setting() = c.z_prop;
    vista_.mode = 1;
    vista_.tilt = c.tilt;
    vista_.rotation = c.rotacion;
    vista_.rotation_offset = c.offset;
    vista_.camera_distance = 300.0f;
    vista_.UpdateCamera3D();
    EXPECT_FLOAT_EQ(vista_.heading, c.rotacion - c.offset);
    Cerca(vista_.eye - kCentro, c.desde_objetivo, 1e-3);
    EXPECT_EQ(vista_.eye_ground_height, 0.0f);
  }
}

TEST_F(Camara, TheZoomScaleSetsTheDistanceDownToTheMinimum) {
  double const t30 = std::tan(M_PI / 6.0);
  vista_.zoom_scale = 1.0f;
  vista_.UpdateCameraDistance();
  EXPECT_NEAR(vista_.camera_distance, 120.0 / t30, 1e-3);
  EXPECT_FLOAT_EQ(vista_.zoom_scale, 1.0f);
  // 100 px/m would need 2 m: the camera stays 10 m away and the scale follows.
  vista_.zoom_scale = 100.0f;
  vista_.UpdateCameraDistance();
  EXPECT_EQ(vista_.camera_distance, 10.0f);
  EXPECT_NEAR(vista_.zoom_scale, 120.0 / (t30 * 10.0), 1e-4);
  // No scale, and a field of view given in fractions, which the distance reads in whole degrees.
  vista_.zoom_scale = 1e-9f;
  vista_.UpdateCameraDistance();
  EXPECT_EQ(vista_.camera_distance, 10.0f);
  Fov_Perspective_Angle_Setting() = 90.7f;
  vista_.zoom_scale = 2.0f;
  vista_.UpdateCameraDistance();
  EXPECT_NEAR(vista_.camera_distance, 60.0, 1e-4);
  EXPECT_NEAR(vista_.FocalScaleX(60.0), 2.0, 1e-9);
  EXPECT_EQ(vista_.FocalScaleX(0.0), 0.0);
  // A field of view of 0 is clamped, never a division by a zero tangent.
  Fov_Perspective_Angle_Setting() = 0.0f;
  EXPECT_NEAR(vista_.FocalScaleY(1.0), 120.0 / std::tan(M_PI / 360.0), 1e-6);
}

TEST_F(Camara, OverTerrainTheEyeKeepsFiveMetresAboveTheGround) {
  TerrenoPrueba cerro;
  cerro.altura = [](double, double) { return 1200.0; };
  vista_.terrain = &cerro;
  vista_.mode = 2;
  vista_.target = kCentro + vector3D(0, 0, 700);
  vista_.camera_distance = 300.0f;
  vista_.UpdateCamera3D();
  EXPECT_FLOAT_EQ(vista_.eye.z, 1205.0f);
  EXPECT_EQ(vista_.eye_ground_height, 1200.0f);
  // Lower ground leaves the eye where the camera puts it.
  cerro.altura = [](double, double) { return 100.0; };
  vista_.UpdateCamera3D();
  EXPECT_FLOAT_EQ(vista_.eye.z, 1000.0f);
  EXPECT_EQ(vista_.eye_ground_height, 100.0f);
  // Without elevation data the ground is at 0; outside the heights mode nobody is asked.
  cerro.con_elevacion = false;
  vista_.target.z = -400.0;
  vista_.UpdateCamera3D();
  EXPECT_FLOAT_EQ(vista_.eye.z, 5.0f);
  int const consultas = cerro.consultas;
  vista_.mode = 1;
  cerro.con_elevacion = true;
  vista_.UpdateCamera3D();
  EXPECT_EQ(cerro.consultas, consultas);
  EXPECT_EQ(vista_.eye_ground_height, 0.0f);
}

TEST_F(Camara, AFlatViewHasNoHorizon) {
  vista_.mode = 1;
  vista_.tilt = 0.05f;
  ASSERT_TRUE(Actualiza());
  EXPECT_EQ(vista_.horizon_row, 0);
  EXPECT_EQ(vista_.horizon_result, -100);
  // Tilted towards the horizon it lies on the screen, 10 rows below the image of the far ground.
  vista_.tilt = 1.2f;
  ASSERT_TRUE(Actualiza());
  // The horizon's angle above the view axis, through the focal length of a 60 degree view.
  double const y = kAlto / 2.0 - std::tan(M_PI / 2 - 1.2) * (kAlto / 2.0) / std::tan(M_PI / 6);
  EXPECT_NEAR(vista_.horizon_result, y + 10.0, 1.5);
  EXPECT_EQ(vista_.horizon_row, vista_.horizon_result);
  EXPECT_EQ(vista_.band_rows[0], TruncaIG(vista_.horizon_row - 0.25 * kAlto));
  EXPECT_EQ(vista_.band_rows[1], TruncaIG(vista_.horizon_row - 0.75 * kAlto));
  // Far above the top of the screen the result says so and the row stays on the screen.
  vista_.tilt = 0.3f;
  ASSERT_TRUE(Actualiza());
  EXPECT_LT(vista_.horizon_result, -9);
  EXPECT_EQ(vista_.horizon_row, 0);
}

TEST_F(Camara, AnEmptyClientRectangleLeavesEveryMatrixAsItWas) {
  vista_.mode = 1;
  vista_.tilt = 0.8f;
  ASSERT_TRUE(Actualiza());
  TMatriz4 const w = vista_.world_to_screen, wi = vista_.screen_to_world, p = vista_.projection;
  TMatriz3 const g = vista_.ground, gi = vista_.ground_inverse;
  vista_.view_height = 0;
  vista_.tilt = 0.2f;
  vista_.UpdateCamera3D();
  EXPECT_FALSE(vista_.UpdateMatrices());
  EXPECT_FALSE(vista_.UpdateView());
  EXPECT_EQ(std::memcmp(&w, &vista_.world_to_screen, sizeof w), 0);
  EXPECT_EQ(std::memcmp(&wi, &vista_.screen_to_world, sizeof wi), 0);
  EXPECT_EQ(std::memcmp(&p, &vista_.projection, sizeof p), 0);
  EXPECT_EQ(std::memcmp(&g, &vista_.ground, sizeof g), 0);
  EXPECT_EQ(std::memcmp(&gi, &vista_.ground_inverse, sizeof gi), 0);
}

TEST(CamaraMatrices, PerspectiveViewportAndDepth) {
  TRectIG const r(0, 0, 320, 240);
  TMatriz4 m;
  m.m[0][1] = 7.0;
  TMatriz4 const antes = m;
  EXPECT_FALSE(IDC_QuorvGPS::PerspectiveMatrix(r, 60.0, 1e-7, 100.0, m));
  EXPECT_EQ(std::memcmp(&antes, &m, sizeof m), 0);
  ASSERT_TRUE(IDC_QuorvGPS::PerspectiveMatrix(r, 90.0, 1.0, 101.0, m));
  EXPECT_NEAR(m.m[0][0], 0.75, 1e-12);
  EXPECT_NEAR(m.m[1][1], 1.0, 1e-12);
  EXPECT_NEAR(m.m[2][2], -102.0 / 100.0, 1e-12);
  EXPECT_NEAR(m.m[2][3], -2.0 * 101.0 / 100.0, 1e-12);
  EXPECT_EQ(m.m[3][2], -1.0);
  EXPECT_EQ(m.m[3][3], 0.0);
  // A rectangle of one row has no aspect.
  ASSERT_TRUE(IDC_QuorvGPS::PerspectiveMatrix(TRectIG(0, 0, 320, 1), 90.0, 1.0, 101.0, m));
  EXPECT_NEAR(m.m[0][0], 1.0, 1e-12);
  // The anchor moves the view axis onto its pixel.
  TPointIG const ancla(100, 180);
  ASSERT_TRUE(IDC_QuorvGPS::PerspectiveMatrixAt(r, 90.0, 1.0, 101.0, &ancla, m));
  TMatriz4 const s = IDC_QuorvGPS::ViewportMatrix(r, true, true);
  double h[4];
  (s * m).TransformHomogeneous(0.0, 0.0, -50.0, 1.0, h);
  EXPECT_NEAR(h[0] / h[3], 100.0, 1e-9);
  EXPECT_NEAR(h[1] / h[3], 180.0, 1e-9);
  EXPECT_EQ(s.m[0][0], 160.0);
  EXPECT_EQ(s.m[1][1], -120.0);
  EXPECT_EQ(s.m[1][3], 120.0);
  EXPECT_EQ(s.m[2][2], 160.0);
  TMatriz4 const sin_z = IDC_QuorvGPS::ViewportMatrix(r, false, false);
  EXPECT_EQ(sin_z.m[1][1], 120.0);
  EXPECT_EQ(sin_z.m[2][2], 1.0);
  // Depth runs from -1 at the near plane to 1 at the far one.
  IDC_QuorvGPS v;
  ASSERT_TRUE(IDC_QuorvGPS::PerspectiveMatrix(r, 60.0, 1.0, 101.0, v.projection));
  EXPECT_NEAR(v.DepthAtDistance(1.0), -1.0, 1e-12);
  EXPECT_NEAR(v.DepthAtDistance(101.0), 1.0, 1e-12);
}

// ---- A table of views ----

struct Vista {
  int modo;
  float tilt, rotacion, roll;
  TPointIG ancla;
  double altura_objetivo;
};

std::vector<Vista> Tabla() {
  std::vector<Vista> v;
  for (int modo = 0; modo <= 2; ++modo) {
    v.push_back({modo, 0.0f, 0.0f, 0.0f, TPointIG(160, 120), 0.0});
    v.push_back({modo, 0.5f, 0.7f, 0.005f, TPointIG(100, 180), 0.0});
    v.push_back({modo, 1.2f, -2.0f, 0.3f, TPointIG(250, 60), 0.0});
    v.push_back({modo, 0.9f, 3.0f, -0.2f, TPointIG(160, 200), 0.0});
  }
  // The target above the ground in the heights mode.
  v.push_back({2, 0.7f, 0.4f, 0.1f, TPointIG(140, 150), 60.0});
  return v;
}

void Coloca(IDC_QuorvGPS& dc, Vista const& c) {
  dc.mode = c.modo;
  dc.tilt = c.tilt;
  dc.rotation = c.rotacion;
  dc.roll = c.roll;
  dc.anchor = c.ancla;
  dc.target = kCentro + vector3D(0, 0, c.altura_objetivo);
  dc.zoom_scale = 1.0f;
  dc.UpdateCameraDistance();
  dc.UpdateCamera3D();
  ASSERT_TRUE(dc.UpdateMatrices());
}

std::string Nombre(Vista const& c) {
  return "mode " + std::to_string(c.modo) + " tilt " + std::to_string(c.tilt) + " rotation " +
         std::to_string(c.rotacion) + " roll " + std::to_string(c.roll);
}

TEST_F(Camara, EveryViewShowsTheTargetOnTheAnchorAndConvertsBothWays) {
  for (Vista const& c : Tabla()) {
    SCOPED_TRACE(Nombre(c));
    Coloca(vista_, c);
    vector2D s;
    ASSERT_TRUE(vista_.cvar_3D_2D(vista_.target, s));
    EXPECT_NEAR(s.x, c.ancla.x, 1e-4);
    EXPECT_NEAR(s.y, c.ancla.y, 1e-4);
    if (c.modo == 0) {
      // A whole-degree field of view: one metre at the target is zoom-scale pixels, turned by the
      // heading (north-up at heading 0).
      vector2D e;
      ASSERT_TRUE(vista_.cvar_3D_2D(vista_.target + vector3D(1.0, 0.0, 0.0), e));
      EXPECT_NEAR(vector2D::Distance(e, s), vista_.zoom_scale, 1e-6);
      EXPECT_NEAR(e.x - s.x, std::cos(c.rotacion), 1e-6);
      EXPECT_NEAR(e.y - s.y, std::sin(c.rotacion), 1e-6);
      EXPECT_EQ(vista_.tilt, 0.0f);
    }
    if (c.modo != 2) {
      EXPECT_EQ(vista_.roll, 0.0f);
    }
    for (bool paso : {false, true}) {
      if (paso) {
        Driver();
        ASSERT_TRUE(vista_.Begin3D(0.0f));
      }
      for (vector3D const& d : {vector3D(37, -55, 0), vector3D(-80, 45, 0), vector3D(5, 120, 0)}) {
        vector3D const p(kCentro.x + d.x, kCentro.y + d.y, 0.0);
        vector2D px, vuelta;
        ASSERT_TRUE(vista_.cvar_3D_2D(p, px));
        ASSERT_TRUE(vista_.cvar_inv_2D_2D(px, vuelta)) << paso;
        EXPECT_NEAR(vuelta.x, p.x, 1e-3) << paso;
        EXPECT_NEAR(vuelta.y, p.y, 1e-3) << paso;
      }
      if (paso) {
        vista_.End3D();
        delete vista_.driver;
        vista_.driver = nullptr;
      }
    }
  }
}

// ---- Mesa as the peer of the projection ----

// Mesa keeps a few driver allocations past eglTerminate; they are Mesa's, not the engine's.
class SinFugas {
 public:
#ifdef __SANITIZE_ADDRESS__
  SinFugas() { __lsan_disable(); }
  ~SinFugas() { __lsan_enable(); }
#else
  SinFugas() {}
  ~SinFugas() {}
#endif
};

// An OpenGL ES 1.1 context on a surfaceless pbuffer of the view's size.
class ContextoGL {
 public:
  ContextoGL() {
    SinFugas sin_fugas;
    pantalla_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (pantalla_ == EGL_NO_DISPLAY || !eglInitialize(pantalla_, nullptr, nullptr)) return;
    EGLint const atributos[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                EGL_BLUE_SIZE,    8,               EGL_NONE};
    EGLConfig config;
    EGLint n = 0;
    if (!eglChooseConfig(pantalla_, atributos, &config, 1, &n) || n < 1) return;
    EGLint const tam[] = {EGL_WIDTH, kAncho, EGL_HEIGHT, kAlto, EGL_NONE};
    superficie_ = eglCreatePbufferSurface(pantalla_, config, tam);
    eglBindAPI(EGL_OPENGL_ES_API);
    EGLint const version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    contexto_ = eglCreateContext(pantalla_, config, EGL_NO_CONTEXT, version);
    listo_ = superficie_ != EGL_NO_SURFACE && contexto_ != EGL_NO_CONTEXT &&
             eglMakeCurrent(pantalla_, superficie_, superficie_, contexto_);
  }
  ~ContextoGL() {
    SinFugas sin_fugas;
    if (pantalla_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(pantalla_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (contexto_ != EGL_NO_CONTEXT) eglDestroyContext(pantalla_, contexto_);
    if (superficie_ != EGL_NO_SURFACE) eglDestroySurface(pantalla_, superficie_);
    eglTerminate(pantalla_);
  }
  bool Listo() const { return listo_; }

  // The lit pixel (row counted from the top) of one point drawn through the matrices; false when
  // nothing was lit.
  bool Dibuja(TMatriz4 const& proyeccion, TMatriz4 const& vista, vector3D const& p, TPointIG& pixel) {
    SinFugas sin_fugas;
    float m[16];
    glViewport(0, 0, kAncho, kAlto);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    proyeccion.ToColumnMajorFloat(m);
    glLoadMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
    vista.ToColumnMajorFloat(m);
    glLoadMatrixf(m);
    // Relative to the view's centre, as floats lose the metres of projected coordinates.
    GLfloat const v[3] = {static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y), static_cast<GLfloat>(p.z)};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, v);
    glColor4f(1, 1, 1, 1);
    glPointSize(1.0f);
    glDrawArrays(GL_POINTS, 0, 1);
    std::vector<uint8_t> px(kAncho * kAlto * 4);
    glReadPixels(0, 0, kAncho, kAlto, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int y = 0; y < kAlto; ++y)
      for (int x = 0; x < kAncho; ++x)
        if (px[(y * kAncho + x) * 4] > 128) {
          pixel = TPointIG(x, kAlto - 1 - y);
          return true;
        }
    return false;
  }

 private:
  EGLDisplay pantalla_ = EGL_NO_DISPLAY;
  EGLSurface superficie_ = EGL_NO_SURFACE;
  EGLContext contexto_ = EGL_NO_CONTEXT;
  bool listo_ = false;
};

TEST_F(Camara, MesaDrawsGroundPointsWhereTheViewProjectsThem) {
  ContextoGL gl;
  ASSERT_TRUE(gl.Listo()) << "Mesa's EGL with a surfaceless pbuffer (libegl-dev, libgles-dev) is needed";
  // GL takes floats: the ground is placed near the origin so that no metre is lost on the way.
  int comparados = 0;
  for (Vista c : Tabla()) {
    SCOPED_TRACE(Nombre(c));
    Coloca(vista_, c);
    vista_.target = vector3D(0, 0, c.altura_objetivo);
    ASSERT_TRUE(Actualiza());
    for (vector3D const& p : {vector3D(37.3, -55.1, 0), vector3D(-60.2, 45.7, 0), vector3D(5.4, 70.9, 0),
                             vector3D(0.0, 0.0, c.altura_objetivo), vector3D(-20.5, 10.5, 30.0)}) {
      if (c.modo != 2 && p.z != 0.0) continue;
      TPointIG esperado;
      if (!vista_.cvar_3D_Pt(p, esperado)) continue;
      if (esperado.x < 1 || esperado.x >= kAncho - 1 || esperado.y < 1 || esperado.y >= kAlto - 1) continue;
      TPointIG lit;
      ASSERT_TRUE(gl.Dibuja(vista_.projection, vista_.view_matrix, p, lit)) << p.x << "," << p.y;
      EXPECT_LE(std::abs(lit.x - esperado.x), 1) << p.x << "," << p.y;
      EXPECT_LE(std::abs(lit.y - esperado.y), 1) << p.x << "," << p.y;
      ++comparados;
    }
  }
  EXPECT_GT(comparados, 40);
}

// ---- The 3D pass through the driver ----

TEST_F(Camara, WithoutADriverPaintingStays2D) {
  vista_.mode = 1;
  EXPECT_FALSE(vista_.Begin3D(2.0f));
  EXPECT_FALSE(vista_.pass_3d_active);
  EXPECT_FALSE(vista_.pass_3d);
  vista_.End3D();
  Driver();
  // Outside a pass End3D calls nothing.
  vista_.End3D();
  EXPECT_TRUE(log_.empty());
}

TEST_F(Camara, APassIsBalancedAndASecondBeginAtTheSameHeightCallsNothing) {
  vista_.mode = 2;
  vista_.tilt = 0.8f;
  ASSERT_TRUE(Actualiza());
  RecordingDriver* d = Driver();
  int const modo_gl = IDC::opengl_mode;
  IDC::opengl_mode = 3;
  TImagenIG buffer;
  ASSERT_TRUE(vista_.Begin3D(2.0f));
  EXPECT_TRUE(vista_.pass_3d);
  EXPECT_TRUE(vista_.opengl_active);
  std::vector<std::string> const primero(log_);
  EXPECT_EQ(primero[0], "PushModelView");
  EXPECT_EQ(primero[1], "Set3DState 1 60 1.00 1000");
  EXPECT_EQ(primero[2], "Begin3D 00");
  ASSERT_TRUE(vista_.Begin3D(2.0f));
  EXPECT_EQ(log_, primero);
  // The driver holds the view and the projection of the camera.
  EXPECT_EQ(std::memcmp(&d->modelview, &vista_.view_matrix, sizeof(TMatriz4)), 0);
  EXPECT_EQ(std::memcmp(&d->proyeccion, &vista_.projection, sizeof(TMatriz4)), 0);
  // Another height ends the pass before it starts again.
  vista_.Begin3DHeight(100);
  EXPECT_FLOAT_EQ(vista_.pass_3d_height, -3.0f);
  vista_.End3D();
  EXPECT_EQ(Cuenta("PushModelView"), 2);
  EXPECT_EQ(Cuenta("PopModelView"), 2);
  EXPECT_EQ(Cuenta("DisableClipPlanes"), 2);
  EXPECT_EQ(Cuenta("Finish"), 2);
  EXPECT_TRUE(d->pila_modelview.empty());
  EXPECT_FALSE(vista_.pass_3d);
  EXPECT_FALSE(vista_.pass_3d_active);
  EXPECT_FALSE(vista_.opengl_active);
  // Mode 3 copies the frame into the double buffer when there is one.
  EXPECT_EQ(Cuenta("CopyToRasterizer"), 0);
  vista_.double_buffer = &buffer;
  ASSERT_TRUE(vista_.Begin3D(0.0f));
  vista_.End3D();
  EXPECT_EQ(Cuenta("CopyToRasterizer"), 1);
  vista_.double_buffer = nullptr;
  // Mode 1 keeps OpenGL active and goes back to the 2D projection without depth test.
  IDC::opengl_mode = 1;
  log_.clear();
  ASSERT_TRUE(vista_.Begin3D(0.0f));
  vista_.End3D();
  EXPECT_TRUE(vista_.opengl_active);
  EXPECT_EQ(log_.back(), "SetDepthTest 0");
  EXPECT_EQ(log_[log_.size() - 2], "SetOrtho2D down");
  IDC::opengl_mode = modo_gl;
}

TEST_F(Camara, FogNeedsTheSettingAndAHorizonOnTheScreen) {
  struct Caso {
    int niebla;
    float tilt;
    bool encendida;
  } const casos[] = {{1, 1.2f, true}, {0, 1.2f, false}, {1, 0.3f, false}, {1, 0.05f, false}};
  for (auto const& c : casos) {
    Use_3D_Fog_Setting() = c.niebla;
    vista_.mode = 2;
    vista_.tilt = c.tilt;
    vista_.far_distance = 4000.0f;
    vista_.fog_color = 0x123456;
    ASSERT_TRUE(Actualiza());
    Driver();
    ASSERT_TRUE(vista_.Begin3D(0.0f));
    EXPECT_EQ(Cuenta(std::string("SetFog ") + (c.encendida ? "1" : "0") + " 2000.0 4000.0 " +
                     std::to_string(0x123456)),
              1)
        << c.niebla << " " << c.tilt << " " << vista_.horizon_result;
    vista_.End3D();
  }
}

TEST_F(Camara, ALocalFrameLandsOnTheSamePixelThroughTheDriverAndTheSoftware) {
  vista_.mode = 2;
  vista_.tilt = 0.9f;
  vista_.rotation = 0.6f;
  vista_.anchor = TPointIG(140, 170);
  ASSERT_TRUE(Actualiza());
  RecordingDriver* d = Driver();
  ASSERT_TRUE(vista_.Begin3D(0.0f));
  // A symbol's frame: turned by 30 degrees about a point 40 m east of the target.
  TMatriz3 const local = TMatriz3::Translation(vector2D(kCentro.x + 40.0, kCentro.y)) * TMatriz3::Rotation(M_PI / 6);
  ASSERT_TRUE(vista_.PushMatriz3(local, false, true));
  for (vector3D const& p : {vector3D(0, 0, 0), vector3D(10, -5, 3), vector3D(-7, 12, 20)}) {
    vector2D software;
    ASSERT_TRUE(vista_.cvar_3D_2D(p, software));
    vector2D const gl = d->Pixel(p);
    EXPECT_NEAR(software.x, gl.x, 1e-6);
    EXPECT_NEAR(software.y, gl.y, 1e-6);
  }
  // The frame's origin is the ground point it was placed on.
  vector2D origen, directo;
  vista_.cvar_3D_2D(vector3D(0, 0, 0), origen);
  vista_.PopMatriz3();
  EXPECT_EQ(d->pila_modelview.size(), 1u);
  ASSERT_TRUE(vista_.cvar_3D_2D(vector3D(kCentro.x + 40.0, kCentro.y, 0.0), directo));
  EXPECT_NEAR(origen.x, directo.x, 1e-6);
  EXPECT_NEAR(origen.y, directo.y, 1e-6);
  // A frame that flattens everything has no inverse: the previous one stays, and its pop undoes it.
  TMatriz4 const inversa = vista_.screen_to_world;
  EXPECT_FALSE(vista_.PushMatriz3(TMatriz3::Scaling(0.0), false, true));
  EXPECT_EQ(std::memcmp(&inversa, &vista_.screen_to_world, sizeof inversa), 0);
  vista_.PopMatriz3();
  EXPECT_EQ(d->pila_modelview.size(), 1u);
  vista_.End3D();
  EXPECT_TRUE(d->pila_modelview.empty());
  // Outside a pass the heights mode pushes the 4x4 matrices with the ground matrix.
  ASSERT_TRUE(vista_.PushMatriz3(local, false, true));
  EXPECT_EQ(vista_.ground_stack.Count(), 1);
  EXPECT_EQ(vista_.world_to_screen_stack.Count(), 1);
  vista_.PopMatriz3();
  EXPECT_EQ(vista_.world_to_screen_stack.Count(), 0);
}

TEST_F(Camara, LeavingThe3DModeLowersTheCameraLogsAndReleasesTheTextures) {
  static int liberadas;
  liberadas = 0;
  Set_Release_All_Textures([] { ++liberadas; });
  std::string const ruta = quorv_test::TempDir() + "/motor.log";
  std::string nombre = ruta;
  for (char& c : nombre)
    if (c == '/') c = '\\';
  auto log = std::make_unique<TRegistra>(nombre.c_str(), true, true, true, false);
  TRegistra::Set_Comun(log.get());
  Preferred_3Dmode_Setting() = 2;
  vista_.mode = 2;
  vista_.target = kCentro + vector3D(0, 0, 40);
  vista_.eye = kCentro + vector3D(0, 0, 340);
  vista_.Leave3DMode(true);
  EXPECT_EQ(vista_.mode, 0);
  EXPECT_EQ(Preferred_3Dmode_Setting().GetValor(), 0);
  EXPECT_DOUBLE_EQ(vista_.target.z, 0.0);
  EXPECT_DOUBLE_EQ(vista_.eye.z, 300.0);
  EXPECT_EQ(liberadas, 1);
  // Into the flat-ground perspective; a target below 0 stays where it is.
  vista_.target.z = -10.0;
  vista_.Leave3DMode(false);
  EXPECT_EQ(vista_.mode, 1);
  EXPECT_EQ(Preferred_3Dmode_Setting().GetValor(), 1);
  EXPECT_DOUBLE_EQ(vista_.target.z, -10.0);
  EXPECT_EQ(liberadas, 2);
  TRegistra::Set_Comun(nullptr);
  log.reset();
  Set_Release_All_Textures(nullptr);
  std::string const texto = quorv_test::ReadFileBytes(ruta);
  EXPECT_NE(texto.find("---> Salimos del modo 3D"), std::string::npos) << texto;
}

using CamaraGeo = geo_test::ConDatums;

TEST_F(CamaraGeo, SetCameraPlacesEyeAndTargetThroughTheProjection) {
  IDC_QuorvGPS vista;
  vista.view_width = kAncho;
  vista.view_height = kAlto;
  vista.anchor = TPointIG(kAncho / 2, kAlto / 2);
  TPuntoCoord const objetivo = geo_test::Punto(1.5, 42.5);
  // Without a projection nothing happens.
  vista.SetCamera(1, 0.5f, 0.2f, geo_test::Punto(1.5, 42.49), objetivo);
  EXPECT_EQ(vista.mode, 0);
  EXPECT_EQ(vista.tilt, 0.0f);
  TProyeccion utm;
  utm.Create(0);
  utm.Set_Zone(('T' << 8) | 31);
  vista.SetProjection(utm);
  vector3D o;
  ASSERT_TRUE(vista.CoordToProjected(objetivo, o));
  vector3D e;
  ASSERT_TRUE(vista.CoordToProjected(geo_test::Punto(1.5, 42.499), e));
  e.z = 100.0;
  TPuntoCoord ojo;
  ASSERT_TRUE(vista.GetProjection()->Unproject(e, ojo, -1));
  ASSERT_TRUE(vista.CoordToProjected(ojo, e));
  vista.SetCamera(1, 2.0f, 0.2f, ojo, objetivo);
  EXPECT_EQ(vista.mode, 1);
  EXPECT_EQ(vista.tilt, 1.39f);
  EXPECT_EQ(vista.rotation, 0.2f);
  EXPECT_NEAR(vista.camera_distance, vector3D::Distance(e, o), 1e-3);
  EXPECT_NEAR(vista.zoom_scale, vista.FocalScaleX(vista.camera_distance), 1e-6);
  vector2D s;
  ASSERT_TRUE(vista.CoordToScreen(objetivo, s));
  EXPECT_NEAR(s.x, kAncho / 2, 1e-3);
  EXPECT_NEAR(s.y, kAlto / 2, 1e-3);
}

}  // namespace
