/*
 * Drives the OpenGL driver on offscreen surfaces and judges it by the pixels read back, or by the
 * error text when set-up is refused. The picture tests each build a canvas, draw through its
 * driver and read the whole picture, then compare single pixels, counts of lit pixels or cairo's
 * drawing of the same points. The mode tests go one level up: the drawing context opens a paint
 * cycle, creates or reuses its driver inside it, and hands the finished frame to a 16-bit memory
 * image. Order matters there, because the driver exists only after BeginOpenGL has succeeded
 * within an open paint cycle.
 */
#include "engine/gl3d/idc_opengl.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/textura_ig.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "tests/gl3d/mesa_fotos.h"

namespace {

using gl3d_test::Encendido;
using gl3d_test::Lienzo;
using gl3d_test::MesaTest;
using gl3d_test::RGB;

using IDCOpenGLSetUpTest = MesaTest;

// The second context is compared with the first by difference, so the check holds however many
// contexts were made earlier in the same process.
TEST_F(IDCOpenGLSetUpTest, PbufferSetsUpAndEachContextTakesTheNextGeneration) {
  IDCOpenGL a;
  DString error;
  ASSERT_TRUE(a.SetDC(nullptr, TRectIG(0, 0, 240, 320), 1024, error, 3, "")) << error.c_str();
  EXPECT_EQ(a.GLMode(), 3);
  EXPECT_EQ(a.MaxTextureSize(), 1024);
  EXPECT_EQ(a.ColourDepth(), 16);
  // Right after set-up no bitmap has been drawn, and -1 is the value expected for that state; 0
  // would not do as the marker to test against.
  EXPECT_EQ(a.BoundTexture(), -1);
  EXPECT_NE(a.Light(), nullptr);
  EXPECT_EQ(a.Viewport().right, 240);
  EXPECT_EQ(a.Viewport().bottom, 320);
  IDCOpenGL b;
  ASSERT_TRUE(b.SetDC(nullptr, TRectIG(0, 0, 16, 16), 1024, error, 3, "")) << error.c_str();
  EXPECT_EQ(b.ContextGeneration(), a.ContextGeneration() + 1);
  vector2D pantalla;
  EXPECT_FALSE(b.ProjectPoint(vector3D(0, 0, 0), pantalla));
}

// The messages are compared letter by letter, including the error number and the mode, so a change
// of wording in the driver has to be made here as well.
TEST_F(IDCOpenGLSetUpTest, RefusedSetUpsSayWhy) {
  struct Caso {
    int modo;
    TRectIG rect;
    bool ventana;
    char const* texto;
  };
  Caso const casos[] = {
      {3, TRectIG(0, 0, 240, 0), false, "Error in IDCOpenGL::SetWindow, minimized window!"},
      {1, TRectIG(0, 0, 240, 320), true, "CreateSurface failed err=12299 mode_zkv_idc=1"},
      {2, TRectIG(0, 0, 240, 320), false, "CreateSurface failed err=12298 mode_zkv_idc=2"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.texto);
    IDCOpenGL d;
    DString error;
    // SetWindow takes no mode argument, so for the window case the table's 1 is never passed on;
    // the driver has to come to mode 1 by itself, as its message shows.
    bool const ok = c.ventana ? d.SetWindow(nullptr, c.rect, 1024, error, "")
                              : d.SetDC(nullptr, c.rect, 1024, error, c.modo, "");
    EXPECT_FALSE(ok);
    EXPECT_STREQ(error.c_str(), c.texto);
  }
  // The drawing context hands the window surface's failure to its caller and paints without OpenGL.
  IDC dc;
  dc.view_width = 32;
  dc.view_height = 24;
  // The buffer mode given here is not the driver's mode. Buffer mode 3 leads to driver mode 1 (the
  // window), as the message below shows, while the later tests pair 2 with 2 and 4 with 3.
  dc.BeginPaintDBuffer(nullptr, nullptr, 3, false);
  DString error;
  EXPECT_FALSE(dc.BeginOpenGL("", error));
  EXPECT_STREQ(error.c_str(), "CreateSurface failed err=12299 mode_zkv_idc=1");
  // A refused BeginOpenGL must leave the driver null, since that is how painting code can tell
  // that no OpenGL frame is open.
  EXPECT_EQ(dc.driver, nullptr);
  dc.Cerrar();
}

using IDCOpenGLPictureTest = MesaTest;

// The last pixel of a 240 x 320 picture is 319 * 240 + 239 = 76799. Counting exactly two lit
// pixels also shows that neither point is smeared over its neighbours or drawn twice.
TEST_F(IDCOpenGLPictureTest, PixelProjectionReachesBothCorners) {
  Lienzo l(240, 320);
  ASSERT_TRUE(l.ok) << l.error.c_str();
  l.d.DrawPoint(vector3D(0, 0, 0), TColorIG(255, 0, 0));
  l.d.DrawPoint(vector3D(239, 319, 0), TColorIG(0, 255, 0));
  std::vector<RGB> const px = l.Lee();
  EXPECT_GT(px[0].r, 200);
  EXPECT_GT(px[319 * 240 + 239].g, 200);
  int encendidos = 0;
  for (RGB const& p : px) encendidos += Encendido(p);
  EXPECT_EQ(encendidos, 2);
}

// A 20 x 20 square at depth -0.5 in a perspective pass with fog, read at the centre.
RGB CuadradoConNiebla(bool niebla, TGLFog const& f, TColorIG fondo) {
  // The square covers 10 to 54 on both axes, so the pixel returned, (32, 32), is well inside it
  // and no edge rule can affect the colour.
  Lienzo l(64, 64);
  EXPECT_TRUE(l.ok) << l.error.c_str();
  l.d.SetClearColor(fondo);
  if (niebla) l.d.SetFog(true, f);
  // Clearing comes after SetFog and names its colour, because turning fog on also changes the
  // stored clear colour, which the calling test checks in its second half.
  l.d.Clear(fondo);
  vector3D const q[] = {{10, 10, 0}, {54, 10, 0}, {54, 54, 0}, {10, 54, 0}};
  l.d.SetColor(TColorIG(0, 0, 255));
  l.d.DrawPolygon3D(q, 4, 0);
  return l.Lee()[32 * 64 + 32];
}

TEST_F(IDCOpenGLPictureTest, FogThatEndsWhereItStartsChangesNothingAndFogColourIsTheClearColour) {
  // Linear fog divides by end minus start, which is 0 here. With yellow fog over a blue square,
  // any blending would raise red and lower blue, so these two channels are enough to detect it.
  TGLFog f;
  f.start = 5.0;
  f.end = 5.0;
  f.color = TColorIG(255, 255, 0);
  RGB const sin = CuadradoConNiebla(false, f, TColorIG(0, 0, 0));
  RGB const igual = CuadradoConNiebla(true, f, TColorIG(0, 0, 0));
  EXPECT_EQ(sin.b, igual.b);
  EXPECT_EQ(sin.r, igual.r);

  // A real fog: the clear colour follows the fog colour, and linear fog from -1 to 0 covers the square.
  Lienzo l(32, 32);
  ASSERT_TRUE(l.ok);
  TGLFog g;
  g.mode = 2;
  g.start = -1.0;
  g.end = 0.0001;
  g.color = TColorIG(255, 255, 0);
  l.d.SetFog(true, g);
  // The raw glClear uses the clear colour stored in the context, so it shows what SetFog left
  // there. The driver's own Clear takes a colour and would hide it. Nothing is drawn afterwards,
  // so the fog distances play no part in the result.
  OpenGLFunctions()->glClear(GL_COLOR_BUFFER_BIT);
  std::vector<RGB> const px = l.Lee();
  EXPECT_GT(px[0].r, 240);
  EXPECT_GT(px[0].g, 240);
  EXPECT_EQ(px[0].b, 0);
}

TEST_F(IDCOpenGLPictureTest, ClipPlanesKeepALineInsideTheRectangle) {
  Lienzo l(64, 64);
  ASSERT_TRUE(l.ok);
  // The arguments run left, right, top, bottom, unlike TRectIG, which takes left, top, right,
  // bottom. The rectangle is therefore x from 20 to 40 and y from 10 to 50.
  l.d.SetClipRect(TRectIGd(20, 40, 10, 50));
  l.d.SetColor(TColorIG(255, 255, 255));
  l.d.DrawLine3D(vector3D(0, 32, 0), vector3D(64, 32, 0));
  l.d.DrawLine3D(vector3D(30, 0, 0), vector3D(30, 64, 0));
  std::vector<RGB> const px = l.Lee();
  int fuera = 0, dentro = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool const en = x >= 20 && x < 40 && y >= 10 && y < 50;
      if (Encendido(px[y * 64 + x])) (en ? dentro : fuera)++;
    }
  EXPECT_EQ(fuera, 0);
  // The horizontal line leaves 20 pixels and the vertical one 40, and they share the pixel where
  // they cross, which makes 59. The bound of 58 allows one more to be lost at an edge.
  EXPECT_GE(dentro, 20 + 40 - 2);
  // Off again: the whole line.
  l.d.DisableClipPlanes();
  // Row 5 is above the old rectangle and the picture has not been cleared, so light at both ends
  // of this row can only come from the line drawn now.
  l.d.DrawLine3D(vector3D(0, 5, 0), vector3D(64, 5, 0));
  std::vector<RGB> const px2 = l.Lee();
  EXPECT_TRUE(Encendido(px2[5 * 64 + 0]));
  EXPECT_TRUE(Encendido(px2[5 * 64 + 63]));
}

TEST_F(IDCOpenGLPictureTest, BackFacesAreCulledByANegativeCount) {
  // In the pixel projection y grows downward: a triangle listed clockwise on the screen is clockwise
  // in window coordinates too (y up there, the picture flipped), so a back face.
  vector3D const dorso[] = {{10, 10, 0}, {50, 10, 0}, {10, 50, 0}};
  vector3D const frente[] = {{10, 10, 0}, {10, 50, 0}, {50, 10, 0}};
  struct Caso {
    int cull;
    vector3D const* tri;
    bool visible;
  };
  // Zero culls nothing, a negative count drops back faces and a positive one drops front faces.
  // The triangle shown at -3 is the one hidden at 2, which proves that the sign picks the side.
  Caso const casos[] = {{0, dorso, true}, {-3, dorso, false}, {-3, frente, true}, {2, frente, false}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.cull);
    Lienzo l(64, 64);
    ASSERT_TRUE(l.ok);
    l.d.SetCullFace(c.cull);
    l.d.SetColor(TColorIG(0, 255, 0));
    l.d.DrawPolygon3D(c.tri, 3, 0);
    // The probe (20, 20) lies inside both triangles, whose long edge is x + y = 60, so only
    // culling can leave it dark.
    EXPECT_EQ(Encendido(l.Lee()[20 * 64 + 20]), c.visible);
  }
}

// cairo's picture of the same points, without antialiasing: lit pixels.
std::vector<bool> Cairo(vector3D const* p, int n, bool rellena) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  cairo_t* cr = cairo_create(s);
  // Without antialiasing a pixel is either painted or not, which lets the result be a plain bool
  // per pixel.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, p[0].x, p[0].y);
  for (int i = 1; i < n; ++i) cairo_line_to(cr, p[i].x, p[i].y);
  if (rellena) {
    cairo_close_path(cr);
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  }
  // Cairo may hold back drawing, so the surface has to be flushed before its memory is read
  // directly. The rows are then found by the stride, which may be wider than 64 * 4 bytes.
  cairo_surface_flush(s);
  std::vector<bool> on(64 * 64);
  unsigned char const* d = cairo_image_surface_get_data(s);
  int const stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t v;
      std::memcpy(&v, d + y * stride + x * 4, 4);
      // ARGB32 is one native-endian 32-bit word per pixel, with alpha in the top byte. The mask
      // drops alpha, so only colour counts as lit.
      on[y * 64 + x] = (v & 0xFFFFFF) != 0;
    }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return on;
}

// Pixels lit in one picture with no lit pixel within 1 pixel in the other.
int SinVecino(std::vector<bool> const& a, std::vector<bool> const& b) {
  // The count goes one way only: lit pixels of the first picture that the second lacks. Callers
  // must ask in both directions, or extra pixels in the second picture go unnoticed. A pixel at
  // (10, 10) is matched by one at (11, 11) but not by one at (12, 10).
  int n = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      if (!a[y * 64 + x]) continue;
      bool cerca = false;
      for (int dy = -1; dy <= 1 && !cerca; ++dy)
        for (int dx = -1; dx <= 1 && !cerca; ++dx) {
          int const xx = x + dx, yy = y + dy;
          // The bounds are tested before the index is formed, so pixels on the border of the
          // picture never read outside the vector.
          cerca = xx >= 0 && yy >= 0 && xx < 64 && yy < 64 && b[yy * 64 + xx];
        }
      n += !cerca;
    }
  return n;
}

TEST_F(IDCOpenGLPictureTest, PentagonAndZigzagMatchCairo) {
  vector3D pentagono[5];
  for (int i = 0; i < 5; ++i) {
    // Starting at -90 degrees puts the first corner at the top, (32, 7), as y grows downward. The
    // radius of 25 keeps the shape between 7 and 57, inside the picture.
    double const a = -M_PI / 2 + i * 2 * M_PI / 5;
    pentagono[i] = vector3D(32 + 25 * std::cos(a), 32 + 25 * std::sin(a), 0);
  }
  vector3D const zigzag[] = {{4, 50, 0}, {16, 10, 0}, {28, 50, 0}, {40, 10, 0}, {58, 50, 0}};
  for (bool rellena : {true, false}) {
    SCOPED_TRACE(rellena ? "fill" : "stroke");
    Lienzo l(64, 64);
    ASSERT_TRUE(l.ok);
    l.d.SetColor(TColorIG(255, 255, 255));
    if (rellena)
      l.d.DrawPolygon3D(pentagono, 5, 0);
    else
      l.d.DrawPolyline3D(zigzag, 5);
    std::vector<RGB> const px = l.Lee();
    std::vector<bool> gl(64 * 64);
    int lit_gl = 0;
    // The assignment binds first: each pixel's flag is stored in gl and the same value is added to
    // the count.
    for (int i = 0; i < 64 * 64; ++i) lit_gl += gl[i] = Encendido(px[i]);
    std::vector<bool> const ca = rellena ? Cairo(pentagono, 5, true) : Cairo(zigzag, 5, false);
    int lit_ca = 0, distintos = 0;
    for (int i = 0; i < 64 * 64; ++i) {
      lit_ca += ca[i];
      distintos += gl[i] != ca[i];
    }
    // The minimum keeps two blank pictures from agreeing. The pentagon's area is about 1486
    // pixels, and the zigzag has four strokes of 40 rows each, about 160.
    EXPECT_GT(lit_gl, rellena ? 1000 : 150);
    // Edges may fall either way by one pixel; nothing further apart.
    EXPECT_EQ(SinVecino(gl, ca), 0);
    EXPECT_EQ(SinVecino(ca, gl), 0);
    if (rellena) {
      // Only the fill gets this limit. For a stroke one pixel wide, a shift of a single pixel
      // changes nearly all of it, though it is still acceptable.
      EXPECT_LT(distintos, lit_ca / 10);
    }
  }
}

// A polyline needs two points and a polygon three; null is refused even with a valid count, and a
// viewport of zero width swallows a valid triangle. The viewport is restored before the picture is
// read.
TEST_F(IDCOpenGLPictureTest, TooFewOrNoPointsDrawNothing) {
  Lienzo l(16, 16);
  ASSERT_TRUE(l.ok);
  l.d.SetColor(TColorIG(255, 255, 255));
  vector3D const p[] = {{1, 1, 0}, {14, 1, 0}, {14, 14, 0}};
  l.d.DrawPolyline3D(nullptr, 3);
  l.d.DrawPolyline3D(p, 1);
  l.d.DrawPolygon3D(p, 2, 0);
  l.d.DrawPolygon3D(nullptr, 3, 0);
  l.d.SetViewport(0, 16);
  l.d.DrawPolygon3D(p, 3, 0);
  l.d.SetViewport(16, 16);
  for (RGB const& px : l.Lee()) ASSERT_FALSE(Encendido(px));
}

}  // namespace

namespace {

uint16_t Pixel(HDC dc, int x, int y) {
  // The stride counts bytes, so the row offset is added to a byte pointer and only then is the row
  // seen as 16-bit pixels.
  return reinterpret_cast<uint16_t const*>(static_cast<uint8_t const*>(dc->pixels) + static_cast<int64_t>(y) * dc->stride)[x];
}

// Writes straight into the image memory, standing for what the rasterizer would have painted
// before or instead of OpenGL.
void Llena(HDC dc, uint16_t color) {
  for (int y = 0; y < dc->height; ++y)
    for (int x = 0; x < dc->width; ++x)
      reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(dc->pixels) + static_cast<int64_t>(y) * dc->stride)[x] = color;
}

// Pure red, green and blue in 5-6-5 layout. Full channels convert to these values without loss, so
// the mode tests can compare for equality.
uint16_t constexpr kRojo = 0xF800, kVerde = 0x07E0, kAzul = 0x001F;

// The drawing context's paint cycle over a memory image standing for the window.
class IDCOpenGLModesTest : public MesaTest {
 protected:
  IDCOpenGLModesTest() {
    // The negative height makes the image top-down, so row 0 in memory is the top of the window.
    pantalla_.CreaCompatibleSiCambia(64, -48, 16, 0);
    dc_.view_width = 64;
    dc_.view_height = 48;
  }
  // The body runs before the members are destroyed, so the driver is closed while the window image
  // still exists, even when an ASSERT has ended the test early.
  ~IDCOpenGLModesTest() override { dc_.Cerrar(); }
  // A green triangle over the top-left half.
  void Triangulo() {
    vector3D const t[] = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}};
    dc_.driver->SetColor(TColorIG(0, 255, 0));
    dc_.driver->DrawPolygon3D(t, 3, 0);
  }
  TImagenIG pantalla_;
  IDC dc_;
};

TEST_F(IDCOpenGLModesTest, DoubleBufferModeKeepsWhatTheBufferHeldAndNeverBringsBackAnOldFrame) {
  ASSERT_TRUE(dc_.BeginPaintDBuffer(pantalla_.RetornaHDC(), nullptr, 2, true));
  // The buffer is painted red before BeginOpenGL, because the OpenGL frame must start from what
  // the buffer already holds.
  Llena(dc_.double_buffer->RetornaHDC(), kRojo);
  DString error;
  ASSERT_TRUE(dc_.BeginOpenGL("", error)) << error.c_str();
  ASSERT_NE(dc_.driver, nullptr);
  EXPECT_EQ(dc_.driver->GLMode(), 2);
  // Blue is set as the clear colour but no clear is asked for. If the driver cleared by itself,
  // the corners checked below would turn blue instead of staying red.
  dc_.driver->SetClearColor(TColorIG(0, 0, 255));
  Triangulo();
  ASSERT_TRUE(dc_.EndPaintDBuffer(nullptr));
  HDC const p = pantalla_.RetornaHDC();
  EXPECT_EQ(Pixel(p, 5, 5), kVerde);
  EXPECT_EQ(Pixel(p, 60, 44), kRojo);
  EXPECT_EQ(Pixel(p, 63, 0), kRojo);

  // A frame the rasterizer paints alone stays as painted.
  int const generacion = dc_.driver->ContextGeneration();
  // No BeginOpenGL in this cycle, so ending it must not copy the green triangle of the previous
  // frame over the blue.
  ASSERT_TRUE(dc_.BeginPaintDBuffer(pantalla_.RetornaHDC(), nullptr, 2, true));
  Llena(dc_.double_buffer->RetornaHDC(), kAzul);
  ASSERT_TRUE(dc_.EndPaintDBuffer(nullptr));
  EXPECT_EQ(Pixel(p, 5, 5), kAzul);

  // Another client size is another bitmap: the driver is made again on it.
  dc_.view_width = 32;
  ASSERT_TRUE(dc_.BeginPaintDBuffer(pantalla_.RetornaHDC(), nullptr, 2, true));
  Llena(dc_.double_buffer->RetornaHDC(), kRojo);
  ASSERT_TRUE(dc_.BeginOpenGL("", error)) << error.c_str();
  EXPECT_EQ(dc_.driver->ContextGeneration(), generacion + 1);
  EXPECT_EQ(dc_.driver->Viewport().right, 32);
  Triangulo();
  ASSERT_TRUE(dc_.EndPaintDBuffer(nullptr));
  EXPECT_EQ(Pixel(p, 5, 5), kVerde);
  EXPECT_EQ(Pixel(p, 31, 47), kRojo);
}

TEST_F(IDCOpenGLModesTest, PbufferModeShowsTheFrameOnlyAfterTheSwapAndFollowsTheClientSize) {
  ASSERT_TRUE(dc_.BeginPaintDBuffer(pantalla_.RetornaHDC(), nullptr, 4, true));
  HDC const buffer = dc_.double_buffer->RetornaHDC();
  Llena(buffer, kRojo);
  DString error;
  ASSERT_TRUE(dc_.BeginOpenGL("", error)) << error.c_str();
  EXPECT_EQ(dc_.driver->GLMode(), 3);
  dc_.driver->Clear(TColorIG(0, 0, 255));
  Triangulo();
  // Finish completes the drawing but must not touch the paint buffer: it stays red until
  // SwapOpenGL_To_Rasterizer copies the frame.
  dc_.driver->Finish();
  EXPECT_EQ(Pixel(buffer, 5, 5), kRojo);
  dc_.SwapOpenGL_To_Rasterizer();
  EXPECT_EQ(Pixel(buffer, 5, 5), kVerde);
  EXPECT_EQ(Pixel(buffer, 60, 44), kAzul);
  dc_.EndPaintDBuffer(nullptr);

  // A taller client: the same driver, its surface made at the new size.
  int const generacion = dc_.driver->ContextGeneration();
  dc_.view_height = 60;
  ASSERT_TRUE(dc_.BeginPaintDBuffer(pantalla_.RetornaHDC(), nullptr, 4, true));
  ASSERT_TRUE(dc_.BeginOpenGL("", error)) << error.c_str();
  EXPECT_EQ(dc_.driver->ContextGeneration(), generacion);
  dc_.driver->Clear(TColorIG(0, 0, 255));
  // Row 59 exists only if the surface has grown from 48 to 60 rows; the blue neighbour shows that
  // the clear reached the new rows too.
  dc_.driver->DrawPoint(vector3D(63, 59, 0), TColorIG(0, 255, 0));
  dc_.SwapOpenGL_To_Rasterizer();
  // The buffer is made anew for the new size, so its handle is fetched again instead of reusing
  // the earlier one.
  HDC const nuevo = dc_.double_buffer->RetornaHDC();
  ASSERT_EQ(nuevo->height, 60);
  EXPECT_EQ(Pixel(nuevo, 63, 59), kVerde);
  EXPECT_EQ(Pixel(nuevo, 62, 59), kAzul);

  // Into buffers of other sizes only the common rectangle is copied, and only a frame begun since.
  for (int lado : {10, 100}) {
    // The surface is 64 x 60. A 10 x 10 target is filled completely, while a 100 x 100 one keeps
    // its red from column 64 and from row 60 on.
    SCOPED_TRACE(lado);
    TImagenIG otra;
    ASSERT_TRUE(otra.CreaCompatibleSiCambia(lado, -lado, 16, 0));
    Llena(otra.RetornaHDC(), kRojo);
    dc_.driver->BeginFrame();
    dc_.driver->Clear(TColorIG(0, 255, 0));
    dc_.driver->CopyToRasterizer(otra);
    HDC const o = otra.RetornaHDC();
    EXPECT_EQ(Pixel(o, 0, 0), kVerde);
    EXPECT_EQ(Pixel(o, 9, 9), kVerde);
    if (lado == 100) {
      EXPECT_EQ(Pixel(o, 63, 59), kVerde);
      EXPECT_EQ(Pixel(o, 64, 0), kRojo);
      EXPECT_EQ(Pixel(o, 0, 60), kRojo);
    }
    // BeginFrame allows one copy. The second call, with no new frame begun, must leave the red as
    // it is.
    Llena(o, kRojo);
    dc_.driver->CopyToRasterizer(otra);
    EXPECT_EQ(Pixel(o, 0, 0), kRojo);
  }
  dc_.EndPaintDBuffer(nullptr);
}

}  // namespace

namespace {

// A 16 x 16 top-down bitmap in four quadrants: red, green above; blue, white below.
void Cuadrantes(TDibIG& dib, int bpp) {
  ASSERT_TRUE(dib.Crea(16, -16, bpp));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      TColorIG const c = y < 8 ? (x < 8 ? TColorIG(255, 0, 0) : TColorIG(0, 255, 0))
                               : (x < 8 ? TColorIG(0, 0, 255) : TColorIG(255, 255, 255));
      dib.SetPixel(x, y, c, 0);
    }
}

// The margin of 8 absorbs 16-bit colour: a full 5-bit channel widened by a shift gives 248, which
// is 7 short of 255.
bool Es(RGB const& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8;
}

}  // namespace

TEST_F(IDCOpenGLPictureTest, BitmapsDrawWhereTheBlitPutsThemInTheirOwnColours) {
  struct Caso {
    int bpp;
    TRectIG dst, src;
    // Expected colours at the centres of the destination's four quarters: TL, TR, BL, BR.
    int esperado[4];
  };
  // 0 red, 1 green, 2 blue, 3 white.
  Caso const casos[] = {{16, TRectIG(8, 8, 40, 40), TRectIG(0, 0, 16, 16), {0, 1, 2, 3}},
                        {24, TRectIG(8, 8, 40, 40), TRectIG(0, 0, 16, 16), {0, 1, 2, 3}},
                        {16, TRectIG(40, 8, 8, 40), TRectIG(0, 0, 16, 16), {1, 0, 3, 2}},
                        {24, TRectIG(8, 8, 40, 40), TRectIG(8, 0, 16, 8), {1, 1, 1, 1}}};
  int const colores[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (Caso const& c : casos) {
    // Gives each case its own number: 16080, 24080, 16400 and 24088.
    SCOPED_TRACE(c.bpp * 1000 + c.dst.left * 10 + c.src.left);
    Lienzo l(48, 48);
    ASSERT_TRUE(l.ok) << l.error.c_str();
    TDibIG dib;
    Cuadrantes(dib, c.bpp);
    ASSERT_TRUE(l.d.DrawBitmap(c.dst, c.src, dib));
    std::vector<RGB> const px = l.Lee();
    // The quarters meet at 24, so 14 and 34 are well inside them. In the third case left is
    // greater than right, which mirrors the picture and swaps the columns; the fourth takes only
    // the green quarter as its source.
    int const xs[4] = {14, 34, 14, 34}, ys[4] = {14, 14, 34, 34};
    for (int i = 0; i < 4; ++i) {
      RGB const p = px[static_cast<size_t>(ys[i]) * 48 + xs[i]];
      int const* e = colores[c.esperado[i]];
      EXPECT_TRUE(Es(p, e[0], e[1], e[2])) << i << ": " << p.r << " " << p.g << " " << p.b;
    }
    EXPECT_FALSE(Encendido(px[2 * 48 + 2]));
  }
}

TEST_F(IDCOpenGLPictureTest, TurnedBlitsPutEachQuarterWhereTheTransformTakesIt) {
  Lienzo l(48, 48);
  ASSERT_TRUE(l.ok) << l.error.c_str();
  TDibIG dib;
  Cuadrantes(dib, 16);
  TRectIG const src(0, 0, 16, 16), dst(8, 8, 40, 40);
  // The expected places are computed with the same matrix that the draw receives, so the test
  // checks that drawing and transform agree, whichever way the turn goes. The data block holds
  // only a pointer, so the matrix must outlive the call.
  TMatriz3RodAdv m(dst, src, static_cast<float>(M_PI / 2));
  TAdvStetchDIBitsData d;
  d.flags = 2;
  d.matriz = &m;
  ASSERT_TRUE(l.d.DrawBitmapAdv(dst, src, dib, d));
  std::vector<RGB> const px = l.Lee();
  int const colores[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  double const centros[4][2] = {{4, 4}, {12, 4}, {4, 12}, {12, 12}};
  for (int i = 0; i < 4; ++i) {
    vector3D const p = m.Transform(vector3D(centros[i][0], centros[i][1], 1.0));
    RGB const q = px[static_cast<size_t>(std::lround(p.y)) * 48 + static_cast<size_t>(std::lround(p.x))];
    EXPECT_TRUE(Es(q, colores[i][0], colores[i][1], colores[i][2])) << i << ": " << q.r << " " << q.g << " " << q.b;
  }
  TDibIG estrecho;
  // A source one pixel wide is refused with false, even though its height and the transform are
  // usable.
  ASSERT_TRUE(estrecho.Crea(1, -16, 16));
  EXPECT_FALSE(l.d.DrawBitmapAdv(dst, TRectIG(0, 0, 1, 16), estrecho, d));
}

TEST_F(IDCOpenGLPictureTest, AlphaBlendsOverTheGroundWhenAllowedAndIsFlatOnWhiteWhenNot) {
  for (bool permitido : {true, false}) {
    SCOPED_TRACE(permitido);
    Lienzo l(32, 32);
    ASSERT_TRUE(l.ok) << l.error.c_str();
    l.d.Clear(TColorIG(0, 0, 255));
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(16, -16, 16));
    ASSERT_TRUE(dib.CreaAlphaBuffer());
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Left half clear (premultiplied: no colour left), right half opaque red.
        dib.SetPixel(x, y, x < 8 ? TColorIG(0, 0, 0) : TColorIG(255, 0, 0), 0);
        // Alpha runs the other way round here: 255 is clear and 0 is opaque. Rows are
        // AlphaLineSize bytes apart, which need not equal the width.
        dib.GetAlphaBits()[static_cast<size_t>(y) * dib.AlphaLineSize() + x] = x < 8 ? 255 : 0;
      }
    // Made for this driver's context, so the draw binds it as it is.
    ASSERT_TRUE(CreateBitmapTexture(dib, false, permitido, static_cast<uint32_t>(l.d.ContextGeneration())));
    ASSERT_TRUE(l.d.DrawBitmap(TRectIG(0, 0, 32, 32), TRectIG(0, 0, 16, 16), dib));
    std::vector<RGB> const px = l.Lee();
    // The bitmap is drawn at twice its size, so column 4 comes from source column 2, in the clear
    // half, and column 28 from column 14, in the opaque half.
    RGB const izq = px[16 * 32 + 4], der = px[16 * 32 + 28];
    EXPECT_TRUE(Es(der, 255, 0, 0)) << der.r << " " << der.g << " " << der.b;
    if (permitido) {
      EXPECT_TRUE(Es(izq, 0, 0, 255)) << izq.r << " " << izq.g << " " << izq.b;
    } else {
      EXPECT_TRUE(Es(izq, 255, 255, 255)) << izq.r << " " << izq.g << " " << izq.b;
    }
  }
}

TEST_F(IDCOpenGLPictureTest, TiltedBillboardsFaceTheViewerAtSize12OrTheirOwn) {
  struct Caso {
    int modo;
    int medio;  // half the side drawn
  } const casos[] = {{1, 6}, {6, 10}, {7, 10}};
  // Bit 4 of the mode selects the bitmap's own size. Without it the side is 12 whatever the
  // bitmap; with it, 32 / 1.6 = 20. The scale divides, which is why a scale of 0 must be refused
  // at the end.
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.modo);
    Lienzo l(64, 64);
    ASSERT_TRUE(l.ok) << l.error.c_str();
    TDibIGyMask s;
    ASSERT_TRUE(s.Dib.Crea(32, -32, 24));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) s.Dib.SetPixel(x, y, TColorIG(0, 255, 0), 0);
    // Own size is the bitmap's: 32 drawn at a scale of 1.6 gives 20.
    ASSERT_TRUE(l.d.DrawBillboard(vector3D(32, 32, 0), (c.modo & 4) != 0 ? 1.6f : 1.0f, 0.0f, 0.0f, 1.0f, s, c.modo));
    std::vector<RGB> const px = l.Lee();
    int ancho = 0;
    for (int x = 0; x < 64; ++x) ancho += px[32 * 64 + x].g > 128;
    EXPECT_NEAR(ancho, 2 * c.medio, 1);
    EXPECT_FALSE(l.d.DrawBillboard(vector3D(32, 32, 0), 0.0f, 0.0f, 0.0f, 1.0f, s, c.modo));
  }
}
