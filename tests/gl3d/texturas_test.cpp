// Textures through a table of recording GL functions: what is uploaded, bound and deleted.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <cstdlib>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/textura_ig.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include <cstring>

namespace {

// One accepted glTexImage2D call. The pixels are copied because the caller's buffer need not
// outlive the call.
struct Subida {
  int w, h;
  GLenum formato, tipo;
  std::vector<uint8_t> pixeles;
};

// Everything the fake GL functions remember or are told to do. The mutex guards the lists of
// names, since the queue test deletes from a painting thread.
struct Grabacion {
  std::mutex m;
  // Starts at 1 because GL reserves the name 0 for no texture.
  GLuint siguiente = 1;
  // Large enough to accept the bitmaps used here; a test lowers it to make uploads fail.
  int limite = 1 << 20;
  GLenum error = 0;
  int binds = 0;
  std::vector<Subida> subidas;
  std::vector<GLuint> borrados;
  std::vector<GLuint> generados;
};
// The GL entries are plain function pointers and cannot carry state, so they reach the current
// recording through this pointer. The fixture sets it before a test and clears it afterwards.
Grabacion* g = nullptr;

// Builds a table whose entries do nothing or write to the recording. The unary plus turns each
// captureless lambda into a plain function pointer. A test may replace an entry in its own copy.
TOpenGLFunctions Grabadora() {
  TOpenGLFunctions t;
  t.glEnable = +[](GLenum) {};
  t.glDisable = +[](GLenum) {};
  t.glEnableClientState = +[](GLenum) {};
  t.glDisableClientState = +[](GLenum) {};
  t.glPixelStorei = +[](GLenum, GLint) {};
  t.glTexParameterf = +[](GLenum, GLenum, GLfloat) {};
  t.glTexParameteri = +[](GLenum, GLenum, GLint) {};
  t.glTexEnvf = +[](GLenum, GLenum, GLfloat) {};
  t.glColor4f = +[](GLfloat, GLfloat, GLfloat, GLfloat) {};
  t.glBlendFunc = +[](GLenum, GLenum) {};
  t.glMatrixMode = +[](GLenum) {};
  t.glLoadIdentity = +[]() {};
  t.glScalef = +[](GLfloat, GLfloat, GLfloat) {};
  t.glVertexPointer = +[](GLint, GLenum, GLsizei, void const*) {};
  t.glTexCoordPointer = +[](GLint, GLenum, GLsizei, void const*) {};
  t.glDrawElements = +[](GLenum, GLsizei, GLenum, void const*) {};
  t.glGetIntegerv = +[](GLenum, GLint* v) { *v = 0; };
  t.glGenTextures = +[](GLsizei n, GLuint* nombres) {
    std::lock_guard<std::mutex> l(g->m);
    for (int i = 0; i < n; ++i) g->generados.push_back(nombres[i] = g->siguiente++);
  };
  t.glDeleteTextures = +[](GLsizei n, GLuint const* nombres) {
    std::lock_guard<std::mutex> l(g->m);
    g->borrados.insert(g->borrados.end(), nombres, nombres + n);
  };
  t.glBindTexture = +[](GLenum, GLuint) { ++g->binds; };
  // Reading the error clears it, as in GL, so a refused upload is reported once.
  t.glGetError = +[]() {
    GLenum const e = g->error;
    g->error = 0;
    return e;
  };
  t.glTexImage2D = +[](GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum f, GLenum tipo, void const* p) {
    // A refused upload leaves an error and no entry in subidas, which is how the tests tell tried
    // from stored.
    if (w > g->limite || h > g->limite) {
      g->error = GL_INVALID_VALUE;
      return;
    }
    // The packed type is tested first because its format alone would suggest 3 bytes. Rows are
    // taken as unpadded: 32x16 in 5-6-5 is 1024 bytes.
    size_t const bpp = tipo == GL_UNSIGNED_SHORT_5_6_5 ? 2 : f == GL_RGBA ? 4 : 3;
    uint8_t const* b = static_cast<uint8_t const*>(p);
    g->subidas.push_back({w, h, f, tipo, std::vector<uint8_t>(b, b + bpp * w * h)});
  };
  return t;
}

// The driver with the colour depth and the maximum a set-up would have given it.
class Doble : public IDCOpenGL {
 public:
  explicit Doble(TOpenGLFunctions* t) : IDCOpenGL(t) {}
  int ColourDepth() const override { return profundidad; }
  int MaxTextureSize() const override { return maximo; }
  int profundidad = 16;
  int maximo = 1024;
};

class TexturasTest : public ::testing::Test {
 protected:
  // The table is declared before the driver, which is built with its address.
  TexturasTest() : tabla_(Grabadora()), d_(&tabla_) {
    g = &grab_;
    SetCurrentTextureFunctions(&tabla_);
    // The remembered maximum outlives a test, so it is reset here; otherwise the 256 left by the
    // automatic mode would carry over.
    SetRememberedMaxTextureSize(-1);
  }
  ~TexturasTest() override {
    SetCurrentTextureFunctions(nullptr);
    g = nullptr;
  }
  Grabacion grab_;
  TOpenGLFunctions tabla_;
  Doble d_;
};

// Returns void because it uses ASSERT, which on failure leaves only this helper and not the
// calling test.
void Rellena(TDibIG& dib, int w, int h, int bpp, TColorIG c) {
  ASSERT_TRUE(dib.Crea(w, -h, bpp));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, c, 0);
}

TEST_F(TexturasTest, CreateFromDibUploadsDirectlyOrScalesIntoAPowerOfTwoSquare) {
  struct Caso {
    int w, h, maximo;
    int size;
    double scale;
  };
  // 256x128 goes up as it is. 300x200 fits unscaled in a 512 square, while 2000 pixels exceed the
  // maximum and shrink by 1024 / 2000 = 0.512. 16x8 has a side below 16 and gets a 16 square.
  Caso const casos[] = {{256, 128, 1024, 256, 1.0},
                        {300, 200, 1024, 512, 1.0},
                        {2000, 1000, 1024, 1024, 0.512},
                        {16, 8, 1024, 16, 1.0},
                        {64, 64, 1024, 64, 1.0}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.w);
    grab_.subidas.clear();
    d_.maximo = c.maximo;
    TDibIG dib;
    Rellena(dib, c.w, c.h, 24, TColorIG(10, 20, 30));
    TTexturaIG t;
    DString error;
    ASSERT_TRUE(t.CreateFromDib(d_, dib, nullptr, 24, error, 0)) << error.c_str();
    EXPECT_EQ(t.size, c.size);
    EXPECT_NEAR(t.scale, c.scale, 1e-9);
    EXPECT_EQ(t.state, 2);
    EXPECT_EQ(t.uploaded_size, c.size);
    ASSERT_EQ(grab_.subidas.size(), 1u);
    // True for the 256x128 row alone; the others are checked against the full square.
    bool const directo = c.w == c.size && c.h == c.w / 2 && c.w == 256;
    EXPECT_EQ(grab_.subidas[0].w, directo ? c.w : c.size);
    EXPECT_EQ(grab_.subidas[0].formato, static_cast<GLenum>(GL_RGB));
    // Red first whatever the bitmap's memory order; inside the image, off the grey frame.
    size_t const i = directo ? 0 : (static_cast<size_t>(2) * c.size + 2) * 3;
    EXPECT_NEAR(grab_.subidas[0].pixeles[i], 10, directo ? 0 : 8);
    EXPECT_NEAR(grab_.subidas[0].pixeles[i + 2], 30, directo ? 0 : 8);
  }
}

TEST_F(TexturasTest, TheScaledImageSitsInTheLowerLeftCornerOfAGreySquareWithAFrame) {
  TDibIG dib;
  Rellena(dib, 20, 10, 24, TColorIG(255, 0, 0));
  TTexturaIG t;
  DString error;
  ASSERT_TRUE(t.CreateFromDib(d_, dib, nullptr, 24, error, 0)) << error.c_str();
  ASSERT_EQ(t.size, 32);
  ASSERT_EQ(grab_.subidas.size(), 1u);
  std::vector<uint8_t> const& p = grab_.subidas[0].pixeles;
  // Rows from the bottom of the square after the flip.
  auto px = [&](int x, int fila) { return &p[(static_cast<size_t>(fila) * 32 + x) * 3]; };
  // The square went through 5-6-5, so colours are within one step.
  EXPECT_GE(px(5, 5)[0], 240);
  EXPECT_EQ(px(5, 5)[1], 0);
  // The image fills columns 0 to 19 and rows 0 to 9. The first three points lie beyond it, the
  // last two are opposite corners of its frame.
  for (auto const& q : {std::pair{25, 25}, std::pair{5, 25}, std::pair{25, 5}, std::pair{0, 0}, std::pair{19, 9}}) {
    SCOPED_TRACE(q.first * 100 + q.second);
    EXPECT_NEAR(px(q.first, q.second)[0], 119, 8);  // grey outside the image and on its frame
    EXPECT_NEAR(px(q.first, q.second)[1], 119, 8);
  }
}

TEST_F(TexturasTest, CreateFromDibRefusesWhatCannotBeATexture) {
  TDibIG dib;
  Rellena(dib, 64, 64, 16, TColorIG(1, 2, 3));
  DString error;
  TTexturaIG t;
  // Starts at 100, past the 64 pixel sides, so nothing of the bitmap is left to upload.
  TRectIG const fuera(100, 100, 200, 200);
  EXPECT_FALSE(t.CreateFromDib(d_, dib, &fuera, 16, error, 0));
  EXPECT_STREQ(error.c_str(), "TextureError: No rect intersection");
  d_.profundidad = 8;
  TTexturaIG u;
  EXPECT_FALSE(u.CreateFromDib(d_, dib, nullptr, -1, error, 0));
  EXPECT_STREQ(error.c_str(), "Error: Textures need 16 color bits or more!");
  EXPECT_TRUE(grab_.subidas.empty());
}

TEST_F(TexturasTest, AutomaticModeHalvesTheMaximumAndRemembersIt) {
  // With no maximum from the driver, the search starts from the value glGetIntegerv reports.
  d_.maximo = 0;
  tabla_.glGetIntegerv = +[](GLenum, GLint* v) { *v = 2048; };
  grab_.limite = 256;
  TDibIG dib;
  Rellena(dib, 1500, 900, 24, TColorIG(0, 0, 0));
  TTexturaIG t;
  DString error;
  // 2048, 1024 and 512 are refused; at 256 the loop stops, and the last upload failed.
  EXPECT_FALSE(t.CreateFromDib(d_, dib, nullptr, 24, error, 0));
  // 1281 is GL_INVALID_VALUE (0x0501), the error the recorder sets when it refuses a size.
  EXPECT_STREQ(error.c_str(), "Texture error 1281");
  EXPECT_EQ(RememberedMaxTextureSize(), 256);
  // The recorder would have accepted 256, so an empty list shows that this size was remembered
  // without being tried.
  EXPECT_TRUE(grab_.subidas.empty());
}

TEST(IsTextureSizeTest, SidesAreTheMaximumHalvedAndAtLeast16) {
  struct Caso {
    int w, h, maximo;
    // The sides need not be powers of two: 96 passes because it is 768 halved three times.
    bool si;
  } const casos[] = {{256, 128, 1024, true}, {16, 16, 1024, true}, {16, 8, 1024, false},
                     {300, 200, 1024, false}, {2048, 2048, 1024, false}, {96, 96, 768, true}};
  for (auto const& c : casos) EXPECT_EQ(IsTextureSize(TRectIG(0, 0, c.w, c.h), c.maximo), c.si) << c.w;
}

struct Oyente : TDibIGListener {
  void Modificado(TDibIG*) override { ++veces; }
  int veces = 0;
};

TEST_F(TexturasTest, ABitmapIsMadeATextureOnceAndBoundOnce) {
  TDibIG dib;
  Rellena(dib, 32, 16, 16, TColorIG(0, 255, 0));
  Oyente oyente;
  dib.Set_Listener(&oyente);
  EXPECT_TRUE(d_.DrawBitmap(TRectIG(0, 0, 32, 16), TRectIG(0, 0, 32, 16), dib));
  EXPECT_EQ(grab_.subidas.size(), 1u);
  EXPECT_EQ(grab_.subidas[0].tipo, static_cast<GLenum>(GL_UNSIGNED_SHORT_5_6_5));
  EXPECT_EQ(oyente.veces, 1);
  // Taken after the draw, so that the binds it made itself are not counted below.
  int const binds = grab_.binds;
  // The driver's bound texture survives until texturing ends; two binds in a row bind once.
  EXPECT_TRUE(d_.BindTexture(dib, false, false));
  EXPECT_TRUE(d_.BindTexture(dib, false, false));
  EXPECT_EQ(grab_.binds, binds + 1);
  EXPECT_EQ(grab_.subidas.size(), 1u);
  EXPECT_EQ(oyente.veces, 1);
  // The listener is declared after the bitmap and destroyed before it, so it is detached while
  // both still exist.
  dib.Set_Listener(nullptr);
}

TEST_F(TexturasTest, SidesThatAreNotPowersOfTwoGetNoTexture) {
  TDibIG dib;
  Rellena(dib, 100, 64, 16, TColorIG(0, 0, 0));
  EXPECT_FALSE(d_.BindTexture(dib, false, false));
  // The 10x10 source rectangle makes no difference; the 100 pixel side of the whole bitmap
  // decides.
  EXPECT_FALSE(d_.DrawBitmap(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), dib));
  EXPECT_EQ(dib.Get_Textura(), 0u);
  EXPECT_TRUE(grab_.subidas.empty());
}

TEST_F(TexturasTest, ABitmapWhoseUploadFailedHasNoTextureAndItsNameGoes) {
  // Refuses the 16x16 upload after its name has been generated, so that name must reach the delete
  // queue and go at the next flush.
  grab_.limite = 8;
  TDibIG dib;
  Rellena(dib, 16, 16, 16, TColorIG(0, 0, 0));
  EXPECT_FALSE(d_.BindTexture(dib, false, false));
  EXPECT_EQ(dib.Get_Textura(), 0u);
  ASSERT_EQ(grab_.generados.size(), 1u);
  TTextureDeleteQueue* cola = TextureDeleteQueue();
  ASSERT_NE(cola, nullptr);
  cola->Flush(tabla_);
  EXPECT_EQ(grab_.borrados, grab_.generados);
}

TEST_F(TexturasTest, DroppingPixelsKeepsTheSizeAndANewContextMakesTheTextureAgain) {
  TDibIG dib;
  Rellena(dib, 16, 16, 16, TColorIG(0, 0, 0));
  EXPECT_TRUE(d_.BindTexture(dib, true, false));
  // The second argument of BindTexture was true, so the pixels are dropped after the upload while
  // the dimensions remain readable.
  EXPECT_EQ(dib.GetBits(), nullptr);
  EXPECT_EQ(dib.Width(), 16);
  EXPECT_EQ(dib.AHeight(), 16);
  d_.EndTexture();

  TDibIG otro;
  Rellena(otro, 16, 16, 16, TColorIG(0, 0, 0));
  otro.Set_Textura(77, 512, 0, 0, 99, 0);  // a texture of another context
  EXPECT_TRUE(d_.BindTexture(otro, false, false));
  EXPECT_NE(otro.Get_Textura(), 77u);
  // One upload for each bitmap: the name 77 was not reused, although it was already set.
  EXPECT_EQ(grab_.subidas.size(), 2u);
}

TEST_F(TexturasTest, AlphaIsUploadedAsRGBAWhenAllowedAndFlattenedOnWhiteWhenNot) {
  for (bool permitido : {true, false}) {
    grab_.subidas.clear();
    TDibIG dib;
    Rellena(dib, 16, 16, 16, TColorIG(0, 0, 0));
    ASSERT_TRUE(dib.CreaAlphaBuffer());
    // The alpha buffer counts transparency, the reverse of GL: 255 here is uploaded as alpha 0.
    std::memset(dib.GetAlphaBits(), 255, static_cast<size_t>(dib.AlphaLineSize()) * 16);  // clear
    ASSERT_TRUE(CreateBitmapTexture(dib, false, permitido));
    ASSERT_EQ(grab_.subidas.size(), 1u);
    Subida const& s = grab_.subidas[0];
    if (permitido) {
      EXPECT_EQ(s.formato, static_cast<GLenum>(GL_RGBA));
      EXPECT_EQ(s.pixeles[3], 0);
      EXPECT_EQ(dib.Textura_Con_Alpha(), 1);
    } else {
      EXPECT_EQ(s.formato, static_cast<GLenum>(GL_RGB));
      EXPECT_EQ(s.pixeles[0], 255);  // white under a clear pixel
      EXPECT_EQ(dib.Textura_Con_Alpha(), 0);
    }
  }
}

TEST_F(TexturasTest, BillboardsOfScaleZeroDrawNothing) {
  TDibIGyMask s;
  ASSERT_TRUE(s.Crea(16, 16, 16, false));
  // The refusal has to come before the mask bitmap is uploaded, so the recording stays empty.
  EXPECT_FALSE(d_.DrawBillboard(vector3D(0, 0, 0), 0.0f, 0, 1, 1, s, 0));
  EXPECT_TRUE(grab_.subidas.empty());
}

// Four threads free bitmaps with textures while the painting thread begins frames.
using TextureQueueThreads = TexturasTest;

TEST_F(TextureQueueThreads, EveryNameIsDeletedOnceAtAFrameAndNoneAfterTheDriverGoes) {
  TTextureDeleteQueue* cola = TextureDeleteQueue();
  ASSERT_NE(cola, nullptr);
  std::atomic<bool> fin{false};
  std::vector<std::thread> hilos;
  constexpr int kPorHilo = 500;
  for (int h = 0; h < 4; ++h) {
    hilos.emplace_back([h] {
      for (int i = 0; i < kPorHilo; ++i) {
        TDibIG dib;
        // The names run from 1 to 2000 without repeats, the last being 3 * 500 + 499 + 1, and none
        // is 0. That lets the totals below reveal both a lost and a doubled deletion.
        dib.Set_Textura(static_cast<uint32_t>(h * kPorHilo + i + 1), 4, 0, 0, 0, 0);
        // Freed with its texture: the name goes to the queue.
      }
    });
  }
  std::thread pintor([&] {
    while (!fin.load()) cola->Flush(tabla_);
  });
  for (std::thread& t : hilos) t.join();
  fin.store(true);
  pintor.join();
  // Collects what was queued after the painting thread's last pass.
  cola->Flush(tabla_);
  std::set<GLuint> const unicos(grab_.borrados.begin(), grab_.borrados.end());
  EXPECT_EQ(grab_.borrados.size(), 4u * kPorHilo);
  EXPECT_EQ(unicos.size(), 4u * kPorHilo);
  // Names queued when the context goes are forgotten, not deleted.
  ReleaseBitmapTexture(12345);
  // The name 12345 is still waiting at this point. Destroying the driver discards it, so the flush
  // that follows must leave the total at 2000.
  d_.Destroy();
  cola->Flush(tabla_);
  EXPECT_EQ(grab_.borrados.size(), 4u * kPorHilo);
}

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// In a child, since the queue is the process's: after DeleteTextureCache nothing of it is left, and
// names of bitmaps freed later go nowhere.
TEST(TextureCacheDeathTest, DeleteTextureCacheLeavesNothingBehind) {
  // The exit code tells the cases apart: 2 if the queue still exists, 3 if the leak check finds
  // something, 0 otherwise. _Exit skips static destructors, so the result reflects the state right
  // after the second release.
  EXPECT_EXIT(
      {
        ReleaseBitmapTexture(5);
        DeleteTextureCache();
        if (TextureDeleteQueue() != nullptr) std::_Exit(2);
        ReleaseBitmapTexture(6);
        std::_Exit(__lsan_do_recoverable_leak_check() == 0 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif
