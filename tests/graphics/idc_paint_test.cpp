/*
 * Exercises the painting cycle of a device context on memory surfaces: a begin call pushes a
 * target and supplies a rasterizer, drawing goes through it, and the matching end call copies a
 * double buffer out and pops the stack. OpenGL runs go through a recording driver whose log shows
 * the order of calls. Results are mostly read back as raw 16-bit pixels. Several settings, such as
 * the OpenGL mode, the driver factory and the copy-failure count, are static in IDC, so tests that
 * change them put the old values back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/registra.h"
#include "engine/base/vectores.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "platform/window_surface.h"
#include "tests/graphics/recording_driver.h"
#include "tests/support/test_env.h"

namespace {

// The stride is in bytes, so the row is found on a byte pointer and only then indexed as 16-bit
// pixels. Reading a surface of another depth this way would give wrong values.
uint16_t Pixel(HDC dc, int x, int y) {
  return reinterpret_cast<uint16_t const*>(static_cast<uint8_t const*>(dc->pixels) + static_cast<int64_t>(y) * dc->stride)[x];
}

// A memory image standing for a window's surface.
struct Pantalla {
  // The negative height makes the bitmap top-down, so row 0 in memory is the top row, as Pixel
  // assumes; 16 bits is the depth it reads.
  explicit Pantalla(int w, int h) { img.CreaCompatibleSiCambia(w, -h, 16, 0); }
  HDC dc() const { return img.RetornaHDC(); }
  TImagenIG img;
};

TEST(IDCPaintTest, DoubleBufferFrameIsCopiedWholeAndTheStackRestored) {
  Pantalla pantalla(40, 30);
  IDC dc;
  dc.view_width = 40;
  dc.view_height = 30;
  ASSERT_TRUE(dc.BeginPaintDBuffer(pantalla.dc(), nullptr, 1, true));
  EXPECT_TRUE(dc.UsandoPilaPaint());
  ASSERT_NE(dc.rasterizer, nullptr);
  EXPECT_EQ(dc.GetDriver(), 1);
  dc.SetBrush(TColorIG(255, 0, 0), 0);
  // Right and bottom are exclusive: the rectangle ends at 15,10, so 14,9 is the last red pixel and
  // 15,9 stays black. Pure red in 5-6-5 is 0xF800.
  dc.rasterizer->FillRect(TRectIG(5, 5, 15, 10));
  ASSERT_TRUE(dc.EndPaintDBuffer(nullptr));
  EXPECT_FALSE(dc.UsandoPilaPaint());
  EXPECT_EQ(dc.Obten_hdc(), nullptr);
  EXPECT_EQ(dc.rasterizer, nullptr);
  EXPECT_EQ(Pixel(pantalla.dc(), 5, 5), 0xF800);
  EXPECT_EQ(Pixel(pantalla.dc(), 14, 9), 0xF800);
  EXPECT_EQ(Pixel(pantalla.dc(), 15, 9), 0x0000);
  EXPECT_EQ(Pixel(pantalla.dc(), 39, 29), 0x0000);
}

TEST(IDCPaintTest, DoubleBufferIsReusedAndRemadeOnResize) {
  Pantalla pantalla(64, 48);
  IDC dc;
  dc.view_width = 32;
  dc.view_height = 24;
  ASSERT_TRUE(dc.BeginPaintDBuffer(pantalla.dc(), nullptr, 1, true));
  // The bitmap and rasterizer addresses are kept to show that a second frame of the same size
  // allocates nothing new. At width 48 the buffer is remade, and the rasterizer must then point at
  // the new bits.
  void const* bitmap = dc.double_buffer->Bitmap().bitmap;
  TRasterizerZKV16s const* r = dc.rasterizer;
  dc.EndPaintDBuffer(nullptr);
  ASSERT_TRUE(dc.BeginPaintDBuffer(pantalla.dc(), nullptr, 1, true));
  EXPECT_EQ(dc.double_buffer->Bitmap().bitmap, bitmap);
  EXPECT_EQ(dc.rasterizer, r);
  dc.EndPaintDBuffer(nullptr);
  dc.view_width = 48;
  ASSERT_TRUE(dc.BeginPaintDBuffer(pantalla.dc(), nullptr, 1, true));
  ASSERT_NE(dc.rasterizer, nullptr);
  EXPECT_EQ(dc.rasterizer->width, 48);
  EXPECT_EQ(dc.rasterizer->pixels, dc.double_buffer->GetBits());
  dc.EndPaintDBuffer(nullptr);
}

TEST(IDCPaintTest, UnknownPaintKindCannotStartOpenGL) {
  IDC dc;
  dc.BeginPaintDBuffer(nullptr, nullptr, 5, false);
  EXPECT_EQ(dc.GetDriver(), 5);
  EXPECT_FALSE(dc.UsandoPilaPaint());
  DString error;
  EXPECT_FALSE(dc.BeginOpenGL("", error));
  EXPECT_STREQ(error.c_str(), "OpenGL-IDC config error");
  // A kind OpenGL serves, but no driver to make: OpenGL stays off.
  dc.BeginPaintDBuffer(nullptr, nullptr, 2, false);
  DString error2;
  // The factory is static and shared by every IDC, so it is saved, cleared to provoke the failure
  // and put back before the test goes on.
  IDCDriver* (*const creador)() = IDC::crea_driver_gl;
  IDC::crea_driver_gl = nullptr;
  EXPECT_FALSE(dc.BeginOpenGL("", error2));
  EXPECT_STREQ(error2.c_str(), "OpenGL driver not available");
  IDC::crea_driver_gl = creador;
  EXPECT_FALSE(dc.OpenGLActivo());
  EXPECT_EQ(IDC::GetOpenGL_Mode(), 2);
  // A driver already held starts the next frame.
  std::vector<std::string> log;
  // The context takes ownership of the driver: Cerrar below deletes it, which the log shows as its
  // last entry.
  dc.driver = new RecordingDriver(&log);
  EXPECT_TRUE(dc.BeginOpenGL("", error2));
  EXPECT_EQ(log.back(), "BeginFrame");
  dc.Cerrar();
  EXPECT_EQ(log.back(), "deleted");
  EXPECT_EQ(dc.driver, nullptr);
}

// The driver factory the OpenGL subsystem would install, making recording drivers.
std::vector<std::string>* g_log = nullptr;
bool g_acepta = true;
// The hook is a plain function pointer and can carry no state, so the log and the accept flag
// reach the new driver through globals. With g_acepta false the driver refuses its set-up.
IDCDriver* CreaGrabador() {
  auto* d = new RecordingDriver(g_log);
  d->acepta = g_acepta;
  return d;
}

class IDCOpenGLTest : public ::testing::Test {
 protected:
  IDCOpenGLTest() : pantalla_(32, 24) {
    modo_ = IDC::opengl_mode;
    creador_ = IDC::crea_driver_gl;
    g_log = &log_;
    g_acepta = true;
    IDC::crea_driver_gl = CreaGrabador;
    dc_.view_width = 32;
    dc_.view_height = 24;
  }
  ~IDCOpenGLTest() override {
    // Closing here deletes the driver while log_ is still alive. Members die in reverse order,
    // log_ before dc_, so leaving this to dc_'s own destructor would let the driver write
    // "deleted" into a destroyed vector.
    dc_.Cerrar();
    IDC::crea_driver_gl = creador_;
    IDC::opengl_mode = modo_;
  }
  Pantalla pantalla_;
  IDC dc_;
  std::vector<std::string> log_;
  int modo_;
  IDCDriver* (*creador_)();
};

TEST_F(IDCOpenGLTest, PixmapModeSetsUpOnTheDoubleBufferAndReadsItBack) {
  // Paint kind 2 leads to OpenGL mode 2, where the driver's target is the double buffer's own
  // surface. That is why the end of the frame copies the picture back to the rasterizer before it
  // reaches the screen.
  ASSERT_TRUE(dc_.BeginPaintDBuffer(pantalla_.dc(), nullptr, 2, true));
  DString error;
  ASSERT_TRUE(dc_.BeginOpenGL("cfg", error)) << error.c_str();
  EXPECT_EQ(IDC::GetOpenGL_Mode(), 2);
  std::vector<std::string> const esperado = {"SetDC 2", "SetDepthTest 0", "SetOrtho2D down", "BeginFrame"};
  EXPECT_EQ(log_, esperado);
  EXPECT_EQ(dc_.driver->Target(), dc_.double_buffer->RetornaHDC());
  log_.clear();
  ASSERT_TRUE(dc_.EndPaintDBuffer(nullptr));
  EXPECT_EQ(log_, std::vector<std::string>{"CopyToRasterizer"});
  // The next frame keeps the driver; a new client size resizes it.
  log_.clear();
  ASSERT_TRUE(dc_.BeginPaintDBuffer(pantalla_.dc(), nullptr, 2, true));
  ASSERT_TRUE(dc_.BeginOpenGL("cfg", error));
  EXPECT_EQ(log_, std::vector<std::string>{"BeginFrame"});
  dc_.EndPaintDBuffer(nullptr);
  dc_.view_width = 16;
  log_.clear();
  ASSERT_TRUE(dc_.BeginPaintDBuffer(pantalla_.dc(), nullptr, 2, true));
  ASSERT_TRUE(dc_.BeginOpenGL("cfg", error));
  // A new double buffer bitmap is a new target: the driver is made again.
  EXPECT_EQ(log_.front(), "deleted");
  dc_.EndPaintDBuffer(nullptr);
}

TEST_F(IDCOpenGLTest, WindowModeAndPbufferMode) {
  // The address only serves as a distinct handle to compare with what the driver received; no real
  // window is behind it.
  HWND const ventana = reinterpret_cast<HWND>(&log_);
  dc_.BeginPaintDBuffer(pantalla_.dc(), ventana, 3, false);
  DString error;
  ASSERT_TRUE(dc_.BeginOpenGL("", error));
  // Paint kinds and OpenGL modes are numbered differently: kind 3 gives mode 1, kind 4 gives mode
  // 3, and kind 2 gives mode 2.
  EXPECT_EQ(IDC::GetOpenGL_Mode(), 1);
  EXPECT_EQ(log_.front(), "SetWindow");
  EXPECT_EQ(dc_.driver->Window(), ventana);
  log_.clear();
  dc_.view_width = 20;
  ASSERT_TRUE(dc_.BeginOpenGL("", error));
  // On a window a new size keeps the driver and only adjusts it: the viewport becomes 20x24, from
  // the new width and the old height, and the projection is set again before the frame starts.
  std::vector<std::string> const redimensiona = {"SetViewport 20x24", "PopModelView", "SetOrtho2D down", "BeginFrame"};
  EXPECT_EQ(log_, redimensiona);

  dc_.BeginPaintDBuffer(pantalla_.dc(), nullptr, 4, true);
  log_.clear();
  ASSERT_TRUE(dc_.BeginOpenGL("", error));
  EXPECT_EQ(IDC::GetOpenGL_Mode(), 3);
  EXPECT_EQ(log_.back(), "BeginFrame");
  log_.clear();
  dc_.SwapOpenGL_To_Rasterizer();
  EXPECT_EQ(log_, std::vector<std::string>{"CopyToRasterizer"});
  dc_.EndPaintDBuffer(nullptr);
}

TEST_F(IDCOpenGLTest, AFailedSetUpLeavesOpenGLOff) {
  g_acepta = false;
  dc_.BeginPaintDBuffer(pantalla_.dc(), nullptr, 4, true);
  // Set by hand so that the false expected afterwards proves that a failed start clears the flag
  // and does not merely leave it alone.
  dc_.opengl_active = true;
  DString error;
  EXPECT_FALSE(dc_.BeginOpenGL("", error));
  EXPECT_STREQ(error.c_str(), "no pbuffer");
  EXPECT_EQ(dc_.driver, nullptr);
  EXPECT_FALSE(dc_.OpenGLActivo());
  EXPECT_EQ(log_.back(), "deleted");
  dc_.EndPaintDBuffer(nullptr);
}

TEST(IDCPaintTest, WindowModeEndsTheOpenGLFrameAndPopsWhatItPushed) {
  std::vector<std::string> log;
  int const modo = IDC::opengl_mode;
  // BeginOpenGL is not called in this test, so the mode and, further down, the active flag are set
  // directly to reach the window branch of EndPaintDBuffer.
  IDC::opengl_mode = 1;
  Pantalla pantalla(16, 16);
  IDC dc;
  dc.view_width = 16;
  dc.view_height = 16;
  dc.driver = new RecordingDriver(&log);
  ASSERT_TRUE(dc.BeginPaintDBuffer(pantalla.dc(), nullptr, 3, true));
  // This path pushes two contexts, and a single EndPaintDBuffer must pop both; one left behind
  // would show as UsandoPilaPaint still being true.
  EXPECT_EQ(dc.dc_stack.Count(), 2);
  dc.opengl_active = true;
  EXPECT_TRUE(dc.EndPaintDBuffer(nullptr));
  EXPECT_EQ(log.back(), "EndFrame");
  EXPECT_FALSE(dc.opengl_active);
  EXPECT_FALSE(dc.UsandoPilaPaint());
  EXPECT_EQ(dc.Obten_hdc(), nullptr);
  TDibIG copia;
  EXPECT_FALSE(dc.SavePaintDBuffer(copia, false));  // a window surface has nothing to read back
  IDC::opengl_mode = modo;
  dc.Cerrar();
}

TEST(IDCPaintTest, SwapLendsTheSurfaceAndGivesItBack) {
  Pantalla pa(10, 10), pb(20, 20);
  IDC a, b;
  a.view_width = 10;
  b.view_width = 20;
  b.view_height = 20;
  a.Set_hDC(pa.dc());
  b.Set_hDC(pb.dc());
  b.BeginPaint(pb.img);
  TRasterizerZKV16s* rb = b.rasterizer;
  // With true, a borrows b's surface, rasterizer and view size while b receives a's surface. The
  // call with false must follow on the same pair to return them, but the view size is not undone:
  // a goes from 10 to 20 and stays there.
  a.Swap(b, true);
  EXPECT_EQ(a.Obten_hdc(), pb.dc());
  EXPECT_EQ(a.rasterizer, rb);
  EXPECT_EQ(a.view_width, 20.0f);
  EXPECT_EQ(b.Obten_hdc(), pa.dc());
  EXPECT_EQ(b.view_width, 20.0f);
  a.Swap(b, false);
  EXPECT_EQ(a.Obten_hdc(), pa.dc());
  EXPECT_EQ(b.Obten_hdc(), pb.dc());
  EXPECT_EQ(b.rasterizer, rb);
  EXPECT_EQ(a.view_width, 20.0f);  // a keeps b's view size
  // The stack entry pushed by BeginPaint still belongs to b, so it is popped only after the
  // surfaces are back in place.
  b.EndPaint();
}

TEST(IDCPaintTest, DuplicateSharesAndNeverFrees) {
  Pantalla pantalla(16, 16);
  IDC fuente;
  fuente.view_width = 16;
  fuente.view_height = 16;
  ASSERT_TRUE(fuente.BeginPaintDBuffer(pantalla.dc(), nullptr, 1, true));
  {
    IDC copia;
    copia.SetDuplicate(fuente);
    EXPECT_EQ(copia.double_buffer, fuente.double_buffer);
    EXPECT_EQ(copia.rasterizer, fuente.rasterizer);
    EXPECT_EQ(copia.view_width, 16.0f);
    // Closing a duplicate leaves its borrowed pointers as they were, and its destructor at the end
    // of the block must not free them either; the source paints and finishes its frame afterwards.
    copia.Cerrar();
    EXPECT_EQ(copia.double_buffer, fuente.double_buffer);
  }
  ASSERT_NE(fuente.double_buffer, nullptr);
  fuente.rasterizer->ClearValue(0x1234);
  IDC otra;
  otra.SetDuplicate(fuente);
  // Unlike Cerrar, ReleaseDuplicate clears the borrowed pointers and the link to the source, so
  // the object no longer refers to anything the source may free.
  otra.ReleaseDuplicate(fuente);
  EXPECT_EQ(otra.double_buffer, nullptr);
  EXPECT_EQ(otra.duplicate_of, nullptr);
  EXPECT_TRUE(fuente.EndPaintDBuffer(nullptr));
  EXPECT_EQ(Pixel(pantalla.dc(), 3, 3), 0x1234);
}

TEST(IDCPaintTest, EndPaintOnAnEmptyStackReportsAndGoesOn) {
  IDC dc;
  // The error counter is global and other tests may have raised it, so only the difference is
  // checked.
  int const antes = Num_Errores_Vectores();
  dc.EndPaint();
  EXPECT_EQ(Num_Errores_Vectores(), antes + 1);
  EXPECT_EQ(dc.Obten_hdc(), nullptr);
}

TEST(IDCPaintTest, MemoryImagesAndRasterizableBitmaps) {
  TImagenIG img;
  ASSERT_TRUE(img.CreaCompatibleSiCambia(30, -20, 16, 0));
  ASSERT_NE(img.Rasterizer(), nullptr);
  EXPECT_EQ(img.Rasterizer()->pixels, img.GetBits());
  // Only the 16-bit form has a rasterizer here: asking for 24 bits remakes the bitmap and drops
  // the one it had, so callers must expect null.
  ASSERT_TRUE(img.CreaCompatibleSiCambia(30, -20, 24, 0));
  EXPECT_EQ(img.Rasterizer(), nullptr);
  EXPECT_EQ(img.Bitmap().bpp, 24);
  EXPECT_FALSE(TImagenIG().CreaCompatible(0, 10, 16));
  EXPECT_FALSE(TImagenIG().Existe());
  // Assignment hands the bitmap and the rasterizer over: one owner each.
  TImagenIG a, b;
  ASSERT_TRUE(a.CreaCompatibleSiCambia(8, -8, 16, 0));
  TRasterizerZKV16s* r = a.Rasterizer();
  // Plain assignment behaves as a move even from a named object: a is empty afterwards and must be
  // created again before use.
  b = a;
  EXPECT_EQ(b.Rasterizer(), r);
  EXPECT_EQ(a.Rasterizer(), nullptr);
  EXPECT_FALSE(a.Existe());
  EXPECT_TRUE(b.Existe());

  TRegionIG region;
  ASSERT_TRUE(region.Crea(TRectIG(1, 2, 3, 4)));
  EXPECT_EQ(*region.Handle(), TRectIG(1, 2, 3, 4));
  region.Delete();
  EXPECT_EQ(region.Handle(), nullptr);

  TDibIGrasterizable dib;
  ASSERT_TRUE(dib.Crea(100, 50));
  uint8_t* bits = dib.GetBits();
  // Asking for the same size again keeps the pixel memory, so pointers into it stay good; a
  // different size, as further down, does not promise that. The positive 50 is stored as -50, a
  // top-down bitmap.
  ASSERT_TRUE(dib.Crea(100, 50));
  EXPECT_EQ(dib.GetBits(), bits);
  EXPECT_EQ(dib.Height(), -50);
  ASSERT_NE(dib.Rasterizer(), nullptr);
  IDC dc;
  dc.BeginPaint(dib);
  ASSERT_EQ(dc.rasterizer, dib.Rasterizer());
  dc.SetBrush(TColorIG(0, 0, 255), 0);
  dc.rasterizer->FillRect(TRectIG(0, 0, 1, 1));
  dc.EndPaint();
  // Blue 255 is cut to five bits, 31, and read back as 31 * 8 = 248.
  EXPECT_EQ(dib.GetPixel(0, 0).Blue(), 248);
  // A new size moves the pixels: painting follows them.
  ASSERT_TRUE(dib.Crea(20, 10));
  dc.BeginPaint(dib);
  EXPECT_EQ(dc.rasterizer->pixels, reinterpret_cast<uint16_t*>(dib.GetBits()));
  EXPECT_EQ(dc.rasterizer->width, 20);
  dc.EndPaint();
}

TEST(IDCPaintTest, ImagesGoBackWhereTheyCameFrom) {
  Pantalla pantalla(200, 100);
  IDC dc;
  dc.BeginPaint(pantalla.img);
  dc.rasterizer->ClearValue(0x0000);
  TImagenIG img;
  ASSERT_TRUE(img.CreaCompatibleSiCambia(100, -50, 16, 0));
  img.Rasterizer()->ClearValue(0xABCD);
  ASSERT_TRUE(dc.Repon_Imagen(img, TRectIG(10, 20, 110, 70)));
  EXPECT_EQ(Pixel(pantalla.dc(), 10, 20), 0xABCD);
  EXPECT_EQ(Pixel(pantalla.dc(), 109, 69), 0xABCD);
  EXPECT_EQ(Pixel(pantalla.dc(), 110, 69), 0x0000);
  EXPECT_EQ(Pixel(pantalla.dc(), 9, 20), 0x0000);
  // Saving the area under a popup and putting it back.
  TImagenIG guardada;
  // The corners are given in reverse, and the saved origin comes back ordered as 5,15,110,70.
  // Repon_Imagen without a rectangle relies on that origin, which is why 10,20 is restored while
  // 4,20, just left of it, keeps the 0x1111 fill.
  ASSERT_TRUE(dc.Grava_Imangen(guardada, TRectIG(110, 70, 5, 15)));
  EXPECT_EQ(guardada.rect_origen, TRectIG(5, 15, 110, 70));
  EXPECT_EQ(guardada.GetBits(), nullptr);  // a device-compatible bitmap
  dc.rasterizer->ClearValue(0x1111);
  ASSERT_TRUE(dc.Repon_Imagen(guardada));
  EXPECT_EQ(Pixel(pantalla.dc(), 10, 20), 0xABCD);
  EXPECT_EQ(Pixel(pantalla.dc(), 4, 20), 0x1111);
  // BitBlt copies whatever the raster operation says.
  constexpr int kSrcInvert = 0x00660046;
  ASSERT_TRUE(dc.BitBlt(TRectIG(0, 0, 2, 2), img, TPointIG(0, 0), kSrcInvert));
  EXPECT_EQ(Pixel(pantalla.dc(), 1, 1), 0xABCD);
  // Destination first, then source: a 10x2 piece is stretched to 50x10, and 199,9 is the last
  // pixel inside the exclusive right and bottom edges.
  ASSERT_TRUE(dc.StretchBlt(TRectIG(150, 0, 200, 10), TRectIG(0, 0, 10, 2), img, 0));
  EXPECT_EQ(Pixel(pantalla.dc(), 199, 9), 0xABCD);
  dc.EndPaint();
  // Nothing to copy to: false, counted.
  IDC sin;
  int const fallos = IDC::copy_failures;
  EXPECT_FALSE(sin.Repon_Imagen(img, TRectIG(0, 0, 10, 10)));
  EXPECT_EQ(IDC::copy_failures, fallos + 1);
  EXPECT_FALSE(sin.Repon_Imagen(TImagenIG(), TRectIG(0, 0, 10, 10)));
}

TEST(IDCPaintTest, FailedCopiesAreMarkedAlwaysAndLoggedAFewTimes) {
  std::string const log = quorv_test::TempDir() + "/copias.log";
  std::vector<uint16_t> px(20 * 20, 0);
  TRasterizerZKV16s r;
  r.SetBuffer(20, 20, 565, px.data());
  r.SetPen(TColorIG(255, 255, 255));
  TImagenIG img;
  ASSERT_TRUE(img.CreaCompatibleSiCambia(4, -4, 16, 0));
  int const antes = IDC::copy_failures;
  {
    // The log lives in this inner block so that it is destroyed before the file is read.
    // Set_Comun(nullptr) comes first, or the shared pointer would still name a dead object.
    TRegistra registro(log.c_str(), true, true, true, true);
    TRegistra::Set_Comun(&registro);
    registro.Start();
    // No surface to copy to, but a rasterizer to mark the area on.
    IDC dc;
    dc.BeginPaintRasterizer(&r);
    // Starting at 97, three failures take the count to 100 but write only two log lines: counting
    // goes on for every failure while the logging is limited.
    IDC::copy_failures = 97;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(dc.Repon_Imagen(img, TRectIG(0, 0, 10, 10)));
    TRegistra::Set_Comun(nullptr);
    // The rasterizer is a local of the test, so the context lets go of it before being destroyed.
    dc.rasterizer = nullptr;
  }
  EXPECT_EQ(IDC::copy_failures, 100);
  IDC::copy_failures = antes;
  std::string const texto = quorv_test::ReadFileBytes(log);
  size_t n = 0;
  for (size_t p = texto.find("Error in win32 BltBlt buffer swap"); p != std::string::npos;
       p = texto.find("Error in win32 BltBlt buffer swap", p + 1))
    ++n;
  EXPECT_EQ(n, 2u) << texto;
  EXPECT_EQ(px[5 * 20 + 5], 0xFFFF);  // the diagonal mark
}

TEST(IDCPaintTest, BitmapsOfOtherDepthsAreConvertedAndDrawn) {
  Pantalla pantalla(20, 20);
  IDC dc;
  dc.BeginPaint(pantalla.img);
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(4, 4, 24));
  dib.SetAllPixels(TColorIG(0, 255, 0));
  // Drawing changes the source itself: the 24-bit bitmap is 16-bit afterwards and has gained an
  // alpha buffer. Code that needs the original depth must keep its own copy.
  ASSERT_TRUE(dc.StretchDIBits_Transparent(TRectIG(0, 0, 8, 8), TRectIG(0, 0, 4, 4), dib, nullptr));
  EXPECT_EQ(dib.Bits_Per_Pixel(), 16);
  EXPECT_TRUE(dib.Tiene_AlphaBuffer());
  EXPECT_EQ(Pixel(pantalla.dc(), 7, 7), 0x07E0);
  // Flags 0 ignore every other word.
  TAdvStetchDIBitsData datos;
  datos.flags = 0;
  // Zero alpha would make the picture invisible if it were applied; the green pixel at 13,13 shows
  // that it is not looked at while flags is 0.
  datos.alpha = 0;
  ASSERT_TRUE(dc.StretchDIBits_Adv(TRectIG(10, 10, 14, 14), TRectIG(0, 0, 4, 4), dib, &datos));
  EXPECT_EQ(Pixel(pantalla.dc(), 13, 13), 0x07E0);
  dc.EndPaint();

  // Without a rasterizer, the copy of the surfaces; a bottom-up bitmap shows upright.
  IDC gdi;
  gdi.Set_hDC(pantalla.dc());
  TDibIG arriba;
  ASSERT_TRUE(arriba.Crea(2, 2, 24));  // bottom-up: memory row 0 is the bottom row
  // SetPixel writes memory row 0, which is the bottom row on screen, so the red pixel of this 2x2
  // bitmap must appear at 0,1 and not at 0,0.
  arriba.SetPixel(0, 0, TColorIG(255, 0, 0), -1);
  ASSERT_TRUE(gdi.StretchDIBits_Transparent(TRectIG(0, 0, 2, 2), TRectIG(0, 0, 2, 2), arriba, nullptr));
  EXPECT_EQ(Pixel(pantalla.dc(), 0, 1), 0xF800);
  EXPECT_EQ(Pixel(pantalla.dc(), 0, 0), 0x0000);
  TColorIG const negro(0, 0, 0);
  ASSERT_TRUE(gdi.StretchDIBits_Transparent(TRectIG(2, 0, 4, 2), TRectIG(0, 0, 2, 2), arriba, &negro));
  EXPECT_EQ(Pixel(pantalla.dc(), 2, 1), 0xF800);
}

TEST(IDCPaintTest, SymbolsPaletteBitmapsAndDrawingNothing) {
  TDibIGyMask simbolo;
  EXPECT_EQ(simbolo.flag1, 0);
  EXPECT_EQ(simbolo.flag2, 1);
  ASSERT_TRUE(simbolo.Crea(4, 4, 16, true));
  EXPECT_TRUE(simbolo.Dib.Tiene_AlphaBuffer());
  EXPECT_EQ(simbolo.Height(), 4);
  // The colour pixels alone take 4 * 4 * 2 = 32 bytes, so a larger figure means that more than the
  // colours is counted.
  EXPECT_GT(simbolo.MemoriaUsada(), 32);
  simbolo.Dib.SetAllPixels(TColorIG(255, 0, 0));
  Pantalla pantalla(10, 10);
  IDC dc;
  dc.BeginPaint(pantalla.img);
  ASSERT_TRUE(dc.StretchDIBits_Mask(TRectIG(0, 0, 4, 4), TRectIG(0, 0, 4, 4), simbolo));
  EXPECT_EQ(Pixel(pantalla.dc(), 3, 3), 0xF800);
  // Wholly outside the surface: nothing drawn, false.
  EXPECT_FALSE(dc.StretchDIBits_Mask(TRectIG(20, 20, 24, 24), TRectIG(0, 0, 4, 4), simbolo));
  TImagenIG img;
  ASSERT_TRUE(img.CreaCompatibleSiCambia(4, -4, 16, 0));
  EXPECT_FALSE(dc.Repon_Imagen(img, TRectIG(-10, -10, -6, -6)));
  dc.EndPaint();

  // A palette bitmap on the surface-copy path is drawn from a converted copy.
  IDC gdi;
  gdi.Set_hDC(pantalla.dc());
  TDibIG paleta;
  uint32_t const colores[2] = {0x000000, 0x00FF00};
  ASSERT_TRUE(paleta.Crea(2, -2, 8, 2, colores));
  // Palette index 1 is green. Source pixel 1,0 in a top-down bitmap lands at 6 + 1, 6 + 0, which
  // is 7,6. In contrast to StretchDIBits_Transparent with a rasterizer, the source keeps its 8
  // bits.
  paleta.SetPixel(1, 0, 1);
  ASSERT_TRUE(gdi.StretchDIBits(TRectIG(6, 6, 8, 8), TRectIG(0, 0, 2, 2), paleta, 0));
  EXPECT_EQ(Pixel(pantalla.dc(), 7, 6), 0x07E0);
  EXPECT_EQ(Pixel(pantalla.dc(), 6, 6), 0x0000);
  EXPECT_EQ(paleta.Bits_Per_Pixel(), 8);
}

TEST(IDCPaintTest, WindowSurfaceHeadless) {
  std::string error;
  HWND w = plat::CreateSurfaceWindow("test", 64, 48, error);
  ASSERT_NE(w, nullptr) << error;
  IDC dc;
  dc.Set_hDC_WIN(w);
  HDC s = dc.Obten_hdc();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 64);
  EXPECT_EQ(s->height, 48);
  dc.view_width = 64;
  dc.view_height = 48;
  ASSERT_TRUE(dc.BeginPaintDBuffer(dc.Obten_hdc(), w, 1, true));
  dc.rasterizer->ClearValue(0x07E0);
  EXPECT_TRUE(dc.EndPaintDBuffer(nullptr));
  // The surface pointer is used before the window is resized; after that the test asks GetDC for
  // the surface again.
  EXPECT_EQ(Pixel(s, 63, 47), 0x07E0);
  ASSERT_TRUE(plat::ResizeSurfaceWindow(w, 32, 16, error)) << error;
  EXPECT_EQ(plat::GetDC(w)->width, 32);
  // The context still refers to the window's surface, so it is closed before the window goes.
  dc.Cerrar();
  plat::DestroySurfaceWindow(w);
}

}  // namespace

namespace {

// Drops the low bits as the 16-bit format does. Colour 32,64,128 gives 4, 16 and 16, packed as
// 0x2000 + 0x200 + 0x10 = 0x2210.
uint16_t A565(TColorIG const& c) {
  return static_cast<uint16_t>(((c.Red() >> 3) << 11) | ((c.Green() >> 2) << 5) | (c.Blue() >> 3));
}

}  // namespace

TEST(IDCPaintTest, TurnedBitmapsLandExactlyOnQuarterTurnsAndKeepTheTransparentColour) {
  TColorIG const clave(255, 0, 255);
  struct Caso {
    float angulo;
    int dx_x, dx_y, dx_0, dy_x, dy_y, dy_0;  // destination = (a x + b y + c) for a source pixel (x, y)
  };
  // Positive angles turn clockwise on screen. At a quarter turn, source 0,0 goes to 21,16 and
  // source 7,3 to 18,23, so the 8x4 picture fills x 18 to 21 and y 16 to 23, around 20,20.
  Caso const casos[] = {
      {0.0f, 1, 0, 16, 0, 1, 18},
      {static_cast<float>(M_PI / 2), 0, -1, 21, 1, 0, 16},
      {static_cast<float>(M_PI), -1, 0, 23, 0, -1, 21},
      {static_cast<float>(-M_PI / 2), 0, 1, 18, -1, 0, 23},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.angulo);
    Pantalla pantalla(40, 40);
    IDC dc;
    dc.BeginPaint(pantalla.img);
    dc.rasterizer->ClearValue(0x001F);
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(8, -4, 24));  // top-down: row 0 is the top row
    for (int y = 0; y < 4; ++y) {
      // Blue stays at 128, so no ordinary pixel equals the transparent colour or the 0x001F
      // background. Background found at source pixel 1,2 can thus only mean that it was skipped.
      for (int x = 0; x < 8; ++x) dib.SetPixel(x, y, TColorIG(x * 32, y * 64, 128), -1);
    }
    dib.SetPixel(1, 2, clave, -1);
    TRectIG cubierto;
    ASSERT_TRUE(dc.StretchDIBits_Girado(TPointIG(20, 20), dib, c.angulo, 1.0f, &clave, &cubierto));
    // The reported rectangle is that of the unturned 8x4 picture about 20,20 for each of the four
    // angles, even where the painted footprint is 4 wide and 8 high.
    EXPECT_EQ(cubierto, TRectIG(16, 18, 24, 22));
    int dibujados = 0;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        int const px = c.dx_x * x + c.dx_y * y + c.dx_0, py = c.dy_x * x + c.dy_y * y + c.dy_0;
        // The bitmap was made 16-bit in place; its own pixels are the reference.
        uint16_t const esperado = x == 1 && y == 2 ? 0x001F : A565(dib.GetPixel(x, y));
        EXPECT_EQ(Pixel(pantalla.dc(), px, py), esperado) << x << "," << y;
        ++dibujados;
      }
    }
    EXPECT_EQ(dibujados, 32);
    // Nothing around the turned footprint.
    int fuera = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        bool const dentro = c.dx_x != 0 ? (x >= 16 && x < 24 && y >= 18 && y < 22)
                                        : (x >= 18 && x < 22 && y >= 16 && y < 24);
        if (!dentro && Pixel(pantalla.dc(), x, y) != 0x001F) ++fuera;
      }
    }
    EXPECT_EQ(fuera, 0);
    dc.EndPaint();
  }
}

// At an angle off the axes the turned picture is ImageMagick's point-sampled turn about the centre
// (SRT turns clockwise on screen too), block interiors compared: only pixels on a block's edge may
// round to the neighbour.
TEST(IDCPaintTest, TurnedBitmapsMatchImageMagicksTurn) {
  ASSERT_TRUE(quorv_test::HavePeer("/usr/bin/convert"));
  int const w = 36, h = 24;
  // Flat 6x6 blocks give interiors where rounding cannot change the colour. Blue never falls below
  // 255 - 5 * 40 = 55, so no block is black and 0 can stand for the background.
  auto color = [](int x, int y) { return TColorIG((x / 6) * 48, (y / 6) * 80, 255 - (x / 6) * 40); };
  std::string ppm = "P6\n36 24\n255\n";
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(w, -h, 24));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      TColorIG const c = color(x, y);
      dib.SetPixel(x, y, c, -1);
      ppm += static_cast<char>(c.Red());
      ppm += static_cast<char>(c.Green());
      ppm += static_cast<char>(c.Blue());
    }
  }
  std::string const dir = quorv_test::NewTempSubdir("girado");
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/src.ppm", ppm));
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/convert '" + dir + "/src.ppm' -filter point -interpolate nearest " +
                                   "-virtual-pixel background -background black -distort SRT 30 '" + dir +
                                   "/out.ppm'"),
            0);
  std::string const salida = quorv_test::ReadFileBytes(dir + "/out.ppm");
  int ancho = 0, alto = 0, maximo = 0, leidos = 0;
  // %n stores how many characters the header took and is not counted in the result, hence 3. One
  // more whitespace byte precedes the pixels, which explains the + 1 in peer.
  ASSERT_EQ(std::sscanf(salida.c_str(), "P6 %d %d %d%n", &ancho, &alto, &maximo, &leidos), 3);
  ASSERT_EQ(ancho, w);
  ASSERT_EQ(alto, h);
  ASSERT_EQ(maximo, 255);
  auto peer = [&](int x, int y) {
    size_t const p = static_cast<size_t>(leidos) + 1 + (static_cast<size_t>(y) * w + x) * 3;
    return TColorIG(static_cast<uint8_t>(salida[p]), static_cast<uint8_t>(salida[p + 1]),
                    static_cast<uint8_t>(salida[p + 2]));
  };
  Pantalla pantalla(48, 48);
  IDC dc;
  dc.BeginPaint(pantalla.img);
  dc.rasterizer->ClearValue(0x0000);
  ASSERT_TRUE(dc.StretchDIBits_Girado(TPointIG(24, 24), dib, static_cast<float>(M_PI / 6), 1.0f, nullptr));
  dc.EndPaint();
  int comparados = 0, distintos = 0;
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      uint16_t const v = A565(peer(x, y));
      // A pixel is compared only if it and its eight neighbours have the same colour. The loops
      // leave out the outermost rows and columns so that these neighbours exist.
      bool interior = v != 0;
      for (int k = -1; k <= 1 && interior; ++k) {
        for (int l = -1; l <= 1; ++l) interior = interior && A565(peer(x + l, y + k)) == v;
      }
      if (!interior) continue;
      ++comparados;
      // The 36x24 picture is centred on 24,24, so its frame starts at 24 - 18 = 6 and 24 - 12 =
      // 12.
      if (Pixel(pantalla.dc(), x + 6, y + 12) != v) ++distintos;
    }
  }
  // The lower bound keeps the test from passing with almost nothing compared. The second allows 3
  // percent of differences: with 200 pixels compared, 6 pass and 7 fail.
  EXPECT_GT(comparados, 150);
  EXPECT_LE(distintos * 100, comparados * 3) << distintos << " of " << comparados;
}
