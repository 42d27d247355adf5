// The array state each drawing call leaves and draws with, through a table of recording functions.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/textura_ig.h"

namespace {

// The client state GL would hold, and what each draw read from it.
struct Estado {
  // Follows the enable and disable calls; the pointers below change separately, so a disabled
  // array can still hold an old address.
  bool vertices = false, colores = false, texturas = false;
  void const* pv = nullptr;
  void const* pc = nullptr;
  void const* pt = nullptr;
  // GL type codes of the vertex and texture coordinate arrays, 0 until a pointer call sets them.
  // Lee picks its element size by them.
  int tv = 0, tt = 0;
};

// Persists from draw to draw as GL's own state does. Tests also write its flags directly to
// pretend an earlier call left an array on.
Estado g_estado;

// A draw with copies of the 16-bit vertices and the texture coordinates it read (the fill's triangles
// are gone when it returns).
struct Dibujo {
  int mode, n;
  // The pointers in this snapshot may dangle once the draw returns, so they serve for comparing
  // addresses, while the vectors below hold the data.
  Estado e;
  bool elementos;
  std::vector<int16_t> v;
  std::vector<double> t;
};

// Runs inside the draw stub, the last moment at which the caller's buffers are sure to exist. It
// assumes tightly packed data starting at vertex 0.
Dibujo Lee(int mode, int n, bool elementos) {
  Dibujo d{mode, n, g_estado, elementos, {}, {}};
  // For an indexed draw n counts indices, not vertices: a quad has 6 indices over 4 corners, so
  // copying 6 vertices would run past its array. Such draws keep v empty.
  if (g_estado.tv == GL_SHORT && g_estado.pv != nullptr && !elementos)
    d.v.assign(static_cast<int16_t const*>(g_estado.pv), static_cast<int16_t const*>(g_estado.pv) + 3 * n);
  // Both types are widened to double, so one set of expected values serves shorts and floats
  // alike.
  if (g_estado.texturas && g_estado.pt != nullptr)
    for (int i = 0; i < 2 * n; ++i)
      d.t.push_back(g_estado.tt == GL_SHORT ? static_cast<int16_t const*>(g_estado.pt)[i]
                                            : static_cast<float const*>(g_estado.pt)[i]);
  return d;
}

std::vector<Dibujo> g_dibujos;
// Matrix, colour and enable calls as text, in call order, so tests can check what came first, last
// or not at all.
std::vector<std::string> g_otras;

// Returns a reference so that the enable and disable stubs can share one lookup.
bool& Bandera(GLenum a) {
  // Arrays that are not tracked write to this dummy flag; it is static because the reference
  // outlives the call.
  static bool nada = false;
  if (a == GL_VERTEX_ARRAY) return g_estado.vertices;
  if (a == GL_COLOR_ARRAY) return g_estado.colores;
  if (a == GL_TEXTURE_COORD_ARRAY) return g_estado.texturas;
  return nada;
}

TOpenGLFunctions Grabadora() {
  TOpenGLFunctions t;
  t.glEnableClientState = +[](GLenum a) { Bandera(a) = true; };
  t.glDisableClientState = +[](GLenum a) { Bandera(a) = false; };
  t.glVertexPointer = +[](GLint, GLenum tipo, GLsizei, void const* p) {
    g_estado.pv = p;
    g_estado.tv = static_cast<int>(tipo);
  };
  t.glColorPointer = +[](GLint, GLenum, GLsizei, void const* p) { g_estado.pc = p; };
  t.glTexCoordPointer = +[](GLint, GLenum tipo, GLsizei, void const* p) {
    g_estado.pt = p;
    g_estado.tt = static_cast<int>(tipo);
  };
  t.glDrawArrays = +[](GLenum m, GLint, GLsizei n) { g_dibujos.push_back(Lee(static_cast<int>(m), n, false)); };
  t.glDrawElements = +[](GLenum m, GLsizei n, GLenum, void const*) {
    g_dibujos.push_back(Lee(static_cast<int>(m), n, true));
  };
  t.glMatrixMode = +[](GLenum) {};
  t.glViewport = +[](GLint, GLint, GLsizei, GLsizei) {};
  t.glPushMatrix = +[]() { g_otras.push_back("Push"); };
  t.glPopMatrix = +[]() { g_otras.push_back("Pop"); };
  t.glTranslatef = +[](GLfloat, GLfloat, GLfloat) {};
  // The rounding to one decimal for the angle and two for the axis is part of what the tests
  // compare, so a change here changes their expected strings.
  t.glRotatef = +[](GLfloat a, GLfloat x, GLfloat y, GLfloat z) {
    char s[96];
    std::snprintf(s, sizeof s, "Rotate %.1f %.2f %.2f %.2f", a, x, y, z);
    g_otras.push_back(s);
  };
  t.glColor4f = +[](GLfloat, GLfloat, GLfloat, GLfloat) { g_otras.push_back("Color"); };
  t.glEnable = +[](GLenum a) { g_otras.push_back("Enable " + std::to_string(a)); };
  t.glDisable = +[](GLenum a) { g_otras.push_back("Disable " + std::to_string(a)); };
  return t;
}

class IDCOpenGLArraysTest : public ::testing::Test {
 protected:
  IDCOpenGLArraysTest() : tabla_(Grabadora()), d_(&tabla_) {
    // A driver without a surface size draws nothing, so the size comes first. Clearing afterwards
    // removes whatever the setup itself recorded.
    d_.SetViewport(64, 64);
    g_estado = Estado();
    g_dibujos.clear();
    g_otras.clear();
  }
  // Must stay declared before the driver: members are built in this order and destroyed in
  // reverse, so the table exists for as long as the driver points to it.
  TOpenGLFunctions tabla_;
  IDCOpenGL d_;
};

// The corners of a 10 x 10 square, three values a vertex. The tests also compare the addresses of
// these arrays to prove that the driver hands them to GL uncopied.
int16_t const kTira[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
float const kTiraF[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
int16_t const kPares[8] = {0, 0, 1, 0, 1, 1, 0, 1};
TColorIG const kColores[4] = {TColorIG(255, 0, 0), TColorIG(0, 255, 0), TColorIG(0, 0, 255), TColorIG(9, 9, 9)};

TEST_F(IDCOpenGLArraysTest, SetArraysThenDrawCurrentArraysDrawsWhatWasSet) {
  d_.SetArrays(kTira, IDCDriver::kTypeShort, kPares, IDCDriver::kTypeShort, kColores);
  // Setting arrays must not draw by itself.
  EXPECT_TRUE(g_dibujos.empty());
  d_.DrawCurrentArrays(4, GL_TRIANGLE_FAN);
  ASSERT_EQ(g_dibujos.size(), 1u);
  // Refers into the vector, so it must not be used after the next draw, which may move the
  // elements.
  Estado const& e = g_dibujos[0].e;
  EXPECT_EQ(g_dibujos[0].n, 4);
  EXPECT_TRUE(e.vertices && e.colores && e.texturas);
  EXPECT_EQ(e.pv, kTira);
  EXPECT_EQ(e.tv, GL_SHORT);
  EXPECT_EQ(e.pc, kColores);
  EXPECT_EQ(e.pt, kPares);

  // Floats without colours or coordinates: both arrays off.
  d_.SetArrays(kTiraF, IDCDriver::kTypeFloat, nullptr, 0, nullptr);
  d_.DrawCurrentArrays(3, GL_TRIANGLES);
  ASSERT_EQ(g_dibujos.size(), 2u);
  EXPECT_EQ(g_dibujos[1].e.pv, kTiraF);
  EXPECT_EQ(g_dibujos[1].e.tv, GL_FLOAT);
  EXPECT_FALSE(g_dibujos[1].e.colores || g_dibujos[1].e.texturas);

  // Arrays set without vertices leave nothing to draw.
  d_.SetArrays(nullptr, IDCDriver::kTypeShort, kPares, IDCDriver::kTypeShort, nullptr);
  d_.DrawCurrentArrays(4, GL_TRIANGLE_FAN);
  // The count is unchanged because the null vertices replaced the earlier ones instead of leaving
  // them current.
  EXPECT_EQ(g_dibujos.size(), 2u);

  // The mesh strips of the raster cells set and draw in one call, and the arrays stay for the next.
  d_.DrawVertexColorArrays(kTira, kPares, kColores, 4, GL_TRIANGLE_STRIP);
  ASSERT_EQ(g_dibujos.size(), 3u);
  EXPECT_EQ(g_dibujos[2].mode, GL_TRIANGLE_STRIP);
  EXPECT_EQ(g_dibujos[2].e.pc, kColores);
  EXPECT_EQ(g_dibujos[2].e.pt, kPares);
  // Reads the live state rather than the draw's snapshot, which shows that the arrays are still on
  // after the call returns.
  EXPECT_TRUE(g_estado.colores && g_estado.texturas);
}

TEST_F(IDCOpenGLArraysTest, DisabledArraysLeaveThePlainDrawsUncolouredAndUntextured) {
  // Leaves the colour and texture arrays on, so the draws below are plain only if the two disable
  // calls work.
  d_.DrawVertexColorArrays(kTira, kPares, kColores, 4, GL_TRIANGLE_STRIP);
  d_.DisableColorArray();
  d_.DisableTexCoordArray();
  d_.DrawShortArray(kTira, nullptr, 4, GL_TRIANGLE_FAN);
  d_.DrawQuadShort(kTira);
  ASSERT_EQ(g_dibujos.size(), 3u);
  // Draw 0 is the coloured strip, so the check starts with the two plain draws.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_FALSE(g_dibujos[i].e.colores) << i;
    EXPECT_FALSE(g_dibujos[i].e.texturas) << i;
    EXPECT_EQ(g_dibujos[i].e.pv, kTira);
  }
  EXPECT_TRUE(g_dibujos[2].elementos);
  EXPECT_EQ(g_dibujos[2].mode, GL_TRIANGLES);
  // Six indices make two triangles over the four corners.
  EXPECT_EQ(g_dibujos[2].n, 6);

  // Colours of one call are that call's only; float arrays and DrawArrays never texture, and DrawArrays
  // without colours draws none even when an array was left on.
  struct Caso {
    char const* nombre;
    void (*dibuja)(IDCOpenGL&);
    bool colores;
    // Whether the colour array is made to look on before the call.
    bool color_antes;
  };
  Caso const casos[] = {
      {"short with colours", [](IDCOpenGL& d) { d.DrawShortArray(kTira, kColores, 4, GL_LINE_STRIP); }, true, false},
      {"arrays with colours", [](IDCOpenGL& d) { d.DrawArrays(kTiraF, IDCDriver::kTypeFloat, kColores, 4, GL_LINE_LOOP); },
       true, false},
      {"arrays", [](IDCOpenGL& d) { d.DrawArrays(kTira, IDCDriver::kTypeShort, nullptr, 4, GL_LINE_LOOP); }, false, true},
      {"floats", [](IDCOpenGL& d) { d.DrawFloatArray(kTiraF, 4, GL_LINE_STRIP); }, false, false},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    g_dibujos.clear();
    // Set in the recorder behind the driver's back, so a call that fails to switch the texture
    // array off is caught.
    g_estado.texturas = true;
    g_estado.colores = c.color_antes;
    c.dibuja(d_);
    ASSERT_EQ(g_dibujos.size(), 1u);
    EXPECT_EQ(g_dibujos[0].e.colores, c.colores);
    // Without colours the pointer may still hold an older address, so it is compared only when the
    // array is expected on.
    if (c.colores) {
      EXPECT_EQ(g_dibujos[0].e.pc, kColores);
    }
    // This is the state after the call: even a draw that used colours has to switch the array off
    // again.
    EXPECT_FALSE(g_estado.colores);
    // The first case, the short draw, is exempt from the texture check; its function pointer
    // identifies it.
    if (c.dibuja != casos[0].dibuja) {
      EXPECT_FALSE(g_dibujos[0].e.texturas);
    }
  }
}

TEST_F(IDCOpenGLArraysTest, NullArraysShortCountsAndUnknownModesDrawNothing) {
  struct Caso {
    char const* nombre;
    // Returns nothing, so the polygon cases check their false result inside the lambda.
    void (*dibuja)(IDCOpenGL&);
  };
  // Each call is meant to fail for one reason. A line strip needs 2 points and a fan 3, and GL ES
  // modes run from 0 to 6, so 7 is the first unknown one. The cases share one driver, and the one
  // without current arrays relies on none having been set before it.
  Caso const casos[] = {
      {"null short", [](IDCOpenGL& d) { d.DrawShortArray(nullptr, nullptr, 4, GL_TRIANGLE_FAN); }},
      {"one line point", [](IDCOpenGL& d) { d.DrawShortArray(kTira, nullptr, 1, GL_LINE_STRIP); }},
      {"two fan points", [](IDCOpenGL& d) { d.DrawFloatArray(kTiraF, 2, GL_TRIANGLE_FAN); }},
      {"negative count", [](IDCOpenGL& d) { d.DrawArrays(kTira, IDCDriver::kTypeShort, nullptr, -5, GL_POINTS); }},
      {"mode 7", [](IDCOpenGL& d) { d.DrawShortArray(kTira, nullptr, 4, 7); }},
      {"byte vertices", [](IDCOpenGL& d) { d.DrawArrays(kTira, GL_BYTE, nullptr, 4, GL_TRIANGLE_FAN); }},
      {"textured without coordinates",
       [](IDCOpenGL& d) { d.DrawTexturedArrays(kTira, IDCDriver::kTypeShort, nullptr, IDCDriver::kTypeShort, 4, 6); }},
      {"null quad", [](IDCOpenGL& d) { d.DrawQuadShort(nullptr); }},
      {"null mesh strip", [](IDCOpenGL& d) { d.DrawVertexColorArrays(nullptr, kPares, kColores, 4, 5); }},
      {"two polygon points", [](IDCOpenGL& d) { EXPECT_FALSE(d.FillPolygonShort(kTira, 2, nullptr, 0)); }},
      {"null polygon", [](IDCOpenGL& d) { EXPECT_FALSE(d.FillPolygonShort(nullptr, 5, nullptr, 0)); }},
      {"no current arrays", [](IDCOpenGL& d) { d.DrawCurrentArrays(4, GL_TRIANGLE_FAN); }},
      {"sphere without segments", [](IDCOpenGL& d) { d.DrawSphere(vector3D(0, 0, 0), 1.0, TColorIG(), 3, 0); }},
      {"oversized polygon",
       [](IDCOpenGL& d) {
         // The buffer really holds one vertex more than the limit, so the refusal must come from
         // the count. The cast makes the multiplication by 3 run in size_t.
         std::vector<int16_t> v(3 * static_cast<size_t>(IDCOpenGL::kMaxVertices + 1));
         EXPECT_FALSE(d.FillPolygonShort(v.data(), IDCOpenGL::kMaxVertices + 1, nullptr, 0));
       }},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.dibuja(d_);
    // Nothing clears the list between cases, so a draw in one case makes the later ones fail too.
    EXPECT_TRUE(g_dibujos.empty());
  }
  // A driver without a surface size draws nothing either.
  d_.SetViewport(0, 64);
  // The same call with a valid array, count and mode, so the zero width is what stops it.
  d_.DrawShortArray(kTira, nullptr, 4, GL_TRIANGLE_FAN);
  EXPECT_TRUE(g_dibujos.empty());
}

// The triangles a fill drew, each as its vertices' indices in the input (-1 for a vertex not in it).
std::vector<std::vector<int>> Triangulos(int16_t const* v, int n) {
  std::vector<std::vector<int>> t;
  // Each recorded draw becomes one entry, even a fan of four vertices. The draws must be unindexed
  // with 16-bit vertices, since the others carry no copied vertices.
  for (Dibujo const& d : g_dibujos) {
    std::vector<int> tri;
    int16_t const* p = d.v.data();
    for (int k = 0; k < d.n; ++k) {
      int indice = -1;
      // Stops at the first match, so a repeated input vertex would be reported by its lowest
      // index; x, y and z must all agree.
      for (int i = 0; i < n && indice < 0; ++i)
        if (p[3 * k] == v[3 * i] && p[3 * k + 1] == v[3 * i + 1] && p[3 * k + 2] == v[3 * i + 2]) indice = i;
      tri.push_back(indice);
    }
    t.push_back(tri);
  }
  return t;
}

TEST_F(IDCOpenGLArraysTest, QuadsAreOneFanOrTwoTrianglesByTheirConvexCorners) {
  using T = std::vector<std::vector<int>>;
  struct Caso {
    char const* nombre;
    int16_t v[12];
    // The expected return value: true when the quad had to be split.
    bool concavo;
    // Compared in draw order as well as content. The split runs through the reflex corner: with p2
    // reflex, both triangles share the diagonal 0-2, and with p1 or p3 reflex they share 1-3.
    T triangulos;
  };
  // Convex corners turn clockwise with y up: counter-clockwise on this y-down screen.
  Caso const casos[] = {
      {"convex", {10, 10, 1, 10, 50, 2, 50, 50, 3, 50, 10, 4}, false, {{0, 1, 2, 3}}},
      {"reflex p2", {10, 10, 0, 30, 50, 0, 30, 25, 0, 50, 10, 0}, true, {{0, 2, 3}, {0, 1, 2}}},
      {"reflex p1", {10, 10, 0, 25, 25, 0, 10, 50, 0, 50, 30, 0}, true, {{0, 1, 3}, {1, 2, 3}}},
      {"reflex p3", {10, 10, 0, 10, 50, 0, 50, 50, 0, 25, 35, 0}, true, {{0, 1, 3}, {1, 2, 3}}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    g_dibujos.clear();
    // Must run before the triangles are read, as this call is what records them.
    EXPECT_EQ(d_.FillPolygonShort(c.v, 4, nullptr, 0), c.concavo);
    EXPECT_EQ(Triangulos(c.v, 4), c.triangulos);
    for (Dibujo const& d : g_dibujos) EXPECT_EQ(d.mode, GL_TRIANGLE_FAN);
  }
}

TEST_F(IDCOpenGLArraysTest, TextureCoordinatesTravelWithTheirVertices) {
  // An L of six corners, cut into ears; each vertex carries its index as its coordinates.
  int16_t const v[18] = {0, 0, 0, 0, 40, 0, 40, 40, 0, 40, 30, 0, 10, 30, 0, 10, 0, 0};
  // Corner i carries the pair (i, 100 + i), so a coordinate read back tells which corner it
  // belongs to.
  int16_t const pares[12] = {0, 100, 1, 101, 2, 102, 3, 103, 4, 104, 5, 105};
  float const paresf[12] = {0, 100, 1, 101, 2, 102, 3, 103, 4, 104, 5, 105};
  for (int tipo : {IDCDriver::kTypeShort, IDCDriver::kTypeFloat}) {
    SCOPED_TRACE(tipo);
    g_dibujos.clear();
    d_.FillPolygonShort(v, 6, tipo == IDCDriver::kTypeShort ? static_cast<void const*>(pares) : paresf, tipo);
    std::vector<std::vector<int>> const t = Triangulos(v, 6);
    // Cutting ears from n corners leaves n - 2 triangles, here 6 - 2 = 4.
    ASSERT_EQ(t.size(), 4u);
    for (size_t i = 0; i < t.size(); ++i) {
      Dibujo const& d = g_dibujos[i];
      EXPECT_TRUE(d.e.texturas);
      EXPECT_EQ(d.e.tt, tipo);
      for (int k = 0; k < 3; ++k) {
        // Rules out -1, a vertex that is not in the input, before the index is used as an expected
        // coordinate.
        ASSERT_GE(t[i][static_cast<size_t>(k)], 0);
        ASSERT_EQ(d.t.size(), 6u);
        // If the second vertex of a triangle is input corner 3, its values at 2 and 3 must be 3
        // and 103.
        EXPECT_EQ(d.t[2 * static_cast<size_t>(k)], t[i][static_cast<size_t>(k)]);
        EXPECT_EQ(d.t[2 * static_cast<size_t>(k) + 1], 100 + t[i][static_cast<size_t>(k)]);
      }
    }
  }
}

TEST_F(IDCOpenGLArraysTest, ConesTurnToTheirAxisAndEndTheirTextureWithoutChangingTheColour) {
  struct Caso {
    vector3D punta;
    char const* giro;
  };
  // The turn takes the z axis onto the cone's axis. For (0, 3, 3) the length is 4.24, giving 45
  // degrees about -3 / 4.24 = -0.71 on x. Straight down has no unique axis, so x is expected, and
  // straight up expects only the angle.
  Caso const casos[] = {{vector3D(0, 0, 5), "Rotate 0.0"},
                        {vector3D(0, 0, -5), "Rotate 180.0 1.00 0.00 0.00"},
                        {vector3D(5, 0, 0), "Rotate 90.0 0.00 1.00 0.00"},
                        {vector3D(0, 3, 3), "Rotate 45.0 -0.71 0.00 0.00"}};
  TTexturaIG textura;
  textura.state = 2;
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.giro);
    g_dibujos.clear();
    g_otras.clear();
    d_.DrawCone(vector3D(0, 0, 0), c.punta, 2.0, 0.5, TColorIG(255, 0, 0), 2, &textura);
    EXPECT_EQ(g_dibujos.size(), 16u);
    // Guards the front and back reads below against an empty list.
    ASSERT_GE(g_otras.size(), 3u);
    EXPECT_EQ(g_otras.front(), "Disable " + std::to_string(GL_TEXTURE_2D));
    std::string giro;
    // Keeps the last rotation recorded, should there be more than one.
    for (std::string const& s : g_otras)
      if (s.rfind("Rotate", 0) == 0) giro = s;
    EXPECT_EQ(giro.rfind(c.giro, 0), 0u) << giro;
    EXPECT_EQ(std::count(g_otras.begin(), g_otras.end(), "Color"), 0);
    EXPECT_EQ(std::count(g_otras.begin(), g_otras.end(), "Push"), 1);
    // With a single push, a pop as the last recorded call shows that the matrix is restored after
    // the drawing.
    EXPECT_EQ(g_otras.back(), "Pop");
  }
  // A sphere of 8 segments: 16 bands of 32 quads.
  g_dibujos.clear();
  d_.DrawSphere(vector3D(1, 2, 3), 1.0, TColorIG(255, 0, 0), 3, 8);
  EXPECT_EQ(g_dibujos.size(), 16u * 32u);
}

}  // namespace
