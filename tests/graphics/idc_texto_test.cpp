#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/fuente_ft.h"
#include "engine/graphics/idc.h"
#include "platform/window_surface.h"
#include "tests/support/lienzo.h"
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

// With DT_WORD_ELLIPSIS a line wider than the rectangle is drawn as the characters that fit with
// "..." after them, placed as that shorter line would be; a line that fits is drawn whole. Each case is
// drawn again line by line with TextOut, the dots a part of the line's text, and the pixels compared.
TEST_F(IDCTextoTest, WordEllipsisDrawsTheCharactersThatFitFollowedByThreeDots) {
  dc_.SetFont("Arial", 16, 0, 0, 0, 400, false, false, 1.0f);
  auto ancho = [&](std::string const& t) { return dc_.GetTextExtent(t.c_str(), -1, 0).cx; };
  int const alto = dc_.GetTextExtent("H", -1, 0).cy;
  // The longest start of a word that fits in w with the dots after it.
  auto corta = [&](std::string const& t, int w) {
    if (ancho(t) <= w) return t;
    size_t n = 0;
    while (n < t.size() && ancho(t.substr(0, n + 1) + "...") <= w) ++n;
    return t.substr(0, n) + "...";
  };
  int const vel = ancho("Vel...");
  ASSERT_LE(ancho("Vella"), vel);
  ASSERT_GT(ancho("la Vella"), vel);
  ASSERT_GT(ancho("Andorra"), vel);
  struct Caso {
    char const* nombre;
    char const* texto;
    int format;
    int ancho;
    std::vector<std::string> lineas;
  } const casos[] = {
      {"cut", "Andorra la Vella", DT_SINGLELINE | DT_WORD_ELLIPSIS, ancho("Andorra la V..."), {"Andorra la V..."}},
      {"cut one short", "Andorra la Vella", DT_SINGLELINE | DT_WORD_ELLIPSIS, ancho("Andorra la V...") - 1,
       {"Andorra la ..."}},
      {"fits", "Andorra la Vella", DT_SINGLELINE | DT_WORD_ELLIPSIS, ancho("Andorra la Vella"), {"Andorra la Vella"}},
      {"right", "Andorra la Vella", DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_RIGHT, ancho("And...") + 1, {"And..."}},
      {"centred", "Andorra la Vella", DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_CENTER | DT_VCENTER,
       ancho("Andorra...") + 2, {"Andorra..."}},
      {"lines", "Andorra la Vella\nEscaldes", DT_WORD_ELLIPSIS, ancho("Esca..."),
       {corta("Andorra la Vella", ancho("Esca...")), "Esca..."}},
      {"word break", "Andorra la Vella", DT_WORDBREAK | DT_WORD_ELLIPSIS, vel, {corta("Andorra", vel), "la", "Vella"}},
      {"narrower than the dots", "Andorra", DT_SINGLELINE | DT_WORD_ELLIPSIS, ancho(".."), {"..."}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TRectIG const rect(20, 10, 20 + c.ancho, 100);
    TRectIG medido = rect;
    int const total = dc_.DrawTextW(c.texto, -1, medido, c.format | DT_CALCRECT, 0);
    int mayor = 0;
    for (std::string const& l : c.lineas) mayor = std::max(mayor, ancho(l));
    EXPECT_EQ(total, static_cast<int>(c.lineas.size()) * alto);
    EXPECT_EQ(medido.Width(), mayor);
    lienzo_.Fill(kBlanco);
    TRectIG r = rect;
    dc_.DrawTextW(c.texto, -1, r, c.format, 0);
    std::vector<uint16_t> dibujado(320 * 120);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 320; ++x) dibujado[static_cast<size_t>(y) * 320 + x] = lienzo_.At(x, y);
    EXPECT_TRUE(SoloDentro(rect));
    EXPECT_GT(Tinta(), 0);

    lienzo_.Fill(kBlanco);
    dc_.ClearLabels();
    lienzo_.r.clip = rect;
    int y = rect.top;
    if ((c.format & DT_VCENTER) != 0) y = rect.top + (rect.Height() - alto) / 2;
    for (std::string const& l : c.lineas) {
      int x = rect.left;
      if ((c.format & DT_RIGHT) != 0) x = rect.right - ancho(l);
      if ((c.format & DT_CENTER) != 0) x = rect.left + (rect.Width() - ancho(l)) / 2;
      dc_.ClearLabels();  // lines one above the other share an edge
      dc_.TextOut(x, y, l.c_str(), 0);
      y += alto;
    }
    lienzo_.r.clip = TRectIG(0, 0, 320, 120);
    for (int yy = 0; yy < 120; ++yy)
      for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(dibujado[static_cast<size_t>(yy) * 320 + x], lienzo_.At(x, yy)) << x << "," << yy;
      }
  }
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

// Turned text on a white 200 x 200 buffer about its centre, black on the context's background.
class IDCTextoGiradoTest : public ::testing::Test {
 protected:
  static constexpr int kLado = 200;
  static constexpr int kP = 100;
  IDCTextoGiradoTest() : lienzo_(kLado, kLado) {
    lienzo_.Fill(kBlanco);
    dc_.rasterizer = &lienzo_.r;
    dc_.SetTextColor(TColorIG(0, 0, 0));
    dc_.SetBkColor(TColorIG(255, 0, 0));
    dc_.SetBkMode(1);
  }
  // Arial at 16 pixels, underlined when asked, turned by `escapement` tenths of a degree.
  void Fuente(int escapement, bool subrayada = false) { dc_.SetFont(Descripcion(escapement, subrayada), true); }
  static LOGFONTW Descripcion(int escapement, bool subrayada = false) {
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof(lf));
    Describe_Face(lf.lfFaceName, "Arial");
    lf.lfHeight = 16;
    lf.lfWeight = 400;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfUnderline = subrayada ? 1 : 0;
    return lf;
  }
  static int Ascent(int escapement) {
    std::unique_ptr<TFuenteFT> const f(TFuenteFT::Crea(Descripcion(escapement)));
    return f != nullptr ? f->Ascent() : 0;
  }
  // The text at (x, y) on a white buffer, as a picture.
  std::vector<uint16_t> Dibuja(int x, int y, char const* texto) {
    lienzo_.Fill(kBlanco);
    dc_.ClearLabels();
    dc_.TextOut(x, y, texto, 0);
    return Foto();
  }
  std::vector<uint16_t> Foto() const {
    std::vector<uint16_t> f(static_cast<size_t>(kLado) * kLado);
    for (int y = 0; y < kLado; ++y)
      for (int x = 0; x < kLado; ++x) f[static_cast<size_t>(y) * kLado + x] = lienzo_.At(x, y);
    return f;
  }
  static uint16_t At(std::vector<uint16_t> const& f, int x, int y) {
    if (x < 0 || y < 0 || x >= kLado || y >= kLado) return kBlanco;
    return f[static_cast<size_t>(y) * kLado + x];
  }
  // How dark a pixel is, 0 (white) to 1 (black), from its green channel.
  static double Tinta(uint16_t v) { return 1.0 - ((v >> 5) & 63) / 63.0; }
  // The ink's total and its centre, pixels taken at their centres.
  struct Centro {
    double total = 0, x = 0, y = 0;
  };
  static Centro CentroDeTinta(std::vector<uint16_t> const& f) {
    Centro c;
    for (int y = 0; y < kLado; ++y)
      for (int x = 0; x < kLado; ++x) {
        double const t = Tinta(At(f, x, y));
        c.total += t;
        c.x += t * (x + 0.5);
        c.y += t * (y + 0.5);
      }
    if (c.total > 0) {
      c.x /= c.total;
      c.y /= c.total;
    }
    return c;
  }

  Lienzo lienzo_;
  IDC dc_;
};

// At a quarter turn every pixel of the upright text, its underline and its opaque box lands where the
// turn about the corner of the reference pixel takes it, and nothing else is drawn; the placed label
// is the turned box.
TEST_F(IDCTextoGiradoTest, QuarterTurnsTurnTheUprightTextPixelForPixel) {
  struct Caso {
    int escapement;
    bool opaco;
  };
  for (Caso const c : {Caso{900, false}, Caso{1800, false}, Caso{2700, false}, Caso{900, true}, Caso{1800, true},
                       Caso{2700, true}, Caso{-900, true}, Caso{4500, false}}) {
    SCOPED_TRACE(c.escapement);
    SCOPED_TRACE(c.opaco);
    dc_.SetBkMode(c.opaco ? 2 : 1);
    Fuente(0, true);
    std::vector<uint16_t> const recto = Dibuja(kP, kP, "Andorra");
    TSizeIG const s = dc_.GetTextExtent("Andorra", -1, 0);
    Fuente(c.escapement, true);
    std::vector<uint16_t> const girado = Dibuja(kP, kP, "Andorra");
    int const cuarto = ((c.escapement / 900) % 4 + 4) % 4;
    int tinta = 0, fondo = 0;
    for (int y = 0; y < kLado; ++y)
      for (int x = 0; x < kLado; ++x) {
        int const a = x - kP, b = y - kP;
        int tx = x, ty = y;
        if (cuarto == 1) {
          tx = kP + b;
          ty = kP - a - 1;
        } else if (cuarto == 2) {
          tx = kP - a - 1;
          ty = kP - b - 1;
        } else if (cuarto == 3) {
          tx = kP - b - 1;
          ty = kP + a;
        }
        uint16_t const v = At(recto, x, y);
        tinta += v != kBlanco;
        fondo += v == TColorIG(255, 0, 0).Col16bits_565();
        // FreeType's grey levels of a turned outline may differ from the upright ones by a rounding.
        uint16_t const g = At(girado, tx, ty);
        ASSERT_LE(std::abs((g >> 11) - (v >> 11)), 1) << x << "," << y;
        ASSERT_LE(std::abs(((g >> 5) & 63) - ((v >> 5) & 63)), 1) << x << "," << y;
        ASSERT_LE(std::abs((g & 31) - (v & 31)), 1) << x << "," << y;
      }
    int const tinta_girada = kLado * kLado - static_cast<int>(std::count(girado.begin(), girado.end(), kBlanco));
    EXPECT_EQ(tinta_girada, tinta);
    EXPECT_GT(tinta, 100);
    // The opaque box is the text's cell.
    if (c.opaco) {
      EXPECT_EQ(tinta, s.cx * s.cy);
      EXPECT_GT(fondo, s.cx * s.cy / 2);
    }
  }
  // The turned box is taken: the same text there again is refused, beside it drawn.
  dc_.SetBkMode(1);
  Fuente(900);
  Dibuja(kP, kP, "Andorra");
  TSizeIG const s = dc_.GetTextExtent("Andorra", -1, 0);
  std::vector<uint16_t> const antes = Foto();
  dc_.TextOut(kP, kP, "Andorra", 0);
  dc_.TextOut(kP - s.cy, kP, "Andorra", 0);
  EXPECT_EQ(Foto(), antes);
  dc_.TextOut(kP + s.cy + 1, kP, "Andorra", 0);
  EXPECT_NE(Foto(), antes);
}

// The alignment places the reference point along and across the turned baseline: at a quarter turn,
// centred text is the left-aligned text moved down by half its length, baseline text moved left by
// the ascent.
TEST_F(IDCTextoGiradoTest, AlignmentFollowsTheTurnedBaseline) {
  Fuente(900);
  TSizeIG const s = dc_.GetTextExtent("Andorra", -1, 0);
  int const ascent = Ascent(900);
  struct Caso {
    int align;
    int dx, dy;
  };
  for (Caso const c : {Caso{TA_CENTER, 0, s.cx / 2}, Caso{TA_RIGHT, 0, s.cx}, Caso{TA_BASELINE, -ascent, 0},
                       Caso{TA_BOTTOM, -s.cy, 0}, Caso{TA_CENTER | TA_BASELINE, -ascent, s.cx / 2}}) {
    SCOPED_TRACE(c.align);
    dc_.SetTextAlign(TA_LEFT | TA_TOP);
    std::vector<uint16_t> const esperado = Dibuja(kP + c.dx, kP + c.dy, "Andorra");
    dc_.SetTextAlign(c.align);
    EXPECT_EQ(Dibuja(kP, kP, "Andorra"), esperado);
  }
}

// Any other angle: FreeType's turned glyphs along the turned baseline. The ink is the upright text's
// turned about the reference point (its centre where the turn takes the upright centre, its shape the
// upright shape turned back), all of it inside the turned box; the opaque box is the turned cell.
TEST_F(IDCTextoGiradoTest, AnyAngleTurnsTheTextAboutItsReferencePoint) {
  Fuente(0);
  std::vector<uint16_t> const recto = Dibuja(kP, kP, "Andorra");
  TSizeIG const s = dc_.GetTextExtent("Andorra", -1, 0);
  Centro const cr = CentroDeTinta(recto);
  ASSERT_GT(cr.total, 100);
  for (int const e : {300, 450, 1350, 2250, 3150, -450, 3900}) {
    SCOPED_TRACE(e);
    double const ang = e * 3.14159265358979323846 / 1800.0;
    double const co = std::cos(ang), si = std::sin(ang);
    // A screen point taken back into the text's frame.
    auto atras = [&](double sx, double sy, double& u, double& v) {
      double const dx = sx - kP, dy = sy - kP;
      u = dx * co - dy * si;
      v = dx * si + dy * co;
    };
    Fuente(e);
    EXPECT_EQ(dc_.GetTextExtent("Andorra", -1, 0).cx, s.cx);
    dc_.SetBkMode(1);
    std::vector<uint16_t> const girado = Dibuja(kP, kP, "Andorra");
    Centro const cg = CentroDeTinta(girado);
    EXPECT_NEAR(cg.total, cr.total, cr.total * 0.03);
    double const ux = cr.x - kP, uy = cr.y - kP;
    EXPECT_NEAR(cg.x, kP + ux * co + uy * si, 1.0);
    EXPECT_NEAR(cg.y, kP - ux * si + uy * co, 1.0);
    // The turned picture sampled back at the upright pixels (bilinear) matches the upright one.
    auto muestra = [&](double sx, double sy) {
      double const fx = std::floor(sx - 0.5), fy = std::floor(sy - 0.5);
      double const tx = sx - 0.5 - fx, ty = sy - 0.5 - fy;
      int const ix = static_cast<int>(fx), iy = static_cast<int>(fy);
      return (1 - tx) * (1 - ty) * Tinta(At(girado, ix, iy)) + tx * (1 - ty) * Tinta(At(girado, ix + 1, iy)) +
             (1 - tx) * ty * Tinta(At(girado, ix, iy + 1)) + tx * ty * Tinta(At(girado, ix + 1, iy + 1));
    };
    double sab = 0, saa = 0, sbb = 0;
    for (int y = kP - 4; y < kP + s.cy + 4; ++y)
      for (int x = kP - 4; x < kP + s.cx + 4; ++x) {
        double const a = Tinta(At(recto, x, y));
        double const u = x + 0.5 - kP, v = y + 0.5 - kP;
        double const b = muestra(kP + u * co + v * si, kP - u * si + v * co);
        sab += a * b;
        saa += a * a;
        sbb += b * b;
      }
    EXPECT_GT(sab / std::sqrt(saa * sbb), 0.8);
    // Everything drawn lies in the turned cell (a glyph may overhang its advance by a pixel).
    for (int y = 0; y < kLado; ++y)
      for (int x = 0; x < kLado; ++x) {
        if (At(girado, x, y) == kBlanco) continue;
        double u = 0, v = 0;
        atras(x + 0.5, y + 0.5, u, v);
        ASSERT_TRUE(u > -2 && u < s.cx + 2 && v > -2 && v < s.cy + 2) << x << "," << y;
      }
    // The opaque box: every pixel whose centre is in the turned cell, and none further than a pixel.
    dc_.SetBkMode(2);
    std::vector<uint16_t> const opaco = Dibuja(kP, kP, "Andorra");
    int dentro = 0;
    for (int y = 0; y < kLado; ++y)
      for (int x = 0; x < kLado; ++x) {
        double u = 0, v = 0;
        atras(x + 0.5, y + 0.5, u, v);
        // Centres on the cell's edge may fall either way.
        bool const en_celda = u > 1e-6 && u < s.cx - 1e-6 && v > 1e-6 && v < s.cy - 1e-6;
        dentro += en_celda;
        uint16_t const p = At(opaco, x, y);
        if (en_celda) {
          ASSERT_NE(p, kBlanco) << x << "," << y;
        } else if (u < -1 || u > s.cx + 1 || v < -1 || v > s.cy + 1) {
          ASSERT_EQ(p, kBlanco) << x << "," << y;
        }
      }
    EXPECT_NEAR(dentro, s.cx * s.cy, 2 * (s.cx + s.cy));
    // The placed label is the box around the turned cell: the text there again is refused.
    std::vector<uint16_t> const antes = Foto();
    dc_.TextOut(kP, kP, "Andorra", 0);
    EXPECT_EQ(Foto(), antes);
  }
}

// Alignment at any angle moves the reference point along and across the turned baseline.
TEST_F(IDCTextoGiradoTest, AlignmentAtAnyAngleMovesAlongTheTurnedBaseline) {
  Fuente(300);
  TSizeIG const s = dc_.GetTextExtent("Andorra", -1, 0);
  int const ascent = Ascent(300);
  Centro const izquierda = CentroDeTinta(Dibuja(kP, kP, "Andorra"));
  dc_.SetTextAlign(TA_CENTER | TA_BASELINE);
  Centro const centrado = CentroDeTinta(Dibuja(kP, kP, "Andorra"));
  double const co = std::cos(3.14159265358979323846 / 6), si = std::sin(3.14159265358979323846 / 6);
  double const ux = -(s.cx / 2), uy = -ascent;
  EXPECT_NEAR(centrado.x, izquierda.x + ux * co + uy * si, 1.0);
  EXPECT_NEAR(centrado.y, izquierda.y - ux * si + uy * co, 1.0);
}

}  // namespace
