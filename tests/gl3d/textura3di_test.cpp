/*
 * Loads BMP files written on the spot into textures and follows them from the size check through
 * the upload to the pixels drawn. Load and AddAlpha are tested without a GL context, since they
 * work on the image in memory. The upload and drawing tests set up a surfaceless IDCOpenGL driver,
 * hand it to an IDC and need that context in place before Upload or Draw. Under the address
 * sanitizer, leak tracking is off for as long as the context lives.
 */
#include "engine/gl3d/textura3di.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/malla3d.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "tests/support/test_env.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A w x h bitmap of the depth written as a BMP in the test's folder; its name.
std::string Imagen(int w, int h, int bpp) {
  TDibIG dib;
  // EXPECT is used because the ASSERT macros of gtest return without a value and so do not compile
  // in a function that returns a string.
  EXPECT_TRUE(dib.Crea(w, -h, bpp));
  // Size and depth are part of the name, so bitmaps of different shapes never overwrite each
  // other: 64 by 32 at 24 bits becomes t64x32_24.bmp.
  std::string const nombre = quorv_test::TempDir() + "/t" + std::to_string(w) + "x" + std::to_string(h) + "_" +
                             std::to_string(bpp) + ".bmp";
  DString error;
  EXPECT_TRUE(dib.SaveFile_BMP(nombre.c_str(), error)) << error.c_str();
  return nombre;
}

TEST(Textura3DiTest, ImagesOf32To1024PerSideAreTexturesOthersAreRefused) {
  struct Caso {
    int w, h;
    bool vale;
  };
  // 32x1024 touches both ends of the range, 16 lies below it, 2048 above it, and 100 is inside but
  // not a power of two.
  Caso const casos[] = {{256, 128, true}, {32, 1024, true}, {16, 16, false}, {2048, 2048, false}, {100, 64, false}};
  for (Caso const& c : casos) {
    // Packs both sides into one number for the failure message: 256x128 shows as 2560128.
    SCOPED_TRACE(c.w * 10000 + c.h);
    std::string const nombre = Imagen(c.w, c.h, 24);
    TTextura3Di t;
    DString error;
    EXPECT_EQ(t.Load(nombre.c_str(), error), c.vale);
    if (c.vale) {
      EXPECT_TRUE(error.IsEmpty()) << error.c_str();
      ASSERT_NE(t.image, nullptr);
      EXPECT_EQ(t.image->Width(), c.w);
    } else {
      EXPECT_STREQ(error.c_str(), "Texture images must measure 2^n x 2^m:  example 128x128, 256x1024, etc..");
    }
    // The name is kept whenever the image was read.
    EXPECT_STREQ(t.file_name.c_str(), nombre.c_str());
  }
  // An image that cannot be read: the reader's message, no image and no name.
  TTextura3Di t;
  DString error;
  EXPECT_FALSE(t.Load((quorv_test::TempDir() + "/missing.bmp").c_str(), error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(t.image, nullptr);
  EXPECT_TRUE(t.file_name.IsEmpty());
  EXPECT_EQ(t.mipmap, -1);
  EXPECT_TRUE(t.texture_flag);
}

TEST(Textura3DiTest, AlphaWidensA24BitImageAndUploadWaitsForADriver) {
  TTextura3Di t;
  DString error;
  ASSERT_TRUE(t.Load(Imagen(64, 32, 24).c_str(), error)) << error.c_str();
  t.AddAlpha();
  ASSERT_NE(t.image, nullptr);
  EXPECT_EQ(t.image->Bits_Per_Pixel(), 32);
  // A drawing context without an OpenGL driver has no context to make the texture in.
  IDC dc;
  t.Upload(dc);
  EXPECT_NE(t.image, nullptr);
  EXPECT_EQ(t.gl.name, 0u);
}

TEST(Textura3DiTest, TheFirstUploadMakesTheGLTextureFreesTheImageAndCopiesTheFlag) {
  setenv("EGL_PLATFORM", "surfaceless", 1);
#ifdef __SANITIZE_ADDRESS__
  // Mesa's own allocations outlive its contexts.
  __lsan_disable();
#endif
  {
    IDC dc;
    auto* d = new IDCOpenGL;
    DString error;
    ASSERT_TRUE(d->SetDC(nullptr, TRectIG(0, 0, 32, 32), 1024, error, 3, "")) << error.c_str();
    dc.driver = d;
    for (int bpp : {8, 24}) {
      SCOPED_TRACE(bpp);
      TTextura3Di t;
      ASSERT_TRUE(t.Load(Imagen(64, 32, bpp).c_str(), error)) << error.c_str();
      // The flag starts out true, so only a false value can show that the upload copies it.
      t.texture_flag = false;
      t.mipmap = 0;
      t.Upload(dc);
      EXPECT_EQ(t.image, nullptr);
      EXPECT_NE(t.gl.name, 0u);
      EXPECT_EQ(t.gl.width, 64);
      EXPECT_FALSE(t.gl.texture_flag);
      // The image is gone after the first upload, so the second call has to keep the texture it
      // finds; an unchanged name shows that.
      uint32_t const nombre = t.gl.name;
      t.Upload(dc);
      EXPECT_EQ(t.gl.name, nombre);
    }
  }
#ifdef __SANITIZE_ADDRESS__
  // Comes after the block that holds dc, so the destructors of the context run before tracking
  // resumes.
  __lsan_enable();
#endif
}

}  // namespace

namespace {

// Textured model surfaces on a pbuffer: the texture's four quadrants show in the four quarters of a
// quad (turned white for it) and of a flat extrusion.
TEST(Textura3DiTest, TexturedQuadsAndMeshesShowTheirTexture) {
  setenv("EGL_PLATFORM", "surfaceless", 1);
  for (bool malla : {false, true}) {
    SCOPED_TRACE(malla ? "extrusion" : "quad");
#ifdef __SANITIZE_ADDRESS__
    __lsan_disable();
#endif
    // Declared outside the inner block because the colours are examined after the context has been
    // destroyed.
    std::vector<uint8_t> rgba(64 * 64 * 4);
    {
      TDibIG dib;
      ASSERT_TRUE(dib.Crea(32, -32, 24));
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
          dib.SetPixel(x, y, y < 16 ? (x < 16 ? TColorIG(255, 0, 0) : TColorIG(0, 255, 0))
                                    : (x < 16 ? TColorIG(0, 0, 255) : TColorIG(255, 255, 255)), 0);
      std::string const nombre = quorv_test::TempDir() + "/cuadrantes.bmp";
      DString error;
      ASSERT_TRUE(dib.SaveFile_BMP(nombre.c_str(), error)) << error.c_str();
      TTextura3Di t;
      ASSERT_TRUE(t.Load(nombre.c_str(), error)) << error.c_str();
      IDC dc;
      auto* d = new IDCOpenGL;
      ASSERT_TRUE(d->SetDC(nullptr, TRectIG(0, 0, 64, 64), 1024, error, 3, "")) << error.c_str();
      dc.driver = d;
      d->SetDepthTest(false);
      d->SetOrtho2D(false);
      d->BeginFrame();
      d->Clear(TColorIG(0, 0, 0));
      DString sin;
      if (malla) {
        TElementoXtrusion x(nullptr);
        x.texture = &t;
        x.Lee(DString("[0,0,0]|[0,0,0]:[64,0,0]|[0,0,0]:1:[0,64,0]:1|1"), sin);
        ASSERT_TRUE(sin.IsEmpty()) << sin.c_str();
        x.Draw(dc, false, -1);
      } else {
        TElementoQuad3D q(nullptr);
        q.texture = &t;
        q.Lee(DString("[0,0,0]:[64,0,0]:[64,64,0]:[0,64,0]"), sin);
        // Set after Lee and compared again after Draw, which must leave the element's own colour
        // unchanged.
        q.color = TColorIG(255, 255, 255);
        q.Draw(dc, false, -1);
        EXPECT_EQ(q.color.color, TColorIG(255, 255, 255).color);
      }
      d->Finish();
      // The pixels have to be read inside the block, while the context still exists.
      OpenGLFunctions()->glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
    // The quarters' centres (rows from the top) are the four colours, each shaded no darker than half.
    auto en = [&rgba](int x, int y) {
      // glReadPixels delivers the bottom row first, hence 63 - y: the point (16, 16) is read from
      // row 47, at byte (47 * 64 + 16) * 4 = 12096. Half of 255 is 127, so a threshold of 100
      // still detects a shaded channel.
      uint8_t const* p = &rgba[(static_cast<size_t>(63 - y) * 64 + x) * 4];
      return (p[0] > 100 ? 1 : 0) | (p[1] > 100 ? 2 : 0) | (p[2] > 100 ? 4 : 0);
    };
    // Red, green and blue set bits 1, 2 and 4, which makes white 7. Sorting drops the positions:
    // each colour must fill one quarter, whichever that is.
    std::vector<int> vistos = {en(16, 16), en(48, 16), en(16, 48), en(48, 48)};
    std::sort(vistos.begin(), vistos.end());
    EXPECT_EQ(vistos, (std::vector<int>{1, 2, 4, 7}));
  }
}

}  // namespace
