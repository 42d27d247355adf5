// The driver's fills, arrays and solids drawn on Mesa and read back: cairo's picture of the same 2D
// shape where cairo can draw it, otherwise a golden picture of this Mesa's output committed beside the
// tests (QUORV_WRITE_GOLDEN=1 writes them anew).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/textura_ig.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/file_system.h"
#include "tests/gl3d/mesa_fotos.h"

namespace {

using gl3d_test::Encendido;
using gl3d_test::Foto;
using gl3d_test::Lienzo;
using gl3d_test::RGB;
using MesaDibujoTest = gl3d_test::MesaTest;

// cairo's even-odd fill of the same points without antialiasing, on a w x h picture: lit pixels. The
// pixel projection puts a vertex on its pixel's centre, so cairo's path moves by half a pixel too.
std::vector<bool> CairoRelleno(std::vector<int16_t> const& v, int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_translate(cr, 0.5, 0.5);
  for (size_t i = 0; i < v.size(); i += 3)
    (i == 0 ? cairo_move_to : cairo_line_to)(cr, v[i], v[i + 1]);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_surface_flush(s);
  std::vector<bool> on(static_cast<size_t>(w) * h);
  unsigned char const* d = cairo_image_surface_get_data(s);
  int const stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p;
      std::memcpy(&p, d + y * stride + x * 4, 4);
      on[static_cast<size_t>(y) * w + x] = (p & 0xFFFFFF) != 0;
    }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return on;
}

// Pixels lit in a with no lit pixel within one pixel in b: an edge may fall either way, nothing more.
int SinVecino(std::vector<bool> const& a, std::vector<bool> const& b, int w, int h) {
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!a[static_cast<size_t>(y) * w + x]) continue;
      bool cerca = false;
      for (int dy = -1; dy <= 1 && !cerca; ++dy)
        for (int dx = -1; dx <= 1 && !cerca; ++dx) {
          int const xx = x + dx, yy = y + dy;
          cerca = xx >= 0 && yy >= 0 && xx < w && yy < h && b[static_cast<size_t>(yy) * w + xx];
        }
      n += !cerca;
    }
  return n;
}

// Pixels whose whole 3 x 3 neighbourhood is one way in a and that are the other way in b: edges
// through pixel centres may fall either way, everything else must agree.
int Diferentes_Lejos_Del_Borde(std::vector<bool> const& a, std::vector<bool> const& b, int w, int h) {
  int n = 0;
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      bool const v = a[static_cast<size_t>(y) * w + x];
      bool igual = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) igual = igual && a[static_cast<size_t>(y + dy) * w + x + dx] == v;
      n += igual && b[static_cast<size_t>(y) * w + x] != v;
    }
  return n;
}

std::vector<int16_t> Puntos(std::initializer_list<int> xy) {
  std::vector<int16_t> v;
  int i = 0;
  for (int c : xy) {
    v.push_back(static_cast<int16_t>(c));
    if (++i % 2 == 0) v.push_back(0);
  }
  return v;
}

// A star of five points about (32, 32), counter-clockwise on this y-down screen.
std::vector<int16_t> Estrella() {
  std::vector<int16_t> v;
  for (int k = 0; k < 10; ++k) {
    double const a = -M_PI / 2 - k * M_PI / 5, r = k % 2 == 0 ? 29.0 : 11.0;
    v.push_back(static_cast<int16_t>(std::lround(32 + r * std::cos(a))));
    v.push_back(static_cast<int16_t>(std::lround(32 + r * std::sin(a))));
    v.push_back(0);
  }
  return v;
}

// A comb of 300 corners on 240 x 320: a spine on the left and 74 fingers 3 pixels high reaching right,
// 1 pixel apart; three more corners lie on the straight spine edge.
std::vector<int16_t> Peine() {
  std::vector<int16_t> v;
  auto p = [&v](int x, int y) {
    v.push_back(static_cast<int16_t>(x));
    v.push_back(static_cast<int16_t>(y));
    v.push_back(0);
  };
  p(10, 10);
  for (int y : {80, 150, 220}) p(10, y);
  p(10, 305);
  p(230, 305);
  p(230, 302);
  p(40, 302);
  for (int k = 72; k >= 0; --k) {
    int const a = 10 + 4 * k;
    p(40, a + 3);
    p(230, a + 3);
    p(230, a);
    p(40, a);
  }
  return v;
}

TEST_F(MesaDibujoTest, PolygonFillsCoverWhatCairosEvenOddFillCovers) {
  struct Caso {
    char const* nombre;
    std::vector<int16_t> v;
    int w, h;
    bool concavo;
    // Pixels of sharp tips that cairo lights a step further out than GL.
    int puntas = 0;
  };
  // Convex corners turn counter-clockwise on this y-down screen (clockwise with y up, as maps are).
  Caso const casos[] = {
      {"convex quad", Puntos({10, 10, 10, 50, 50, 54, 54, 8}), 64, 64, false},
      {"arrow", Puntos({32, 8, 8, 56, 32, 40, 56, 56}), 64, 64, true},
      {"star", Estrella(), 64, 64, true, 5},
      {"comb", Peine(), 240, 320, true},
      // Spans of 50 000: cross products beyond 32 bits.
      {"wide notch", Puntos({-25000, -25000, -25000, 25000, 25000, 25000, 25000, -25000, 32, 32}), 64, 64, false},
      // A wedge whose reflex corners' products pass 2^31: in 32 bits they read as convex and the
      // fan from the first corner covers the empty top half.
      {"wide wedge", Puntos({-32700, -32700, -32700, 32, 32700, 32, -32700, 32700}), 64, 64, true},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_EQ(c.v.size() % 3, 0u);
    if (c.v.size() > 200) {
      EXPECT_EQ(c.v.size(), 900u);
    }
    Lienzo l(c.w, c.h);
    ASSERT_TRUE(l.ok) << l.error.c_str();
    l.d.SetColor(TColorIG(255, 255, 255));
    EXPECT_EQ(l.d.FillPolygonShort(c.v.data(), static_cast<int>(c.v.size() / 3), nullptr, 0), c.concavo);
    std::vector<bool> const gl = l.Encendidos();
    std::vector<bool> const ca = CairoRelleno(c.v, c.w, c.h);
    int lit = 0;
    for (size_t i = 0; i < gl.size(); ++i) lit += ca[i];
    EXPECT_GT(lit, 300);
    EXPECT_EQ(SinVecino(gl, ca, c.w, c.h), 0);
    EXPECT_LE(SinVecino(ca, gl, c.w, c.h), c.puntas);
    EXPECT_EQ(Diferentes_Lejos_Del_Borde(ca, gl, c.w, c.h), 0);
  }
}

TEST_F(MesaDibujoTest, ShortQuadAndFloatArraysOfOneStripGiveTheSamePixels) {
  int16_t const quad[12] = {6, 9, 0, 21, 58, 0, 57, 50, 0, 44, 4, 0};
  float quadf[12];
  for (int i = 0; i < 12; ++i) quadf[i] = quad[i];
  int16_t const linea[15] = {3, 60, 0, 20, 5, 0, 35, 40, 0, 50, 12, 0, 61, 61, 0};
  float lineaf[15];
  for (int i = 0; i < 15; ++i) lineaf[i] = linea[i];
  std::vector<std::vector<bool>> fotos;
  for (int k = 0; k < 5; ++k) {
    Lienzo l(64, 64);
    ASSERT_TRUE(l.ok) << l.error.c_str();
    l.d.SetColor(TColorIG(0, 255, 0));
    if (k == 0) l.d.DrawShortArray(quad, nullptr, 4, IDCDriver::kTriangleFan);
    if (k == 1) l.d.DrawQuadShort(quad);
    if (k == 2) l.d.DrawFloatArray(quadf, 4, IDCDriver::kTriangleFan);
    if (k == 3) l.d.DrawShortArray(linea, nullptr, 5, IDCDriver::kLineStrip);
    if (k == 4) l.d.DrawArrays(lineaf, IDCDriver::kTypeFloat, nullptr, 5, IDCDriver::kLineStrip);
    fotos.push_back(l.Encendidos());
  }
  int quad_lit = 0, linea_lit = 0;
  for (size_t i = 0; i < fotos[0].size(); ++i) {
    quad_lit += fotos[0][i];
    linea_lit += fotos[3][i];
  }
  EXPECT_GT(quad_lit, 1000);
  EXPECT_GT(linea_lit, 100);
  EXPECT_EQ(fotos[1], fotos[0]);
  EXPECT_EQ(fotos[2], fotos[0]);
  EXPECT_EQ(fotos[4], fotos[3]);
}

bool Cerca(RGB const& p, int r, int g, int b, int tolerancia) {
  return std::abs(p.r - r) <= tolerancia && std::abs(p.g - g) <= tolerancia && std::abs(p.b - b) <= tolerancia;
}

TEST_F(MesaDibujoTest, VertexColoursShadeATriangleBetweenItsCornersAndStopWhenDisabled) {
  Lienzo l(64, 64);
  ASSERT_TRUE(l.ok) << l.error.c_str();
  int16_t const tri[9] = {2, 2, 0, 2, 62, 0, 62, 2, 0};
  TColorIG const colores[3] = {TColorIG(255, 0, 0), TColorIG(0, 255, 0), TColorIG(0, 0, 255)};
  l.d.DrawVertexColorArrays(tri, nullptr, colores, 3, IDCDriver::kTriangleFan);
  l.d.DisableColorArray();
  // The next plain draw is in the current colour.
  l.d.SetColor(TColorIG(255, 255, 255));
  int16_t const abajo[12] = {40, 50, 0, 40, 60, 0, 60, 60, 0, 60, 50, 0};
  l.d.DrawShortArray(abajo, nullptr, 4, IDCDriver::kTriangleFan);
  std::vector<RGB> const px = l.Lee();
  auto en = [&px](int x, int y) { return px[static_cast<size_t>(y) * 64 + x]; };
  // 5-6-5 surface: a step of 8 per channel, and the corners' pixels are a little inside.
  EXPECT_TRUE(Cerca(en(3, 3), 255, 0, 0, 24));
  EXPECT_TRUE(Cerca(en(3, 59), 0, 255, 0, 24));
  EXPECT_TRUE(Cerca(en(59, 3), 0, 0, 255, 24));
  RGB const medio = en(22, 22);
  EXPECT_TRUE(Cerca(medio, 85, 85, 85, 16)) << medio.r << " " << medio.g << " " << medio.b;
  EXPECT_TRUE(Cerca(en(50, 55), 255, 255, 255, 8));
}

// A 2 x 2 bitmap: red, green above; blue, white below.
void DosPorDos(TDibIG& dib) {
  ASSERT_TRUE(dib.Crea(2, -2, 24));
  dib.SetPixel(0, 0, TColorIG(255, 0, 0), 0);
  dib.SetPixel(1, 0, TColorIG(0, 255, 0), 0);
  dib.SetPixel(0, 1, TColorIG(0, 0, 255), 0);
  dib.SetPixel(1, 1, TColorIG(255, 255, 255), 0);
}

TEST_F(MesaDibujoTest, TexturedArraysShowTheFourTexelsAtTheCorners) {
  Lienzo l(64, 64);
  ASSERT_TRUE(l.ok) << l.error.c_str();
  TDibIG dib;
  DosPorDos(dib);
  ASSERT_TRUE(l.d.BindTexture(dib, false, false));
  l.d.SetTextureScale(2, 2);
  int16_t const quad[12] = {0, 0, 0, 0, 64, 0, 64, 64, 0, 64, 0, 0};
  // Texel units through the texture scale; the bitmap's top row is t = 0.
  int16_t const st[8] = {0, 0, 0, 2, 2, 2, 2, 0};
  float const stf[8] = {0, 0, 0, 2, 2, 2, 2, 0};
  for (int tipo : {IDCDriver::kTypeShort, IDCDriver::kTypeFloat}) {
    SCOPED_TRACE(tipo);
    l.d.Clear(TColorIG(0, 0, 0));
    l.d.DrawTexturedArrays(quad, IDCDriver::kTypeShort,
                           tipo == IDCDriver::kTypeShort ? static_cast<void const*>(st) : stf, tipo, 4,
                           IDCDriver::kTriangleFan);
    std::vector<RGB> const px = l.Lee();
    auto en = [&px](int x, int y) { return px[static_cast<size_t>(y) * 64 + x]; };
    EXPECT_TRUE(Cerca(en(2, 2), 255, 0, 0, 16));
    EXPECT_TRUE(Cerca(en(61, 2), 0, 255, 0, 16));
    EXPECT_TRUE(Cerca(en(2, 61), 0, 0, 255, 16));
    EXPECT_TRUE(Cerca(en(61, 61), 255, 255, 255, 16));
  }
  l.d.EndTexture();
}

// ---- Solids, against golden pictures ----

// Rasterizers round edges and the fog factor differently by a step or two of the 5-6-5 surface.
constexpr int kToleranciaDorada = 8;

int ContraDorada(Foto const& f, char const* fichero) { return gl3d_test::ContraDorada(f, fichero, kToleranciaDorada); }

// White solids in a black linear fog from 3 to 5.6 in front of the eye: the nearer, the brighter.
void Niebla(Lienzo& l) {
  TGLFog f;
  f.mode = 2;
  f.start = 3.0;
  f.end = 5.6;
  f.color = TColorIG(0, 0, 0);
  l.d.SetFog(true, f);
  l.d.Clear(TColorIG(0, 0, 0));
  l.d.SetColor(TColorIG(255, 255, 255));
}

TEST_F(MesaDibujoTest, ASphereIsClosedAndDrawnInTheCurrentColour) {
  Lienzo l(64, 64);
  ASSERT_TRUE(l.ok) << l.error.c_str();
  // Seen from the side of its poles' axis turned towards the eye, so the last band and the slice
  // before pi both face the eye.
  l.Pasada3D(TMatriz4::Translation(vector3D(0, 0, -4.5)) * TMatriz4::RotationAxisAngle(vector3D(1, 1, 0), 0.7));
  Niebla(l);
  l.d.DrawSphere(vector3D(0, 0, 0), 1.4, TColorIG(255, 0, 0), 3, 8);
  Foto const f = l.Toma();
  EXPECT_EQ(ContraDorada(f, "sphere.png"), 0);
  // Grey, never the argument's red; bright in the middle, fading to the rim, black around.
  RGB const centro = f.En(32, 32);
  EXPECT_GT(centro.r, 60);
  EXPECT_NEAR(centro.r, centro.g, 8);
  EXPECT_EQ(f.En(1, 1).r, 0);
  for (int y = 20; y <= 44; ++y)
    for (int x = 20; x <= 44; ++x) ASSERT_TRUE(Encendido(f.En(x, y))) << x << "," << y;
}

TEST_F(MesaDibujoTest, ConesPlainWithATopRadiusAndTexturedMatchTheirPictures) {
  TDibIG dib;
  DosPorDos(dib);
  TTexturaIG textura;
  textura.state = 2;
  struct Caso {
    char const* fichero;
    double radio_punta;
    bool con_textura;
  };
  Caso const casos[] = {{"cone.png", 0.0, false}, {"cone_top_radius.png", 0.6, false}, {"cone.png", 0.0, true}};
  std::vector<Foto> fotos;
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.fichero + std::string(c.con_textura ? " textured" : ""));
    Lienzo l(64, 64);
    ASSERT_TRUE(l.ok) << l.error.c_str();
    l.Pasada3D(TMatriz4::Translation(vector3D(0, 0, -4.5)) * TMatriz4::RotationAxisAngle(vector3D(1, 0, 0), 0.5));
    Niebla(l);
    if (c.con_textura) {
      ASSERT_TRUE(l.d.BindTexture(dib, false, false));
    }
    // Upward on the screen, leaning away from the eye.
    l.d.DrawCone(vector3D(0, -1.2, 0), vector3D(0, 1.3, -0.3), 1.2, c.radio_punta, TColorIG(255, 0, 0), 2,
                 c.con_textura ? &textura : nullptr);
    EXPECT_EQ(l.d.BoundTexture(), c.con_textura ? -1 : l.d.BoundTexture());
    fotos.push_back(l.Toma());
    if (!c.con_textura) {
      EXPECT_EQ(ContraDorada(fotos.back(), c.fichero), 0);
    }
    RGB const medio = fotos.back().En(32, 36);
    EXPECT_GT(medio.r, 40);
    EXPECT_NEAR(medio.r, medio.b, 8);
  }
  // The textured cone ends its texture and is the plain cone, in the current colour.
  EXPECT_EQ(fotos[2].rgb, fotos[0].rgb);
  // A top radius widens the top: the point has nothing lit beside it.
  int punta_plano = 0, punta_ancha = 0;
  for (int x = 0; x < 64; ++x) {
    punta_plano += Encendido(fotos[0].En(x, 14));
    punta_ancha += Encendido(fotos[1].En(x, 14));
  }
  EXPECT_GT(punta_ancha, punta_plano + 6);
}

TEST_F(MesaDibujoTest, AConeDrawnInTheCurrentColourKeepsIt) {
  Lienzo l(64, 64);
  ASSERT_TRUE(l.ok) << l.error.c_str();
  l.Pasada3D(TMatriz4());
  l.d.SetColor(TColorIG(0, 255, 0));
  // Black around a red element is how a selected cone shows: the argument colour does not paint.
  l.d.DrawCone(vector3D(-0.5, -0.5, -3), vector3D(-0.5, 0.8, -3), 0.5, 0.0, TColorIG(255, 0, 0), 3, nullptr);
  vector3D const cuadro[4] = {{0.3, -0.5, -3}, {1.0, -0.5, -3}, {1.0, 0.5, -3}, {0.3, 0.5, -3}};
  l.d.DrawPolygon3D(cuadro, 4, 0);
  std::vector<RGB> const px = l.Lee();
  int verdes = 0, otros = 0;
  for (RGB const& p : px) {
    if (!Encendido(p)) continue;
    (Cerca(p, 0, 255, 0, 8) ? verdes : otros)++;
  }
  EXPECT_GT(verdes, 300);
  EXPECT_EQ(otros, 0);
  EXPECT_TRUE(Cerca(px[32 * 64 + 48], 0, 255, 0, 8));
}

TEST_F(MesaDibujoTest, TheAxisMarkerShowsThreeArrowsAndTheirLetters) {
  TStringNomFitx::Set_Path_Exe(
      plat::InternalName((std::string(QUORV_FIXTURES_DIR) + "/../../data/TarvikApp").c_str()).c_str());
  Lienzo l(64, 64);
  ASSERT_TRUE(l.ok) << l.error.c_str();
  l.d.Clear(TColorIG(255, 255, 255));
  // The axes of 30 units seen from 110 away, turned so that all three show.
  TMatriz4 const vista = TMatriz4::Translation(vector3D(-12, -12, -80)) *
                         TMatriz4::RotationAxisAngle(vector3D(1, 0, 0), 0.5) * TMatriz4::RotationAxisAngle(vector3D(0, 1, 0), -0.6);
  l.Pasada3D(vista);
  l.d.SetColor(TColorIG(0, 0, 255));
  l.d.DrawAxes(vector3D(0, 0, 0), 30.0);
  Foto const f = l.Toma();
  EXPECT_EQ(ContraDorada(f, "axes.png"), 0);
  int azules = 0, negros = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      RGB const p = f.En(x, y);
      azules += p.b > 150 && p.r < 100;
      negros += p.r < 160 && p.b < 150;
    }
  EXPECT_GT(azules, 30);
  EXPECT_GT(negros, 3);
}

}  // namespace
