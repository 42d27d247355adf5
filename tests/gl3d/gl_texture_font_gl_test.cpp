// The font file, and text measured and drawn through a table of recording GL functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/gl3d/gl_texture_font.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/textura_ig.h"
#include "platform/file_system.h"

namespace {

// Exercises the font file and the driver's text output against a table of stub GL functions, so no
// graphics context is needed. Creating a font leaves its file in a temporary program folder, and
// loading a font or constructing a driver reads it back from there, so a test decides what the
// driver finds by when it creates the font. For drawn text, the vertex pointer stub keeps the
// address it is given and the element draw stub reads two x values through it into a global list.
// That list outlives a test, so the fixture empties it and the tests check it in draw order.
struct Quad {
  int x0, x1;
};
std::vector<Quad> g_quads;
// Borrowed from the caller of glVertexPointer, so it is read only inside the draw stub, while the
// vertices still exist.
GLshort const* g_vertices = nullptr;

// The unary plus turns each captureless lambda into a plain function pointer, which is why the
// recorded state has to live in globals.
TOpenGLFunctions Grabadora() {
  TOpenGLFunctions t;
  t.glEnable = +[](GLenum) {};
  t.glDisable = +[](GLenum) {};
  t.glEnableClientState = +[](GLenum) {};
  t.glDisableClientState = +[](GLenum) {};
  t.glPixelStorei = +[](GLenum, GLint) {};
  t.glTexParameterf = +[](GLenum, GLenum, GLfloat) {};
  t.glTexEnvf = +[](GLenum, GLenum, GLfloat) {};
  t.glColor4f = +[](GLfloat, GLfloat, GLfloat, GLfloat) {};
  t.glBlendFunc = +[](GLenum, GLenum) {};
  t.glMatrixMode = +[](GLenum) {};
  t.glLoadIdentity = +[]() {};
  t.glScalef = +[](GLfloat, GLfloat, GLfloat) {};
  t.glGenTextures = +[](GLsizei, GLuint* n) { *n = 7; };
  t.glDeleteTextures = +[](GLsizei, GLuint const*) {};
  t.glBindTexture = +[](GLenum, GLuint) {};
  t.glTexImage2D = +[](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, void const*) {};
  t.glTexCoordPointer = +[](GLint, GLenum, GLsizei, void const*) {};
  t.glVertexPointer = +[](GLint, GLenum, GLsizei, void const* p) { g_vertices = static_cast<GLshort const*>(p); };
  // Shorts 0 and 4 are taken as the left and right x. With two shorts a vertex, short 4 is the x
  // of the third corner, opposite the first.
  t.glDrawElements = +[](GLenum, GLsizei, GLenum, void const*) {
    g_quads.push_back({g_vertices[0], g_vertices[4]});
  };
  return t;
}

class FontTest : public ::testing::Test {
 protected:
  // The symbols folder must sit beside the program path set here, since fonts are looked up by
  // bare name.
  FontTest() : tabla_(Grabadora()) {
    carpeta_ = plat::MakeTempFolder();
    plat::MakeFolder((carpeta_ + "\\symbols").c_str());
    TStringNomFitx::Set_Path_Exe((carpeta_ + "\\TarvikApp").c_str());
    SetCurrentTextureFunctions(&tabla_);
    g_quads.clear();
  }
  ~FontTest() override {
    // The pointer refers to a member of this fixture, so it is withdrawn before the table is
    // destroyed.
    SetCurrentTextureFunctions(nullptr);
    plat::DeleteFile((carpeta_ + "\\symbols\\verdana.glf").c_str());
    plat::RemoveFolder((carpeta_ + "\\symbols").c_str());
    plat::RemoveFolder(carpeta_.c_str());
  }
  // The font file in the system's form.
  std::string Fichero() const { return plat::SystemName((carpeta_ + "\\symbols\\verdana.glf").c_str()); }
  // Builds a 256 pixel wide bitmap for characters 32 to 255 and, as a side effect the tests depend
  // on, writes the font file.
  bool Construye(TGLTextureFont& f) { return f.Create("verdana", 12, 256, 256, 32, 255, 0, false, true, 0); }
  std::string carpeta_;
  TOpenGLFunctions tabla_;
};

TEST_F(FontTest, ASavedFontIsReadBackWithTheSameTableBitmapAndRange) {
  TGLTextureFont f;
  ASSERT_TRUE(Construye(f));
  TGLTextureFont g;
  DString error;
  ASSERT_TRUE(g.Load("verdana", error, false)) << error.c_str();
  EXPECT_EQ(g.First(), 32);
  EXPECT_EQ(g.Last(), 255);
  EXPECT_EQ(g.BitmapWidth(), 256);
  for (int c = 32; c <= 255; ++c) {
    ASSERT_NE(g.Glyph(c), nullptr);
    // A byte comparison demands that the glyph floats come back bit for bit, with no rounding on
    // the way through the file.
    EXPECT_EQ(std::memcmp(g.Glyph(c), f.Glyph(c), sizeof(TGLTextureFont::TGlyph)), 0) << c;
  }
  int distintos = 0;
  // Every third pixel in both directions gives 86 x 86 samples, and a pixel counts once however
  // many of its channels differ.
  for (int y = 0; y < 256; y += 3)
    for (int x = 0; x < 256; x += 3) {
      TColorIG const a = f.Bitmap().GetPixel(x, y), b = g.Bitmap().GetPixel(x, y);
      distintos += a.Red() != b.Red() || a.Green() != b.Green() || a.Blue() != b.Blue();
    }
  EXPECT_EQ(distintos, 0);
}

TEST_F(FontTest, ACellPastTheRightEdgeStartsARowOneLineLower) {
  TGLTextureFont f;
  ASSERT_TRUE(Construye(f));
  float salto = -1.0f;
  int filas = 0;
  for (int c = 33; c <= 255; ++c) {
    auto const* a = f.Glyph(c - 1);
    auto const* b = f.Glyph(c);
    // An equal t0 means both glyphs share a row, so the checks below run only where a new row
    // begins.
    if (b->t0 == a->t0) continue;
    ++filas;
    EXPECT_EQ(b->s0, 0.0f) << c;
    // In pixels, the previous right edge plus this width must pass 254: an edge at 250 and a width
    // of 5 justify the new row, while 240 and 5 do not.
    EXPECT_GT((a->s1 + b->ancho) * 256 + 2, 256) << c;
    if (salto < 0) salto = b->t0 - a->t0;
    EXPECT_FLOAT_EQ(b->t0 - a->t0, salto) << c;
  }
  // With a single row change the step would only have been compared with itself.
  EXPECT_GT(filas, 1);
}

TEST_F(FontTest, TheDriverMeasuresAndDrawsWithTheFontFileOrNotAtAll) {
  {
    // This driver has to be made before the font is created, because it stands for a program
    // folder without a font file.
    IDCOpenGL sin(&tabla_);
    EXPECT_EQ(sin.GetTextExtent(u"Hi", 2).cx, 100);
    EXPECT_EQ(sin.GetTextExtent(u"Hi", 2).cy, 16);
    sin.DrawText(vector3D(10, 10, 0), u"Hi", 2);
    EXPECT_TRUE(g_quads.empty());
  }
  TGLTextureFont f;
  ASSERT_TRUE(Construye(f));
  IDCOpenGL d(&tabla_);
  TSizeIG const s = d.GetTextExtent(u"Hi", 2);
  // Each width gets 0.9 and the sum is truncated once: 7.2 and 3.1 pixels give 8.1 + 4.0 = 12.1,
  // so 12.
  float const esperado = f.Glyph('H')->ancho * 256 + 0.9f + (f.Glyph('i')->ancho * 256 + 0.9f);
  EXPECT_EQ(s.cx, static_cast<int>(esperado));
  EXPECT_EQ(s.cy, static_cast<int>(f.Glyph(32)->alto * 256));

  // Out of range units, and units that Windows-1252 has no byte for, neither draw nor measure.
  EXPECT_EQ(d.GetTextExtent(u"\x1f\x01\u4e2d", 3).cx, 0);
  d.DrawText(vector3D(10, 10, 0), u"\x1f\x01\u4e2d", 3);
  EXPECT_TRUE(g_quads.empty());

  // An accented letter is measured as it is drawn.
  TSizeIG const e = d.GetTextExtent(u"\u00e9", 1);
  EXPECT_EQ(e.cx, static_cast<int>(f.Glyph(0xE9)->ancho * 256 + 0.9f));
  d.DrawText(vector3D(10, 10, 0), u"\u00e9", 1);
  ASSERT_EQ(g_quads.size(), 1u);
  // The right edge is truncated after x is added: a width of 7.6 from 10 ends at 17, which leaves
  // 7.
  EXPECT_EQ(g_quads[0].x1 - g_quads[0].x0, static_cast<int>(10 + f.Glyph(0xE9)->ancho * 256) - 10);

  // Right to left: b is drawn first, just left of x, and "ab" ends at x.
  g_quads.clear();
  // The flag stays set on this driver, so the left to right checks have to come first.
  d.SetTextFlags(2);
  d.DrawText(vector3D(100, 10, 0), u"ab", 2);
  ASSERT_EQ(g_quads.size(), 2u);
  EXPECT_EQ(g_quads[0].x1, 100);
  EXPECT_EQ(g_quads[1].x1, g_quads[0].x0);
  EXPECT_LT(g_quads[1].x0, g_quads[1].x1);
}

TEST_F(FontTest, DamagedFontFilesAreRefused) {
  TGLTextureFont f;
  ASSERT_TRUE(Construye(f));
  std::vector<uint8_t> bueno;
  {
    std::FILE* a = std::fopen(Fichero().c_str(), "rb");
    ASSERT_NE(a, nullptr);
    // An int keeps EOF distinct from a data byte of 0xFF.
    int c;
    while ((c = std::fgetc(a)) != EOF) bueno.push_back(static_cast<uint8_t>(c));
    std::fclose(a);
  }
  // Overwrites four bytes in native order; memcpy avoids any alignment demand on the offset.
  auto pon = [](std::vector<uint8_t>& b, size_t i, uint32_t v) { std::memcpy(&b[i], &v, 4); };
  struct Caso {
    char const* que;
    // The patcher is passed in because a lambda that captured it could not convert to this
    // function pointer. The cases place width, height, first and last at bytes 4, 8, 12 and 16,
    // and glyph floats from byte 24, where 0x40000000 reads as 2.0.
    void (*cambia)(std::vector<uint8_t>&, decltype(pon)&);
  } const casos[] = {
      {"short", [](std::vector<uint8_t>& b, decltype(pon)&) { b.resize(b.size() - 1); }},
      {"long", [](std::vector<uint8_t>& b, decltype(pon)&) { b.push_back(0); }},
      {"header only", [](std::vector<uint8_t>& b, decltype(pon)&) { b.resize(24); }},
      {"width 0", [](std::vector<uint8_t>& b, decltype(pon)& p) { p(b, 4, 0); }},
      {"huge height", [](std::vector<uint8_t>& b, decltype(pon)& p) { p(b, 8, 0x7fffffff); }},
      {"first after last", [](std::vector<uint8_t>& b, decltype(pon)& p) { p(b, 12, 250); p(b, 16, 40); }},
      {"last 300", [](std::vector<uint8_t>& b, decltype(pon)& p) { p(b, 16, 300); }},
      {"nan glyph", [](std::vector<uint8_t>& b, decltype(pon)& p) { p(b, 24, 0x7fc00000); }},
      {"glyph above 1", [](std::vector<uint8_t>& b, decltype(pon)& p) { p(b, 28, 0x40000000); }},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    // Starting from the good bytes keeps each case down to its own damage.
    std::vector<uint8_t> b = bueno;
    c.cambia(b, pon);
    std::FILE* a = std::fopen(Fichero().c_str(), "wb");
    ASSERT_NE(a, nullptr);
    std::fwrite(b.data(), 1, b.size(), a);
    std::fclose(a);
    TGLTextureFont g;
    DString error;
    EXPECT_FALSE(g.Load("verdana", error, true));
    EXPECT_FALSE(g.Loaded());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(std::string(error.c_str()).rfind("Bad font file ", 0), 0u) << error.c_str();
    IDCOpenGL d(&tabla_);
    // 100 is the width measured without a font file, so a refused file leaves the driver in that
    // same fallback.
    EXPECT_EQ(d.GetTextExtent(u"Hi", 2).cx, 100);
  }
}

}  // namespace
