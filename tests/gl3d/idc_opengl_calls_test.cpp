// The calls the driver makes, through a table of recording functions: what pictures cannot show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"

namespace {

// Captures each GL call as a line of text so tests can compare exact sequences instead of pixels.
// The driver gets a table whose entries append to one global log, and expected lines are built by
// the same formatting helpers, so a match is plain string equality. The log is shared by the whole
// program: the fixture empties it after the driver is constructed, and tests clear it again before
// the calls they want to count from the start. Colour pointers take a side route and show up only
// as bytes on the next draw entry.
std::vector<std::string> g_llamadas;
void const* g_colores = nullptr;

std::string F(char const* nombre, std::initializer_list<double> v) {
  std::string s = nombre;
  for (double x : v) {
    char t[32];
    std::snprintf(t, sizeof t, " %.9g", x);
    s += t;
  }
  return s;
}

// Prints the sixteen values in memory order, column by column as GL takes them. With %g only six
// significant digits are compared.
std::string Matriz(char const* nombre, GLfloat const* m) {
  std::string s = nombre;
  for (int i = 0; i < 16; ++i) {
    char t[32];
    std::snprintf(t, sizeof t, " %g", m[i]);
    s += t;
  }
  return s;
}

// The table holds plain function pointers, and the unary plus turns each lambda into one. Such
// lambdas cannot capture, which is why the log and the colour pointer are globals.
TOpenGLFunctions Grabadora() {
  TOpenGLFunctions t;
  t.glMatrixMode = +[](GLenum m) { g_llamadas.push_back(F("MatrixMode", {static_cast<double>(m)})); };
  t.glLoadIdentity = +[]() { g_llamadas.push_back("LoadIdentity"); };
  t.glScalef = +[](GLfloat x, GLfloat y, GLfloat z) { g_llamadas.push_back(F("Scale", {x, y, z})); };
  t.glTranslatef = +[](GLfloat x, GLfloat y, GLfloat z) { g_llamadas.push_back(F("Translate", {x, y, z})); };
  t.glFrustumf = +[](GLfloat l, GLfloat r, GLfloat b, GLfloat tp, GLfloat n, GLfloat f) {
    g_llamadas.push_back(F("Frustum", {l, r, b, tp, n, f}));
  };
  t.glLoadMatrixf = +[](GLfloat const* m) { g_llamadas.push_back(Matriz("LoadMatrix", m)); };
  t.glMultMatrixf = +[](GLfloat const* m) { g_llamadas.push_back(Matriz("MultMatrix", m)); };
  t.glColor4f = +[](GLfloat r, GLfloat g, GLfloat b, GLfloat a) { g_llamadas.push_back(F("Color", {r, g, b, a})); };
  t.glClearColor = +[](GLfloat r, GLfloat g, GLfloat b, GLfloat a) { g_llamadas.push_back(F("ClearColor", {r, g, b, a})); };
  // Adds no entry of its own, so expected sequences have no line for it. The pointer is kept
  // because GL reads client arrays at draw time, not when they are set.
  t.glColorPointer = +[](GLint, GLenum, GLsizei, void const* p) { g_colores = p; };
  t.glVertexPointer = +[](GLint, GLenum tipo, GLsizei, void const*) {
    g_llamadas.push_back(F("VertexPointer", {static_cast<double>(tipo)}));
  };
  t.glEnableClientState = +[](GLenum a) { g_llamadas.push_back(F("EnableClient", {static_cast<double>(a)})); };
  t.glDisableClientState = +[](GLenum a) { g_llamadas.push_back(F("DisableClient", {static_cast<double>(a)})); };
  t.glEnable = +[](GLenum a) { g_llamadas.push_back(F("Enable", {static_cast<double>(a)})); };
  t.glDisable = +[](GLenum a) { g_llamadas.push_back(F("Disable", {static_cast<double>(a)})); };
  t.glViewport = +[](GLint, GLint, GLsizei w, GLsizei h) { g_llamadas.push_back(F("Viewport", {1.0 * w, 1.0 * h})); };
  t.glDrawArrays = +[](GLenum m, GLint, GLsizei n) {
    std::string s = F("DrawArrays", {static_cast<double>(m), static_cast<double>(n)});
    // Copies the first vertex's four bytes while the caller's array is still alive, then forgets
    // the pointer. A later draw that sets no colours is therefore logged without an rgba part.
    if (g_colores != nullptr) {
      unsigned char const* c = static_cast<unsigned char const*>(g_colores);
      s += F(" rgba", {1.0 * c[0], 1.0 * c[1], 1.0 * c[2], 1.0 * c[3]});
      g_colores = nullptr;
    }
    g_llamadas.push_back(s);
  };
  return t;
}

class IDCOpenGLCallsTest : public ::testing::Test {
 protected:
  // The table is declared before the driver, so it is filled before the driver receives its
  // address and outlives it. Clearing in the body drops whatever construction recorded.
  IDCOpenGLCallsTest() : tabla_(Grabadora()), d_(&tabla_) { g_llamadas.clear(); }
  TOpenGLFunctions tabla_;
  IDCOpenGL d_;
};

// The texture matrix the recorded calls build, applied to (s, t).
void AplicaTextura(std::vector<std::string> const& llamadas, double& s, double& t) {
  // Runs backwards because GL multiplies each new matrix on the right, so the last call issued is
  // the first to act on a coordinate. LoadIdentity ends the walk, since nothing before it counts.
  for (auto it = llamadas.rbegin(); it != llamadas.rend(); ++it) {
    double x, y, z;
    if (std::sscanf(it->c_str(), "Scale %lf %lf %lf", &x, &y, &z) == 3) {
      s *= x;
      t *= y;
    } else if (std::sscanf(it->c_str(), "Translate %lf %lf %lf", &x, &y, &z) == 3) {
      s += x;
      t += y;
    } else if (*it == "LoadIdentity") {
      break;
    }
  }
}

TEST_F(IDCOpenGLCallsTest, TextureTilesAddressOneTileOrChangeNothing) {
  // Levels 1 to 20 are accepted. One step outside either end, or a negative level, must return
  // false without touching GL state.
  for (int niveles : {0, 21, -1}) {
    EXPECT_FALSE(d_.SetupTextureMatrix(niveles, 4.0, 3, 1));
    EXPECT_TRUE(g_llamadas.empty());
  }
  struct Caso {
    int niveles;
    double escala;
    int t, s;
    double cs, ct, es, et;
  };
  // Each expectation is (coordinate / scale + tile) / 2^levels. First row: (2 / 4 + 1) / 4 = 0.375
  // for s and (2 / 4 + 3) / 4 = 0.875 for t. The third row has scale 0 with zero coordinates,
  // leaving just the tile offset, 2 / 8 and 5 / 8. The last takes the highest tile of level 20,
  // where s reaches exactly 1.
  Caso const casos[] = {{2, 4.0, 3, 1, 2, 2, 0.375, 0.875},
                        {1, 1.0, 0, 1, 1, 1, 1.0, 0.5},
                        {3, 0.0, 5, 2, 0, 0, 0.25, 0.625},
                        {20, 2.0, 0, (1 << 20) - 1, 2, 0, 1.0, 0.0}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.niveles);
    g_llamadas.clear();
    ASSERT_TRUE(d_.SetupTextureMatrix(c.niveles, c.escala, c.t, c.s));
    ASSERT_GE(g_llamadas.size(), 3u);
    EXPECT_EQ(g_llamadas.front(), F("MatrixMode", {GL_TEXTURE}));
    // The driver must hand back modelview mode, or later matrix calls would land on the texture
    // matrix.
    EXPECT_EQ(g_llamadas.back(), F("MatrixMode", {GL_MODELVIEW}));
    double s = c.cs, t = c.ct;
    AplicaTextura(g_llamadas, s, t);
    EXPECT_NEAR(s, c.es, 1e-6);
    EXPECT_NEAR(t, c.et, 1e-6);
  }
}

TEST_F(IDCOpenGLCallsTest, PerspectiveIsTheFrustumOfTheFieldOfView) {
  d_.Perspective(60, 0.75, 0.01, 1000);
  ASSERT_EQ(g_llamadas.size(), 1u);
  float l, r, b, t, n, f;
  ASSERT_EQ(std::sscanf(g_llamadas[0].c_str(), "Frustum %f %f %f %f %f %f", &l, &r, &b, &t, &n, &f), 6);
  // The 60 degrees are the full vertical angle, so half of it gives the top: 0.01 * tan(30°) =
  // 0.0057735. The aspect 0.75 is width over height and makes the right edge 0.0043301.
  double const top = 0.01 * std::tan(M_PI / 6.0);
  EXPECT_NEAR(t, top, 1e-8);
  EXPECT_NEAR(b, -top, 1e-8);
  EXPECT_NEAR(r, top * 0.75, 1e-8);
  EXPECT_NEAR(l, -top * 0.75, 1e-8);
  EXPECT_FLOAT_EQ(n, 0.01f);
  EXPECT_FLOAT_EQ(f, 1000.0f);
}

TEST_F(IDCOpenGLCallsTest, Begin3DTakesThePerspectivePathOnlyInAPass) {
  TMatriz4 vista = TMatriz4::Translation(vector3D(1, 2, 3));
  TMatriz4 proy;
  // Doubling x makes the projection differ from the identity, so the product, the projection alone
  // and the view alone give three distinct log lines.
  proy.SetRow(0, 2, 0, 0, 0);
  float fv[16], fp[16], fpv[16];
  vista.ToColumnMajorFloat(fv);
  proy.ToColumnMajorFloat(fp);
  (proy * vista).ToColumnMajorFloat(fpv);
  d_.SetViewport(40, 30);
  std::string const mv = F("MatrixMode", {GL_MODELVIEW}), pr = F("MatrixMode", {GL_PROJECTION});

  g_llamadas.clear();
  // Outside a pass the whole product goes into modelview and projection stays identity. With the
  // third argument true, the product is multiplied onto the current modelview, with no
  // LoadIdentity, and projection is selected but not reset.
  d_.Begin3D(vista, proy, false, false);
  EXPECT_EQ(g_llamadas, (std::vector<std::string>{mv, "LoadIdentity", Matriz("LoadMatrix", fpv), pr, "LoadIdentity"}));
  g_llamadas.clear();
  d_.Begin3D(vista, proy, true, false);
  EXPECT_EQ(g_llamadas, (std::vector<std::string>{mv, Matriz("MultMatrix", fpv), pr}));

  // From here the two matrices go to their own stacks, projection first, and modelview is left
  // selected.
  d_.Set3DState(true, 60, 0.01, 1000);
  EXPECT_TRUE(d_.Pass3D());
  for (bool frustum : {false, true}) {
    g_llamadas.clear();
    d_.Begin3D(vista, proy, false, frustum);
    std::vector<std::string> esperado = {pr, "LoadIdentity", Matriz("LoadMatrix", fp)};
    if (frustum) esperado.push_back("Frustum");
    for (auto const& s : {mv, std::string("LoadIdentity"), Matriz("LoadMatrix", fv)}) esperado.push_back(s);
    ASSERT_EQ(g_llamadas.size(), esperado.size());
    if (frustum) {
      EXPECT_EQ(g_llamadas[3].rfind("Frustum ", 0), 0u);
      float l, r, b, t;
      std::sscanf(g_llamadas[3].c_str(), "Frustum %f %f %f %f", &l, &r, &b, &t);
      EXPECT_NEAR(r / t, 40.0 / 30.0, 1e-6);
      // The frustum's numbers are checked only through their aspect, 40 / 30. Replacing the entry
      // with a bare word lets the whole sequence be compared exactly.
      g_llamadas[3] = "Frustum";
    }
    EXPECT_EQ(g_llamadas, esperado);
  }
}

TEST_F(IDCOpenGLCallsTest, ColoursAreDividedBy256AndColorToFloat3By255) {
  d_.SetViewport(10, 10);
  g_llamadas.clear();
  // The lowest byte is red, then green, blue and alpha. 0xFF0080FF gives 255 / 256 = 0.99609375,
  // 128 / 256 = 0.5, 0 and 0.99609375, so full intensity never reaches 1.
  d_.SetColor(TColorIG(static_cast<int>(0xFF0080FFu)));
  EXPECT_EQ(g_llamadas.back(), F("Color", {0.99609375, 0.5, 0.0, 0.99609375}));
  d_.SetClearColor(TColorIG(255, 0, 128));
  EXPECT_EQ(g_llamadas.back(), F("ClearColor", {0.99609375, 0.0, 0.5, 0.0}));
  d_.DrawPoint(vector3D(3, 4, 0), TColorIG(static_cast<int>(0x80FF4020u)));
  std::vector<std::string> const punto = {F("EnableClient", {GL_VERTEX_ARRAY}), F("VertexPointer", {GL_SHORT}),
                                          F("EnableClient", {GL_COLOR_ARRAY}),
                                          F("DrawArrays", {GL_POINTS, 1}) + F(" rgba", {0x20, 0x40, 0xFF, 0x80}),
                                          F("DisableClient", {GL_COLOR_ARRAY})};
  EXPECT_EQ(std::vector<std::string>(g_llamadas.end() - 5, g_llamadas.end()), punto);
  g_llamadas.clear();
  d_.DrawPointAlpha(vector3D(3, 4, 0), TColorIG(static_cast<int>(0x80FF4020u)), 0x11);
  EXPECT_EQ(g_llamadas.front(), F("Enable", {GL_BLEND}));
  // The separate alpha 0x11 replaces the colour's own 0x80, while the other three bytes stay as
  // they were.
  EXPECT_EQ(g_llamadas[4], F("DrawArrays", {GL_POINTS, 1}) + F(" rgba", {0x20, 0x40, 0xFF, 0x11}));
  EXPECT_EQ(g_llamadas.back(), F("Disable", {GL_BLEND}));
  float c[3];
  IDCOpenGL::ColorToFloat3(TColorIG(255, 51, 0), c);
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_FLOAT_EQ(c[1], 0.2f);
  EXPECT_FLOAT_EQ(c[2], 0.0f);
}

TEST_F(IDCOpenGLCallsTest, OversizedPolylinesDrawNothing) {
  d_.SetViewport(10, 10);
  // One vertex over the limit must draw nothing at all, not a shortened line. Exactly kMaxVertices
  // is still accepted and goes out as a single strip.
  std::vector<vector3D> muchos(IDCOpenGL::kMaxVertices + 1);
  g_llamadas.clear();
  d_.DrawPolyline3D(muchos.data(), static_cast<int>(muchos.size()));
  d_.DrawPolygon3D(muchos.data(), static_cast<int>(muchos.size()), 0);
  EXPECT_TRUE(g_llamadas.empty());
  d_.DrawPolyline3D(muchos.data(), IDCOpenGL::kMaxVertices);
  EXPECT_EQ(g_llamadas.back(), F("DrawArrays", {GL_LINE_STRIP, IDCOpenGL::kMaxVertices}));
}

}  // namespace
