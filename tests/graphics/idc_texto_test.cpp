#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/fuente_ft.h"
#include "engine/graphics/idc.h"
#include "platform/window_surface.h"
#include "tests/graphics/rasterizer/lienzo.h"
#include "tests/graphics/recording_driver.h"

namespace {

constexpr uint16_t kBlanco = 0xFFFF;

// A context drawing into a white 320 x 120 buffer, black text on a transparent background.
class IDCTextoTest : public ::testing::Test {
 protected:
  IDCTextoTest() : lienzo_(320, 120) {
    lienzo_.Fill(kBlanco);
    dc_.rasterizer = &lienzo_.r;
    dc_.SetTextColor(TColorIG(0, 0, 0));
    dc_.SetBkMode(1);
  }
  ~IDCTextoTest() override { IDC::SetFontFunctionCallbacks(nullptr, nullptr, nullptr, nullptr); }

  int Tinta() const { return 320 * 120 - lienzo_.Cuenta(kBlanco); }
  // Whether every pixel outside the rectangle is white.
  bool SoloDentro(TRectIG const& r) const {
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 320; ++x)
        if (!r.Contains(TPointIG(x, y)) && lienzo_.At(x, y) != kBlanco) return false;
    return true;
  }
  // Whether the rectangle holds the value somewhere.
  bool SoloDentro(TRectIG const& r, uint16_t v) const {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (lienzo_.At(x, y) != v) return false;
    return true;
  }

  Lienzo lienzo_;
  IDC dc_;
};

// The string drawn by FreeType alone from the same face file and em: grey levels over white.
std::vector<uint8_t> Referencia(TFuenteFT const& f, char32_t const* texto, int x, int y, int w, int h) {
  std::vector<uint8_t> cobertura(static_cast<size_t>(w) * h, 0);
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, f.Archivo(), f.IndiceCara(), &face), 0);
  FT_Set_Char_Size(face, 0, f.Em26_6(), 72, 72);
  int pen = x;
  for (char32_t const* c = texto; *c != 0; ++c) {
    EXPECT_EQ(FT_Load_Char(face, *c, FT_LOAD_RENDER), 0);
    FT_GlyphSlot g = face->glyph;
    for (unsigned fy = 0; fy < g->bitmap.rows; ++fy) {
      for (unsigned fx = 0; fx < g->bitmap.width; ++fx) {
        int const px = pen + g->bitmap_left + static_cast<int>(fx);
        int const py = y + f.Ascent() - g->bitmap_top + static_cast<int>(fy);
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        uint8_t& d = cobertura[static_cast<size_t>(py) * w + px];
        d = std::max<uint8_t>(d, g->bitmap.buffer[fy * g->bitmap.pitch + fx]);
      }
    }
    pen += static_cast<int>((g->advance.x + 32) >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return cobertura;
}

TEST_F(IDCTextoTest, TextMatchesAReferenceRenderingByFreeType) {
  dc_.SetFont("Arial", 20, 0, 0, 0, 0, false, false, 1.0f);
  // 0xC5, 0xE9: Latin letters of the default code page beyond ASCII.
  dc_.TextOut(12, 30, "Quorv 42 \xC5g\xE9", 0);
  TFontIG f;
  f.Create("Arial", 20, 1, false, 1.0f);
  char32_t const unicode[] = U"Quorv 42 \u00C5g\u00E9";
  std::vector<uint8_t> const ref = Referencia(*f.Fuente(), unicode, 12, 30, 320, 120);
  int tinta = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint8_t const g = ref[static_cast<size_t>(y) * 320 + x];
      tinta += g > 0;
      uint16_t const esperado = Blend565(0x0000, kBlanco, g);
      uint16_t const visto = lienzo_.At(x, y);
      // Each channel within one step of its 5 or 6 bits.
      ASSERT_LE(std::abs((visto >> 11) - (esperado >> 11)), 1) << x << "," << y;
      ASSERT_LE(std::abs(((visto >> 5) & 63) - ((esperado >> 5) & 63)), 1) << x << "," << y;
    }
  }
  EXPECT_GT(tinta, 200);
}

// Glyphs are rendered once per font and drawn from the cache after, as FreeType draws them; the cache
// keeps to its bounds (a glyph count and a byte count) and measuring agrees with drawing.
TEST(FuenteFTCacheTest, GlyphsAreKeptWithinTheirBoundsAndDrawAsFreeTypeDoes) {
  TFontIG f;
  f.Create("Arial", 20, 1, false, 1.0f);
  TFuenteFT const* fuente = f.Fuente();
  ASSERT_NE(fuente, nullptr);
  EXPECT_EQ(fuente->GlifosEnCache(), 0);
  std::u16string const texto = u"Quorv Quorv \u00C5g\u00E9";
  char32_t const unicode[] = U"Quorv Quorv \u00C5g\u00E9";
  std::vector<uint8_t> const ref = Referencia(*fuente, unicode, 12, 30, 320, 120);
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    Lienzo l(320, 120);
    l.Fill(kBlanco);
    fuente->Dibuja(l.r, 12, 30, texto.data(), static_cast<int>(texto.size()), 0x0000);
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 320; ++x) {
        uint16_t const esperado = Blend565(0x0000, kBlanco, ref[static_cast<size_t>(y) * 320 + x]);
        ASSERT_EQ(l.At(x, y), esperado) << x << "," << y;
      }
    }
    // Q u o r v, the space, the two letters beyond ASCII and g.
    EXPECT_EQ(fuente->GlifosEnCache(), 9);
  }
  std::vector<int> avances(texto.size());
  fuente->Avances(texto.data(), static_cast<int>(texto.size()), avances.data());
  int suma = 0;
  for (int a : avances) suma += a;
  EXPECT_EQ(fuente->Mide(texto.data(), static_cast<int>(texto.size())).cx, suma);
  // More distinct glyphs than the cache holds: it stays within its bound and measures as before.
  std::u16string muchos;
  for (char16_t c = 0x4E00; c < 0x4E00 + TFuenteFT::kGlifosCache + 500; ++c) muchos += c;
  Lienzo l(64, 64);
  for (size_t i = 0; i < muchos.size(); i += 50) {
    fuente->Dibuja(l.r, 0, 0, muchos.data() + i, 50, 0x0000);
    ASSERT_LE(fuente->GlifosEnCache(), TFuenteFT::kGlifosCache);
  }
  EXPECT_EQ(fuente->Mide(texto.data(), static_cast<int>(texto.size())).cx, suma);
  // Large glyphs: the coverage bytes stay within theirs.
  TFontIG grande;
  grande.Create("Arial", 900, 1, false, 1.0f);
  ASSERT_NE(grande.Fuente(), nullptr);
  std::u16string const letras = u"WMQ@#%&BDGHKNORSUVXZ";
  Lienzo g(100, 100);
  for (int vez = 0; vez < 3; ++vez) {
    grande.Fuente()->Dibuja(g.r, -200, -200, letras.data(), static_cast<int>(letras.size()), 0x0000);
    ASSERT_LE(grande.Fuente()->BytesEnCache(), TFuenteFT::kBytesCache);
    ASSERT_GT(grande.Fuente()->GlifosEnCache(), 0);
  }
}

TEST_F(IDCTextoTest, ATextIsDrawnOnceAtAPointUntilTheLabelsAreCleared) {
  dc_.SetFontStock(2);
  dc_.TextOut(10, 10, "Andorra", 0);
  int const una = Tinta();
  ASSERT_GT(una, 0);
  lienzo_.Fill(kBlanco);
  dc_.TextOut(10, 10, "Andorra", 0);
  EXPECT_EQ(Tinta(), 0);
  // Sharing only an edge is touching too.
  TSizeIG const s = dc_.GetTextExtent("Andorra", -1, 0);
  dc_.TextOut(10 + s.cx, 10, "Andorra", 0);
  EXPECT_EQ(Tinta(), 0);
  dc_.TextOut(10 + s.cx + 1, 10, "Andorra", 0);
  EXPECT_EQ(Tinta(), una);
  lienzo_.Fill(kBlanco);
  dc_.ClearLabels();
  dc_.TextOut(10, 10, "Andorra", 0);
  EXPECT_EQ(Tinta(), una);
}

TEST_F(IDCTextoTest, NothingIsPlacedOnceMoreThan5000LabelsAre) {
  for (int i = 0; i < 5000; ++i) {
    TRectIG const lejos(-100000 - 2 * i, 0, -100000 - 2 * i + 1, 1);
    dc_.labels.Add(&lejos);
  }
  dc_.TextOut(10, 10, "Monaco", 0);  // the 5001st
  EXPECT_GT(Tinta(), 0);
  lienzo_.Fill(kBlanco);
  dc_.TextOut(100, 60, "Monaco", 0);
  EXPECT_EQ(Tinta(), 0);
  EXPECT_EQ(dc_.labels.Count(), 5001);
  dc_.ClearLabels();
  dc_.TextOut(100, 60, "Monaco", 0);
  EXPECT_GT(Tinta(), 0);
}

TEST_F(IDCTextoTest, EmptyTextsDrawNothingAndBadBytesDrawTheReplacementCharacter) {
  dc_.TextOut(10, 10, "", 0);
  dc_.TextOut(10, 10, nullptr, 0);
  TRectIG r(0, 0, 100, 50);
  EXPECT_EQ(dc_.DrawTextW("", -1, r, 0, 0), 0);
  EXPECT_EQ(dc_.DrawTextW(nullptr, 4, r, 0, 0), 0);
  EXPECT_EQ(dc_.DrawTextW("abc", 0, r, 0, 0), 0);
  EXPECT_EQ(Tinta(), 0);
  EXPECT_EQ(dc_.labels.Count(), 0);
  // Far off the buffer, or absurdly large: nothing shows and nothing wraps around.
  dc_.TextOut(INT32_MAX - 3, INT32_MIN + 1, "far", 0);
  EXPECT_EQ(Tinta(), 0);
  TSizeIG const malo = dc_.GetTextExtent("\xFF", -1, 65001);
  TSizeIG const fffd = dc_.GetTextExtent("\xEF\xBF\xBD", -1, 65001);
  EXPECT_GT(malo.cx, 0);
  EXPECT_EQ(malo.cx, fffd.cx);
  dc_.TextOut(10, 10, "\xFF", 65001);
  std::vector<uint16_t> uno;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 320; ++x) uno.push_back(lienzo_.At(x, y));
  lienzo_.Fill(kBlanco);
  dc_.ClearLabels();
  dc_.TextOut(10, 10, "\xEF\xBF\xBD", 65001);
  size_t i = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(lienzo_.At(x, y), uno[i++]);
}

TEST_F(IDCTextoTest, AlignmentAndOpaqueBackground) {
  dc_.SetFont("Arial", 16, 0, 0, 0, 0, false, false, 1.0f);
  TSizeIG const s = dc_.GetTextExtent("Wide", -1, 0);
  dc_.SetBkMode(2);
  dc_.SetBkColor(TColorIG(255, 0, 0));
  dc_.SetTextAlign(TA_RIGHT | TA_BOTTOM);
  dc_.TextOut(200, 100, "Wide", 0);
  // The cell lies to the left of and above the point, filled with the background colour.
  EXPECT_EQ(lienzo_.At(200 - s.cx, 100 - s.cy), 0xF800);
  EXPECT_EQ(lienzo_.At(199, 99), 0xF800);
  EXPECT_EQ(lienzo_.At(200, 99), kBlanco);
  EXPECT_EQ(lienzo_.At(199, 100), kBlanco);
  EXPECT_FALSE(SoloDentro(TRectIG(200 - s.cx, 100 - s.cy, 200, 100), 0xF800));
}

TEST_F(IDCTextoTest, DrawTextWrapsMeasuresAndClips) {
  dc_.SetFont("Arial", 16, 0, 0, 0, 0, false, false, 1.0f);
  int const celda = dc_.GetTextExtent("x", -1, 0).cy;
  int const dos = dc_.GetTextExtent("one two", -1, 0).cx;
  int const todo = dc_.GetTextExtent("one two three", -1, 0).cx;
  struct Caso {
    char const* texto;
    int ancho;
    int format;
    int derecha;
    int lineas;
  } const casos[] = {
      {"one two three", dos + 1, DT_CALCRECT | DT_WORDBREAK, dos, 2},
      {"one two three", dos + 1, DT_CALCRECT, todo, 1},
      {"one two\r\nthree", 1000, DT_CALCRECT, dos, 2},
      {"one two\nthree", 1000, DT_CALCRECT | DT_SINGLELINE, -1, 1},
      {"one two three", 2, DT_CALCRECT | DT_WORDBREAK, -1, 3},  // each word on its own line
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.texto);
    TRectIG r(5, 7, 5 + c.ancho, 8);
    EXPECT_EQ(dc_.DrawTextW(c.texto, -1, r, c.format, 0), c.lineas * celda);
    if (c.derecha >= 0) {
      EXPECT_EQ(r.right, 5 + c.derecha);
    }
    EXPECT_EQ(r.bottom, 7 + c.lineas * celda);
  }
  EXPECT_EQ(Tinta(), 0);  // measuring draws nothing

  // Centred in the rectangle, and kept inside it unless asked otherwise.
  TRectIG r(0, 0, 320, 60);
  dc_.DrawTextW("one two", -1, r, DT_CENTER | DT_SINGLELINE | DT_VCENTER, 0);
  int izquierda = 320, arriba = 120;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 320; ++x)
      if (lienzo_.At(x, y) != kBlanco) {
        izquierda = std::min(izquierda, x);
        arriba = std::min(arriba, y);
      }
  EXPECT_NEAR(izquierda, (320 - dos) / 2, 3);
  EXPECT_GT(arriba, (60 - celda) / 2 - 1);
  lienzo_.Fill(kBlanco);
  TRectIG estrecho(10, 10, 20, 20);
  dc_.DrawTextW("Wwwwww", -1, estrecho, 0, 0);
  EXPECT_GT(Tinta(), 0);
  EXPECT_TRUE(SoloDentro(TRectIG(10, 10, 20, 20)));
  lienzo_.Fill(kBlanco);
  dc_.DrawTextW("Wwwwww", -1, estrecho, DT_NOCLIP, 0);
  EXPECT_FALSE(SoloDentro(TRectIG(10, 10, 20, 20)));
  EXPECT_TRUE(lienzo_.r.clip == TRectIG(0, 0, 320, 120));
}

// Without a rasterizer the text goes to the surface's own pixels, clipped the same way.
TEST(IDCTextoSuperficieTest, TextOnTheSurfaceKeepsToItsRectangle) {
  std::vector<uint16_t> px(64 * 32, kBlanco);
  HDC__ sup;
  sup.pixels = px.data();
  sup.width = 64;
  sup.height = 32;
  sup.stride = 128;
  sup.bpp = 16;
  IDC dc;
  dc.Set_hDC(&sup);
  dc.SetBkMode(1);
  dc.SetFont("Arial", 20, 0, 0, 0, 0, false, false, 1.0f);
  TRectIG r(4, 4, 14, 30);
  dc.DrawTextW("WWWW", -1, r, 0, 0);
  int dentro = 0, fuera = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) (r.Contains(TPointIG(x, y)) ? dentro : fuera) += px[y * 64 + x] != kBlanco;
  EXPECT_GT(dentro, 0);
  EXPECT_EQ(fuera, 0);
  dc.TextOut(30, 4, "W", 0);
  int tinta = 0;
  for (uint16_t p : px) tinta += p != kBlanco;
  EXPECT_GT(tinta, dentro);
}

struct Llamadas {
  int dibujos = 0;
  int medidas = 0;
  bool fondo_nulo = false;
  int formato = -1;
  int alto = 0;
  std::string texto;
  TRectIG rect;
  int ancho_medido = -1;
};

bool Dibuja(void* user, IDC*, TColorIG const&, TColorIG const* fondo, DString const& t, TRectIG& r, int format, int alto) {
  Llamadas* l = static_cast<Llamadas*>(user);
  ++l->dibujos;
  l->fondo_nulo = fondo == nullptr;
  l->formato = format;
  l->alto = alto;
  l->texto = t.c_str();
  l->rect = r;
  return true;
}

TSizeIG Mide(void* user, char const*, int n, int) {
  Llamadas* l = static_cast<Llamadas*>(user);
  ++l->medidas;
  return TSizeIG(l->ancho_medido < 0 ? -1 : l->ancho_medido * n, 12);
}

TEST_F(IDCTextoTest, TheApplicationHooksDrawAndMeasure) {
  Llamadas l;
  dc_.SetFont("Arial", 18, 0, 0, 0, 0, false, false, 1.0f);
  TSizeIG const propio = dc_.GetTextExtent("abc", -1, 0);
  IDC::SetFontFunctionCallbacks(Dibuja, Mide, nullptr, &l);
  // A negative width: not measured, the font measures.
  EXPECT_EQ(dc_.GetTextExtent("abc", -1, 0).cx, propio.cx);
  l.ancho_medido = 5;
  EXPECT_EQ(dc_.GetTextExtent("abc", 2, 0).cx, 10);
  dc_.TextOut(7, 8, "abc", 0);
  EXPECT_EQ(l.dibujos, 1);
  EXPECT_EQ(l.texto, "abc");
  EXPECT_EQ(l.rect, TRectIG(7, 8, 22, 20));
  EXPECT_EQ(l.formato, 0);
  EXPECT_EQ(l.alto, 18);
  EXPECT_TRUE(l.fondo_nulo);
  TRectIG r(0, 0, 50, 50);
  dc_.DrawTextW("abcdef", 3, r, DT_CENTER, 0);
  EXPECT_EQ(l.texto, "abc");
  EXPECT_EQ(l.formato, DT_CENTER);
  EXPECT_EQ(Tinta(), 0);
}

TEST_F(IDCTextoTest, OpenGLDrawsAndMeasuresText) {
  std::vector<std::string> log;
  dc_.driver = new RecordingDriver(&log);
  dc_.opengl_active = true;
  EXPECT_EQ(dc_.GetTextExtent("abcd", -1, 0).cx, 28);
  dc_.TextOut(3, 4, "abcd", 0);
  TRectIG r(9, 9, 50, 50);
  dc_.DrawTextW("xy", -1, r, 0, 0);
  std::vector<std::string> const esperado = {"Text 3,4 abcd", "Text 9,9 xy"};
  EXPECT_EQ(log, esperado);
  EXPECT_EQ(Tinta(), 0);
  delete dc_.driver;
  dc_.driver = nullptr;
}

TEST_F(IDCTextoTest, StockFontsAreSharedAndBuiltInOnesScale) {
  int const antes = IDC::DebugNumberStockFonts();
  int const a = IDC::CreateStockFont("Arial", 12, 0, false, 1.0f);
  int const b = IDC::CreateStockFont("Arial", 12, 1, false, 0.5f);
  EXPECT_EQ(a, b);
  EXPECT_GE(a, 10);
  int const c = IDC::CreateStockFont("Arial", 12, 1, true, 1.0f);
  int const d = IDC::CreateStockFont("arial", 12, 1, false, 1.0f);
  EXPECT_NE(c, a);
  EXPECT_NE(d, a);
  EXPECT_EQ(IDC::DebugNumberStockFonts(), antes + 3);
  ASSERT_NE(IDC::GetStockFont(a), nullptr);
  EXPECT_EQ(IDC::GetStockFont(a)->height, 12);
  EXPECT_EQ(IDC::GetStockFont(9), nullptr);
  EXPECT_EQ(IDC::GetStockFont(10 + IDC::DebugNumberStockFonts()), nullptr);

  dc_.SetFontStock(a);
  TObjetoGDI* const elegida = dc_.borrowed_font;
  ASSERT_NE(elegida, nullptr);
  EXPECT_EQ(elegida, IDC::GetStockFont(a)->Handle());
  dc_.SetFontStock(4);
  dc_.SetFontStock(10 + IDC::DebugNumberStockFonts());
  EXPECT_EQ(dc_.borrowed_font, elegida);

  IDC doble;
  doble.display_scale = 2;
  // 1 keeps its height, 2 grows by half, 3 doubles; the first context to use one describes it.
  int const esperados[] = {11, 16, 28};
  for (int id = 1; id <= 3; ++id) {
    doble.SetFontStock(id);
    ASSERT_NE(doble.borrowed_font, nullptr);
    EXPECT_EQ(doble.borrowed_font->width, esperados[id - 1]);
  }
  dc_.RestoreAll();
  doble.RestoreAll();
  IDC::DeleteGlobals();
  EXPECT_EQ(IDC::DebugNumberStockFonts(), 0);
  EXPECT_EQ(IDC::CreateStockFont("Arial", 12, 0, false, 1.0f), 10);
}

TEST(IDCTextoFastTest, FastExtentsFromTheTables) {
  TSizeIG const dos = IDC::GetTextExtentFast("ab\ncd", 14, 0, 1);
  TSizeIG const* t = IDC::defaultFontCharSizesArial14px;
  TSizeIG const* t28 = IDC::defaultFontCharSizesArial28px;
  EXPECT_EQ(t[0].cx, 14);
  EXPECT_EQ(t28[0].cx, 28);
  EXPECT_GT(t[255].cx, 0);  // the last byte has its entry
  EXPECT_GT(t['W'].cx, t['i'].cx);
  EXPECT_EQ(dos.cx, std::max(t['a'].cx + t['b'].cx, t['c'].cx + t['d'].cx));
  EXPECT_EQ(dos.cy, 15 + std::max(t['c'].cy, t['d'].cy));

  // Wrapping: x restarts at 0 whenever it passes the limit.
  TSizeIG const largo = IDC::GetTextExtentFast("WWWWWWWWWW", 14, 30, 1);
  EXPECT_LE(largo.cx, 30);
  int x = 0, y = 0, filas = 1;
  for (int i = 0; i < 10; ++i) {
    x += t['W'].cx;
    if (x > 30) {
      x = 0;
      y += t['W'].cy;
      ++filas;
    }
  }
  EXPECT_EQ(largo.cy, y + t['W'].cy);
  EXPECT_GT(filas, 2);

  // Between the tables, sizes interpolate; beyond them, they scale.
  int const p = 100 + (21 - 28) * 100 / 14;
  EXPECT_EQ(IDC::GetTextExtentFast("W", 21, 0, 1).cx,
            static_cast<int>(static_cast<float>(t['W'].cx * (100 - p) + t28['W'].cx * p) * 0.01f + 1.0f));
  EXPECT_EQ(IDC::GetTextExtentFast("W", 56, 0, 1).cx, t28['W'].cx * 2);
  TSizeIG const pequeno = IDC::GetTextExtentFast("W", 7, 0, 1);
  EXPECT_EQ(pequeno.cx, t['W'].cx / 2);
  EXPECT_EQ(pequeno.cy, 7);
  EXPECT_EQ(IDC::GetTextExtentFast("", 14, 0, 1).cx, 0);
  // Absurd sizes saturate instead of wrapping around; the tables keep the scale of the first call.
  EXPECT_EQ(IDC::GetTextExtentFast("WW\nW", INT32_MAX / 2, 0, 3).cy, INT32_MAX);
  EXPECT_EQ(t[0].cx, 14);
  // A byte above 127 is an index of its own, not a negative one.
  EXPECT_EQ(IDC::GetTextExtentFast("\xE9", 14, 0, 1).cx, t[0xE9].cx);
}

}  // namespace

namespace {

// A quarter turn of escapement draws each glyph pixel of the upright text turned about the starting
// point, reading upwards; the placed label is the turned box.
TEST_F(IDCTextoTest, EscapementTurnsTheTextAboutItsStart) {
  int const x0 = 150, y0 = 100;
  dc_.SetFont("Arial", 16, 0, 0, 0, 400, false, false, 1.0f);
  dc_.TextOut(x0, y0, "Andorra", 0);
  std::vector<uint16_t> recto(320 * 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 320; ++x) recto[static_cast<size_t>(y) * 320 + x] = lienzo_.At(x, y);
  TSizeIG const s = dc_.GetTextExtent("Andorra", -1, 0);
  ASSERT_LT(s.cx, 95);

  lienzo_.Fill(kBlanco);
  dc_.ClearLabels();
  dc_.SetFont("Arial", 16, 0, 900, 900, 400, false, false, 1.0f);
  dc_.TextOut(x0, y0, "Andorra", 0);
  int tinta = 0;
  for (int dy = 0; dy < s.cy; ++dy)
    for (int dx = 0; dx < s.cx; ++dx) {
      uint16_t const a = recto[static_cast<size_t>(y0 + dy) * 320 + x0 + dx];
      tinta += a != kBlanco;
      ASSERT_EQ(lienzo_.At(x0 + dy, y0 - dx), a) << dx << "," << dy;
    }
  EXPECT_GT(tinta, 50);
  // Everything drawn lies in the turned box (a glyph may overhang its advance by a pixel).
  EXPECT_TRUE(SoloDentro(TRectIG(x0, y0 - s.cx - 2, x0 + s.cy, y0 + 2)));
  // The turned box is taken: the same text there again is refused, beside it is drawn.
  int const antes = Tinta();
  dc_.TextOut(x0, y0, "Andorra", 0);
  EXPECT_EQ(Tinta(), antes);
  dc_.TextOut(x0 + s.cy + 1, y0, "Andorra", 0);
  EXPECT_GT(Tinta(), antes);

  // An angle that is no quarter turn is drawn upright.
  lienzo_.Fill(kBlanco);
  dc_.ClearLabels();
  dc_.SetFont("Arial", 16, 0, 450, 450, 400, false, false, 1.0f);
  dc_.TextOut(x0, y0, "Andorra", 0);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(lienzo_.At(x, y), recto[static_cast<size_t>(y) * 320 + x]);
}

}  // namespace
