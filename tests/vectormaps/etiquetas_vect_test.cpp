/*
 * Checks the label font, the names and arrows written along roads, the symbols of point elements
 * and the marks at tunnel ends. Road-name tests offer polylines to a recording context, then turn
 * its bitmap draws back into characters by matching source rectangles with the font's cells, so
 * they compare texts and positions and not pixels. Point and tunnel tests mostly paint into a
 * small 16-bit canvas and count or sample colours. The label font, the night vision setting and
 * the common log outlive a single test, so the fixtures and tests that touch them release or
 * restore them.
 */
#include "engine/vectormaps/etiquetas_vect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/gl3d/gl_texture_font.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/vectormaps/pintor_vect.h"
#include "tests/support/image_plugins.h"
#include "tests/support/test_env.h"
#include "tests/vectormaps/etiquetas_vect_test.h"
#include "tests/vectormaps/pintor_vect_test.h"

namespace {

using vect_test::Capa;
using vect_test::Haz_Celda;
using vect_test::Pixel;
using vect_test::VistaGrabadora;
using vect_test::VistaMapa;

// White in 16 bits. The canvas is filled with it so that a pixel holding another value was drawn
// by the code under test.
constexpr uint16_t kBlanco = 0xFFFF;

// A 12 x 8 arrow sprite: its left half blue, its right half green, so that a mirrored copy tells
// itself apart.
void Escribe_Flecha() {
  std::string const carpeta = quorv_test::TempDir() + "/symbols/internal";
  // The folder sits below the test's temporary directory, and it has to exist before the bitmap is
  // saved into it.
  std::filesystem::create_directories(carpeta);
  TDibIG d;
  ASSERT_TRUE(d.Crea(12, 8, 24));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) d.SetPixel(x, y, x < 6 ? TColoresIG::F_LtBlue() : TColoresIG::F_LtGreen(), -1);
  DString error;
  ASSERT_TRUE(d.SaveFile_BMP((carpeta + "/street_arrow.bmp").c_str(), error)) << error.c_str();
}

// A character's extent in the face the label font is drawn from.
TSizeIG Extension_Negrita(char c) {
  IDCdir dc;
  // Same face and height as the fonts created below, at weight 700. The size is measured by the
  // device context and not read from the glyph table, so the table is compared with something
  // other than itself.
  dc.SetFont("arial", 16, 0, 0, 0, 700, false, false, 1.0f);
  char const t[2] = {c, 0};
  return dc.GetTextExtent(t, 1, 1252);
}

TRectIG Celda(TGLTextureFont const& f, int c) {
  // The pointer is used unchecked, so c must lie within the font's range. The table holds
  // fractions of the bitmap: s0 = 0.125 in a bitmap 256 wide is column 32. Rounding to nearest
  // keeps a product such as 31.9999 from becoming 31.
  TGLTextureFont::TGlyph const* g = f.Glyph(c);
  int const W = f.BitmapWidth(), H = f.BitmapHeight();
  return TRectIG(std::lround(g->s0 * W), std::lround(g->t0 * H), std::lround(g->s1 * W), std::lround(g->t1 * H));
}

TEST(LabelFont, GlyphTableMatchesItsBitmap) {
  // The sprite has to be on disk before Create, which draws it into the cells of the two arrow
  // characters. The end of the test removes it and builds a second font to see the other outcome.
  Escribe_Flecha();
  TGLTextureFont f;
  ASSERT_TRUE(f.Create("arial", 16, 256, 256, 32, 253, 1, true, false, 0));
  ASSERT_TRUE(f.Loaded());
  // The table covers 32 to 253 inclusive; the codes just outside give null and not a neighbouring
  // cell.
  EXPECT_EQ(f.Glyph(31), nullptr);
  EXPECT_EQ(f.Glyph(254), nullptr);
  int const W = 256, H = 256;
  // A row is two pixels taller than the text, just as an outlined cell is two pixels wider than
  // its character.
  int const alto_linea = Extension_Negrita('W').cy + 2;
  std::vector<TRectIG> celdas;
  int filas = 1;
  // The cells are gathered in code order, one for each code, so the cell of character c is
  // celdas[c - 32]. The lookups further down depend on that.
  for (int c = 32; c <= 253; ++c) {
    SCOPED_TRACE(c);
    // An ASSERT, since Celda would read through a null glyph.
    ASSERT_NE(f.Glyph(c), nullptr);
    TRectIG const r = Celda(f, c);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, W);
    EXPECT_LE(r.bottom, H);
    // Two cells overlap only if they do so on both axes. Edges are half-open, so a cell ending at
    // column 14 and one starting at 14 do not collide.
    for (TRectIG const& o : celdas)
      EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom);
    if (!celdas.empty() && r.top != celdas.back().top) {
      // A cell that would pass the right edge starts a new row one line lower.
      ++filas;
      EXPECT_EQ(r.left, 0);
      // The sum counts one free column after each cell. With the last cell ending at 245, a cell
      // 10 wide gives 245 + 1 + 10 + 1 = 257 and must wrap; one 9 wide gives 256, and a new row
      // for it would fail here.
      EXPECT_GT(celdas.back().right + 1 + r.Width() + 1, W);
      EXPECT_EQ(r.top - celdas.back().top, alto_linea);
    } else if (!celdas.empty()) {
      // Within a row, one column is left free between neighbours.
      EXPECT_EQ(r.left, celdas.back().right + 1);
    }
    celdas.push_back(r);
  }
  // Four rows or more mean that the wrapping checks above ran at least three times.
  EXPECT_GT(filas, 3);

  // The alpha plane comes from the red channel with value 100: the light red ground is clear, the
  // white outline and the black centre keep 100 of the destination.
  TDibIG& b = f.Bitmap();
  ASSERT_TRUE(b.Tiene_AlphaBuffer());
  // The alpha plane has a line size of its own, so a row's offset is taken from AlphaLineSize and
  // not from the bitmap's width.
  auto alfa = [&](int x, int y) { return b.GetAlphaBits()[static_cast<size_t>(y) * b.AlphaLineSize() + x]; };
  // The bottom right corner lies beyond the last cell and shows the value of the bare ground.
  EXPECT_EQ(alfa(W - 1, H - 1), 255);
  for (char const c : {'W', 'g', '\xe9'}) {
    SCOPED_TRACE(c);
    // The cast matters for the accented letter: as a signed char 0xE9 is -23 and would index
    // before the vector, while unsigned it is 233 and gives cell 201.
    TRectIG const w = celdas[static_cast<unsigned char>(c) - 32];
    int tinta = 0, negros = 0, blancos = 0;
    for (int y = w.top; y < w.bottom; ++y) {
      for (int x = w.left; x < w.right; ++x) {
        EXPECT_GE(alfa(x, y), 100);
        // Just the inked pixels carry 100. Higher values belong to the ground around the character
        // and are left out of the counts.
        if (alfa(x, y) != 100) continue;
        ++tinta;
        TColorIG const p = b.GetPixel(x, y);
        // Under 20 is the black centre and over 120 the white outline. Greys in between enter
        // neither count, so blended edges do not disturb the result.
        negros += p.MediaGris() < 20;
        blancos += p.MediaGris() > 120;
      }
    }
    EXPECT_GT(tinta, 20);
    EXPECT_GT(negros, 5);
    EXPECT_GT(blancos, 5);
  }
  // ">" carries the sprite, "<" its mirror.
  TRectIG const d = celdas['>' - 32], i = celdas['<' - 32];
  // The sprite's 12 columns and two more.
  EXPECT_EQ(d.Width(), 14);
  EXPECT_EQ(i.Width(), 14);
  auto azul = [&](int x, int y) {
    TColorIG const p = b.GetPixel(x, y);
    return p.Blue() > 100 && p.Green() < 30 && p.Red() < 30;
  };
  auto verde = [&](int x, int y) {
    TColorIG const p = b.GetPixel(x, y);
    return p.Green() > 100 && p.Blue() < 30 && p.Red() < 30;
  };
  // Samples are taken at mid height, in columns 3 and 10 of the 14. Those lie inside the left and
  // right half of the sprite whichever side the two extra columns are on.
  int const y = (d.top + d.bottom) / 2, yi = (i.top + i.bottom) / 2;
  EXPECT_TRUE(azul(d.left + 3, y));
  EXPECT_TRUE(verde(d.right - 4, y));
  EXPECT_TRUE(verde(i.left + 3, yi));
  EXPECT_TRUE(azul(i.right - 4, yi));

  TMatriz3Fixed m;
  m.SetIdentity();
  VistaMapa dc(50, 50);
  // DrawGlyph returns the advance in pixels: nothing for codes without a glyph, otherwise the
  // glyph's width fraction times the bitmap width, rounded.
  EXPECT_EQ(f.DrawGlyph(31, m, m, dc), 0);
  EXPECT_EQ(f.DrawGlyph(254, m, m, dc), 0);
  EXPECT_EQ(f.DrawGlyph('A', m, m, dc), static_cast<int>(f.Glyph('A')->ancho * W + 0.5));

  // Without the sprite the arrows are outlined characters.
  std::filesystem::remove(quorv_test::TempDir() + "/symbols/internal/street_arrow.bmp");
  // A second font object, because the first already holds the sprite in its bitmap.
  TGLTextureFont p;
  ASSERT_TRUE(p.Create("arial", 16, 256, 256, 32, 253, 1, true, false, 0));
  for (char const c : {'>', '<'}) {
    TRectIG const r = Celda(p, c);
    // Now the width follows the character, two pixels of outline included, and no longer the 14 of
    // the sprite.
    EXPECT_EQ(r.Width(), Extension_Negrita(c).cx + 2);
    int blancos = 0;
    for (int yy = r.top; yy < r.bottom; ++yy)
      for (int x = r.left; x < r.right; ++x) blancos += p.Bitmap().GetPixel(x, yy).MediaGris() > 120;
    EXPECT_GT(blancos, 5);
  }
}

TEST(LabelFont, SavingBelongsToTheOpenGLLayer) {
  TGLTextureFont s;
  // Only the last flag differs from the calls that succeed in the other tests. The refusal has to
  // leave the font unloaded as well.
  EXPECT_FALSE(s.Create("arial", 16, 256, 256, 32, 253, 1, true, true, 0));
  EXPECT_FALSE(s.Loaded());
  // Sizes and ranges that cannot be built.
  TGLTextureFont m;
  // First a bitmap without width, then a range whose last code lies before its first. An unloaded
  // font must still answer GetTextExtent, with zero.
  EXPECT_FALSE(m.Create("arial", 16, 0, 256, 32, 253, 1, true, false, 0));
  EXPECT_FALSE(m.Create("arial", 16, 256, 256, 100, 50, 1, true, false, 0));
  EXPECT_FALSE(m.Loaded());
  EXPECT_EQ(m.GetTextExtent("abc").cx, 0);
}

TEST(LabelFont, ExtentsReadBytesUnsigned) {
  TGLTextureFont f;
  ASSERT_TRUE(f.Create("arial", 16, 256, 256, 32, 253, 1, true, false, 0));
  TSizeIG const e = f.GetTextExtent("e");
  // The extent cuts the width to whole pixels, whereas DrawGlyph rounds it, so the two can differ
  // by one.
  EXPECT_EQ(e.cx, static_cast<int>(f.Glyph('e')->ancho * 256));
  EXPECT_GT(e.cy, 10);
  // An accented letter counts; codes out of range do not.
  EXPECT_EQ(f.GetTextExtent("\xe9").cx, static_cast<int>(f.Glyph(0xe9)->ancho * 256));
  // Codes 1, 255 and 254 lie outside 32 to 253 and add no width. Accented bytes must be read as
  // unsigned, or they would be dropped the same way.
  EXPECT_EQ(f.GetTextExtent("e\x01\xff\xfe").cx, e.cx);
  EXPECT_EQ(f.GetTextExtent("").cx, 0);
  EXPECT_EQ(f.GetTextExtent(nullptr).cy, 0);
  // Value 2 selects right to left and value 1 goes back, so the setting can be undone on the same
  // font.
  EXPECT_TRUE(f.SetFlags(2));
  EXPECT_TRUE(f.RightToLeft());
  EXPECT_TRUE(f.SetFlags(1));
  EXPECT_FALSE(f.RightToLeft());
}

// Road names offered to a 400 x 300 view, as the painter offers them.
class NombresVia : public ::testing::Test {
 protected:
  // The label font is shared beyond the fixture. Releasing it first makes every test build it
  // afresh and not inherit one from an earlier test.
  NombresVia() : dc(400, 300) { Release_Label_Font(); }
  // Each offer finishes at most one path, so what it draws is one text.
  void Ofrece(std::vector<TPointIG> const& p, char const* nombre, int ancho, int sentido) {
    dc.dibujos.clear();
    // Whatever is drawn during this call belongs to the path that the offer ends. The piece being
    // offered stays pending in r until a later offer or Termina.
    Offer_Road_Name(r, dc, p.data(), static_cast<int32_t>(p.size()), nombre, ancho, sentido);
    Toma();
  }
  void Termina() {
    dc.dibujos.clear();
    // Writes the last pending path. Without this call its text would be missing from escritos, as
    // no further offer comes to end it.
    Write_Pending_Road_Name(r, dc);
    Toma();
  }
  void Toma() {
    // A path that wrote nothing adds no entry, so the size of escritos is the number of texts
    // drawn.
    if (dc.dibujos.empty()) return;
    ASSERT_NE(Label_Font(), nullptr);
    // Decoding needs the very font the text was drawn with, so a test must not release it between
    // drawing and this call.
    escritos.push_back(vect_test::Glifos(*Label_Font(), dc.dibujos));
  }
  std::vector<std::string> Textos() const {
    std::vector<std::string> t;
    for (auto const& e : escritos) t.push_back(vect_test::Texto(e));
    return t;
  }
  VistaGrabadora dc;
  // Carries the pending points, name and direction from one offer to the next; Vacia starts a
  // fresh sequence.
  TRegistroNombreVia r;
  std::vector<std::vector<vect_test::TGlifoVisto>> escritos;
};

std::vector<TPointIG> Recta(int x0, int y0, int x1, int y1, int n) {
  std::vector<TPointIG> p;
  // Both ends are included, so n must be at least 2. From 20 to 380 with 41 points the step is 360
  // / 40 = 9; with 40 points the division is cut, giving 20, 29, 38, 47, 56, 66 and so on.
  for (int i = 0; i < n; ++i) p.emplace_back(x0 + (x1 - x0) * i / (n - 1), y0 + (y1 - y0) * i / (n - 1));
  return p;
}

TEST_F(NombresVia, OffersBecomeTextsAndArrows) {
  struct Oferta {
    std::vector<TPointIG> puntos;
    // May be null, which has to act like an empty name.
    char const* nombre;
    // 1 for traffic along the points, -1 against them, 0 for both ways.
    int sentido;
  };
  struct Caso {
    char const* que;
    std::vector<Oferta> ofertas;
    std::vector<std::string> textos;
  };
  // A one-way name is followed by two blanks and an arrow that shows the direction on the screen:
  // points running from 380 to 20 with sentido 1 give "<", and with -1 give ">". A street already
  // named gets just the arrow on a separate one-way piece, and nothing on a separate two-way
  // piece. An offer of 41 points is dropped, while 40 are accepted.
  std::vector<Caso> const casos = {
      {"one-way in two pieces",
       {{{{20, 100}, {150, 100}}, "Rue Grimaldi", 1}, {{{150, 100}, {380, 100}}, "Rue Grimaldi", 1}},
       {"Rue Grimaldi  >"}},
      {"then a disconnected piece",
       {{{{20, 100}, {380, 100}}, "Rue Grimaldi", 1}, {{{20, 200}, {380, 200}}, "Rue Grimaldi", 1}},
       {"Rue Grimaldi  >", ">"}},
      {"a disconnected piece both ways", 
       {{{{20, 100}, {380, 100}}, "Rue Grimaldi", 0}, {{{20, 200}, {380, 200}}, "Rue Grimaldi", 0}},
       {"Rue Grimaldi"}},
      {"another street", {{{{20, 100}, {380, 100}}, "Rue Grimaldi", 0}, {{{20, 200}, {380, 200}}, "Quai", 0}},
       {"Rue Grimaldi", "Quai"}},
      {"direction changes", {{{{20, 100}, {150, 100}}, "Quai", 1}, {{{150, 100}, {380, 100}}, "Quai", 0}},
       {"Quai  >"}},
      {"east to west", {{{{380, 100}, {20, 100}}, "Quai Antoine", 1}}, {"Quai Antoine  <"}},
      {"reverse", {{{{20, 100}, {380, 100}}, "Quai Antoine", -1}}, {"Quai Antoine  <"}},
      {"reverse east to west", {{{{380, 100}, {20, 100}}, "Quai Antoine", -1}}, {"Quai Antoine  >"}},
      {"nameless both ways", {{{{20, 100}, {380, 100}}, nullptr, 0}}, {}},
      {"empty name both ways", {{{{20, 100}, {380, 100}}, "", 0}}, {}},
      {"nameless one-way", {{{{20, 100}, {380, 100}}, "", 1}}, {">"}},
      {"nameless one-way in two pieces", {{{{20, 100}, {150, 100}}, nullptr, 1}, {{{150, 100}, {380, 100}}, "", 1}},
       {">"}},
      {"41 points", {{Recta(20, 100, 380, 100, 41), "Rue Grimaldi", 0}}, {}},
      {"40 points", {{Recta(20, 100, 380, 100, 40), "Rue Grimaldi", 0}}, {"Rue Grimaldi"}},
      {"too short", {{{{20, 100}, {60, 100}}, "Rue Grimaldi", 0}}, {}},
      {"single point", {{{{20, 100}}, "Rue Grimaldi", 0}}, {}},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.que);
    // The record also remembers the last name offered. Left in place, it could turn the next
    // case's "Rue Grimaldi" into a bare arrow.
    r.Vacia();
    escritos.clear();
    for (Oferta const& o : k.ofertas) Ofrece(o.puntos, o.nombre, 9, o.sentido);
    Termina();
    EXPECT_EQ(Textos(), k.textos);
    if (k.textos.empty()) {
      // A failure clears the pending names.
      EXPECT_TRUE(r.nombre_pendiente.IsEmpty());
      EXPECT_TRUE(r.ultimo_ofrecido.IsEmpty());
      // No offer has direction -2, so a later offer cannot match a cleared record by chance.
      EXPECT_EQ(r.sentido_pendiente, -2);
    }
    EXPECT_EQ(r.num_puntos, 0);
  }
}

TEST_F(NombresVia, AFailedPathForgetsTheNameSoTheNextPieceIsNamed) {
  // These 40 pixels are too few for the text, so ending the path fails and the name is forgotten.
  // The next piece then gets the full name; after a path that was written, the same offer would
  // get only ">", as the table above shows.
  Ofrece({{20, 100}, {60, 100}}, "Rue Grimaldi", 9, 1);
  Ofrece({{20, 200}, {380, 200}}, "Rue Grimaldi", 9, 1);
  Termina();
  EXPECT_EQ(Textos(), std::vector<std::string>{"Rue Grimaldi  >"});
}

TEST_F(NombresVia, APathOfMoreThanAHundredPointsIsNotExtended) {
  // 60 and 42 points make 102, or 101 with the shared point counted once, which is over the limit
  // of 100. The count of 60 also shows that the second piece did not replace the first one.
  Ofrece(Recta(20, 100, 100, 100, 60), "Av", 9, 0);
  Ofrece(Recta(100, 100, 380, 100, 42), "Av", 9, 0);
  EXPECT_EQ(r.num_puntos, 60);
}

TEST_F(NombresVia, NamesOfOtherCodePagesAreConverted) {
  // 65001 is UTF-8. The two bytes of the accented e become the single byte 0xE9 that the font's
  // table is indexed by; the Cyrillic letter has no such byte and becomes "?".
  r.codepage = 65001;
  Ofrece({{20, 100}, {380, 100}}, "Caf\xc3\xa9 \xd0\x96", 9, 0);
  Termina();
  EXPECT_EQ(Textos(), std::vector<std::string>{"Caf\xe9 ?"});
}

// Distance from p to the segment a-b, and where along it (0 at a, its length at b) p's foot falls.
double Distancia(vector2D const& p, TPointIG const& a, TPointIG const& b, double* a_lo_largo = nullptr) {
  // The points a and b must differ, as their distance is a divisor below.
  double const dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
  double const t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l;
  if (a_lo_largo != nullptr) *a_lo_largo = t;
  // The distance is to the segment and not to the endless line, while the position handed back
  // stays unclamped so that callers notice a foot beyond an end. With a = (0, 0), b = (10, 0) and
  // p = (13, 4) the position is 13 and the distance is hypot(3, 4) = 5.
  double const u = std::clamp(t / l, 0.0, 1.0);
  return std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy);
}

TEST_F(NombresVia, GlyphsFollowTheSegments) {
  // A long flat piece, a 4-pixel kink down, then a climb to the right.
  std::vector<TPointIG> const p = {{10, 200}, {120, 200}, {122, 203}, {300, 20}};
  char const* nombre = "Boulevard Princesse Charlotte";
  Ofrece(p, nombre, 7, 0);
  Termina();
  ASSERT_EQ(escritos.size(), 1u);
  std::vector<vect_test::TGlifoVisto> const& g = escritos[0];
  EXPECT_EQ(vect_test::Texto(g), nombre);
  // The extent includes two rows of outline; without them, half the height is where the road line
  // crosses the glyph.
  double const medio = (Label_Font()->GetTextExtent(nombre).cy - 2) / 2.0;
  size_t segmento = 0;
  double antes = -1;
  for (size_t i = 0; i < g.size(); ++i) {
    SCOPED_TRACE(i);
    // The glyph's start on the road line, half the text height into its box.
    vector2D const a = g[i].A_Destino(0, medio);
    // A glyph belongs to the flat piece if it starts within a pixel of it, and to the climb
    // otherwise. The kink is not a choice, so a glyph laid on it would have to pass the climb's
    // checks.
    size_t const s = Distancia(a, p[0], p[1]) <= 1.0 ? 0 : 2;
    double a_lo_largo = 0;
    EXPECT_LE(Distancia(a, p[s], p[s + 1], &a_lo_largo), 1.5);
    EXPECT_GE(a_lo_largo, -0.5);
    // In order along the path.
    EXPECT_GE(s, segmento);
    // Positions are measured from the start of each segment, so they can be compared only between
    // glyphs of the same one.
    if (s == segmento) {
      EXPECT_GT(a_lo_largo, antes);
    }
    segmento = s;
    antes = a_lo_largo;
    // Turned to the segment's direction; never to the kink's.
    double const l = std::hypot(p[s + 1].x - p[s].x, p[s + 1].y - p[s].y);
    vector2D const eje = g[i].Eje_X();
    // The expected axis is the segment's unit vector: (1, 0) on the flat piece, and (178, -183) /
    // 255.3 = (0.697, -0.717) on the climb.
    EXPECT_NEAR(eje.x, (p[s + 1].x - p[s].x) / l, 1e-3);
    EXPECT_NEAR(eje.y, (p[s + 1].y - p[s].y) / l, 1e-3);
    // The box is centred on the road line.
    vector2D const centro((g[i].destino.left + g[i].destino.right) / 2.0, (g[i].destino.top + g[i].destino.bottom) / 2.0);
    EXPECT_LE(Distancia(centro, p[s], p[s + 1]), 1.5);
    // A 16.16 turn of the whole glyph, with full opacity through the font's alpha plane.
    EXPECT_EQ(g[i].flags, 32);
    EXPECT_EQ(g[i].alpha, 255);
  }
  // The text got past the kink. Without this, a text that stayed on the flat piece would pass the
  // loop.
  EXPECT_EQ(segmento, 2u);
  // Nothing beyond the path's end.
  double a_lo_largo = 0;
  // The right edge of the last glyph, measured along the climb, whose length is hypot(178, 183) =
  // 255.3.
  Distancia(g.back().A_Destino(g.back().ancho, medio), p[2], p[3], &a_lo_largo);
  EXPECT_LE(a_lo_largo, std::hypot(178.0, 183.0) + 0.5);
}

TEST_F(NombresVia, TheStartOffsetIsHalfTheWidthUpToTen) {
  // Half of 7 is cut to 3 and half of 9 to 4; 31 would give 15 but is held at 10.
  for (auto [ancho, offset] : {std::pair{7, 3}, {9, 4}, {20, 10}, {31, 10}}) {
    SCOPED_TRACE(ancho);
    escritos.clear();
    r.Vacia();
    Ofrece({{20, 100}, {380, 100}}, "Quai", ancho, 0);
    Termina();
    ASSERT_EQ(escritos.size(), 1u);
    EXPECT_NEAR(escritos[0][0].A_Destino(0, 0).x, 20 + offset, 1.0);
  }
}

TEST_F(NombresVia, LongPathsAreTrimmedToTheViewAndCentred) {
  // Far ends outside the view on both sides, 12 points in it.
  std::vector<TPointIG> p = {{-3000, 150}, {-1000, 150}};
  // Points at 0, 36, 72 up to 396, evenly spaced so that the first point kept can be recognised
  // from where the text starts.
  for (int x = 0; x <= 396; x += 36) p.emplace_back(x, 150);
  p.emplace_back(1400, 150);
  p.emplace_back(6000, 150);
  Ofrece(p, "Av", 9, 0);
  Termina();
  ASSERT_EQ(escritos.size(), 1u);
  std::vector<vect_test::TGlifoVisto> const& g = escritos[0];
  ASSERT_EQ(vect_test::Texto(g), "Av");
  double const x0 = g.front().A_Destino(0, 0).x, x1 = g.back().A_Destino(g.back().ancho, 0).x;
  EXPECT_GE(x0, 0);
  EXPECT_LT(x1, 400);
  // Centring dropped segments from both ends, so the offset from the kept first point is 0.
  double const necesario = 9 + Label_Font()->GetTextExtent("Av").cx;
  // The text must lie around the middle of the 400 wide view, column 200, within twice the length
  // it needs on either side.
  EXPECT_GT(x0, 200 - 2 * necesario);
  EXPECT_LT(x1, 200 + 2 * necesario);
  // The text starts exactly on one of the points 36 apart. The usual offset for a road 9 wide
  // would leave a remainder of 4.
  EXPECT_EQ(static_cast<int>(std::lround(x0)) % 36, 0);

  // Points at the ends of the 32-bit range: the lengths do not overflow and nothing is drawn wrong.
  escritos.clear();
  r.Vacia();
  // The first segment is 10 - INT32_MIN = 2147483658 long, eleven more than a 32-bit integer
  // holds, so differences have to be taken in a wider type.
  Ofrece({{INT32_MIN, 150}, {10, 150}, {390, 150}, {INT32_MAX, INT32_MAX}}, "Av", 9, 1);
  Termina();
  ASSERT_EQ(escritos.size(), 1u);
  EXPECT_EQ(vect_test::Texto(escritos[0]), "Av  >");
  for (auto const& e : escritos[0]) {
    // The slack of 20 pixels lets a glyph's box stick out a little while still catching a position
    // that wrapped round.
    EXPECT_GE(e.destino.left, -20);
    EXPECT_LE(e.destino.right, 420);
  }
}

TEST_F(NombresVia, ReleasedFontIsBuiltAgain) {
  TGLTextureFont* f = Label_Font();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Loaded());
  EXPECT_EQ(f->First(), 32);
  EXPECT_EQ(f->Last(), 253);
  EXPECT_EQ(f->BitmapWidth(), 256);
  // Repeated calls share one font and do not build another.
  EXPECT_EQ(Label_Font(), f);
  Release_Label_Font();
  // Only non-null is checked: the new font may well be placed at the old address, so comparing it
  // with f would prove nothing.
  EXPECT_NE(Label_Font(), nullptr);
}

// ---- Point symbols ----

class SimbolosPunto : public ::testing::Test {
 protected:
  SimbolosPunto() : dc(200, 200) {
    dc.Metros_UTM31(p);
    p.pasada = 1;
    p.flags_vista = TParamsPintadoVect::kMuestraPOIs;
    icono.Dib.Crea(10, -10, 16);
    icono.Dib.SetAllPixels(TColoresIG::F_LtBlue());
    dc.lienzo.Fill(kBlanco);
  }
  ~SimbolosPunto() override {
    // Night vision is global, and layers have to be told to take up a change. Doing both here
    // restores daytime for later tests even when an assertion ended the test early.
    TConfig::Global().Vision_Nocturna = 0;
    TCapaPolilineas::Reset_Vision_Nocturna();
  }
  TCapaPolilineas* Capa_Icono(float metros) {
    TCapaPolilineas* c = Capa(set, 1, 0, 0, 0, metros, 1);
    // Both styles point at the fixture's own icon, which therefore has to outlive its use by the
    // layer.
    c->estilo_dia.icono = &icono;
    c->estilo_noche.icono = &icono;
    return c;
  }
  void Pinta(TCapaPolilineas* capa, char const* nombre, int x = 100, int y = 100) {
    // Map rows grow upwards and canvas rows downwards, hence 200 - y. At row 100 both agree, which
    // is why several tests below pass {100, 100} straight to the cell.
    Haz_Celda(celda, {{kGeomPoint, capa, {{x, 200 - y}}, false, nombre}});
    Draw_Vector_Cell(celda, dc, p);
  }
  int Cuenta(TColorIG c) const { return dc.lienzo.Cuenta(c.Col16bits_565()); }
  // Pixels of text drawn in a column range: dark ones, or light ones on a dark ground.
  int Tinta(int x0, int x1, bool clara = false) const {
    int n = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = x0; x < x1; ++x) {
        // Icon pixels are skipped so that they are not taken for dark text.
        if (dc.lienzo.At(x, y) == TColoresIG::F_LtBlue().Col16bits_565()) continue;
        TColorIG c;
        // The canvas holds 16-bit words, which must be unpacked before their brightness can be
        // averaged.
        c.Lee16bits(dc.lienzo.At(x, y));
        n += clara ? c.MediaGris() > 160 : c.MediaGris() < 100;
      }
    }
    return n;
  }

  TCapasPolilineas set{nullptr, 0};
  VistaMapa dc;
  TDibVect celda;
  TParamsPintadoVect p;
  TDibIGyMask icono;
};

TEST_F(SimbolosPunto, SizesAndVisibility) {
  struct Caso {
    char const* que;
    // Symbol width in metres, where 0 keeps the icon's own 10 x 10 = 100 pixels. At one pixel per
    // metre, 8 squares it to 8 x 8 = 64.
    float metros;
    // A zoom of 2 turns the icon's own 10 pixels into 20, so 400 are drawn. A given width is
    // divided first: 5 m becomes 2.5 and draws nothing.
    float zoom;
    int modo;
    bool seleccionado;
    bool etiquetas;
    bool mostrar_pois;
    int azules;  // icon pixels drawn
    // A symbol too small to show is replaced by one light grey pixel at its point, and it still
    // gets its name.
    bool gris;
    bool nombre;
  };
  // 1 px/m: the symbol size is the width in metres.
  std::vector<Caso> const casos = {
      {"2 m draws nothing", 2.0f, 1.0f, 0, false, true, true, 0, false, false},
      {"3 m keeps its own size", 3.0f, 1.0f, 0, false, true, true, 0, true, true},
      {"own size", 0.0f, 1.0f, 0, false, true, true, 100, false, true},
      {"10 m keeps its own size", 10.0f, 1.0f, 0, false, true, true, 100, false, true},
      {"zoom doubles a small icon", 0.0f, 2.0f, 0, false, true, true, 400, false, true},
      {"zoom divides the width first", 5.0f, 2.0f, 0, false, true, true, 0, false, false},
      {"zoom 1.1 divides nothing", 8.0f, 1.1f, 0, false, true, true, 64, false, true},
      {"6 px draws the grey pixel", 6.0f, 1.0f, 0, false, true, true, 0, true, true},
      {"8 px squares the icon", 8.0f, 1.0f, 0, false, true, true, 64, false, true},
      {"selected keeps its size", 8.0f, 1.0f, 0, true, true, true, 100, false, true},
      {"mode 2 draws nothing", 0.0f, 1.0f, 2, false, true, true, 0, false, false},
      {"no labels, no setting", 0.0f, 1.0f, 0, false, false, false, 0, false, false},
      {"no labels with the setting", 0.0f, 1.0f, 0, false, false, true, 100, false, false},
      {"labels without the setting", 0.0f, 1.0f, 0, false, true, false, 100, false, true},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.que);
    dc.lienzo.Fill(kBlanco);
    // Names placed by the previous case sit at the same point and would make this case's name be
    // refused.
    dc.ClearLabels();
    dc.zoom_factor = k.zoom;
    p.seleccionado = k.seleccionado;
    p.flags_vista = k.mostrar_pois ? TParamsPintadoVect::kMuestraPOIs : 0;
    TCapaPolilineas* capa = Capa_Icono(k.metros);
    capa->valor_dibujo = k.etiquetas ? 1 : 0;
    dc.mode = k.modo;
    // The icon alone first: a name may cover part of it.
    Haz_Celda(celda, {{kGeomPoint, capa, {{100, 100}}, false, nullptr}});
    Draw_Vector_Cell(celda, dc, p);
    EXPECT_EQ(Cuenta(TColoresIG::F_LtBlue()), k.azules);
    EXPECT_EQ(Cuenta(TColoresIG::F_LtGray()), k.gris ? 1 : 0);
    if (k.gris) {
      EXPECT_EQ(dc.lienzo.At(100, 100), TColoresIG::F_LtGray().Col16bits_565());
    }
    if (k.seleccionado) {
      // A selected symbol gets a red mark 15 pixels away from its point, checked to the right and
      // above. It runs clear of the icon, whose 100 pixels stay whole.
      EXPECT_GT(Cuenta(TColoresIG::F_LtRed()), 60);
      EXPECT_EQ(dc.lienzo.At(115, 100), TColoresIG::F_LtRed().Col16bits_565());
      EXPECT_EQ(dc.lienzo.At(100, 85), TColoresIG::F_LtRed().Col16bits_565());
    }
    dc.lienzo.Fill(kBlanco);
    Haz_Celda(celda, {{kGeomPoint, capa, {{100, 100}}, false, "Casino"}});
    Draw_Vector_Cell(celda, dc, p);
    dc.mode = 0;
    EXPECT_EQ(Tinta(0, 200) > 10, k.nombre);
    // Drops the layer, so the next case starts from an empty set.
    set.Vacia();
  }
  dc.zoom_factor = 1.0f;
  p.seleccionado = false;
}

TEST_F(SimbolosPunto, InMode1ALayerInvisibleAtTheRowScaleDrawsNothing) {
  TCapaPolilineas* capa = Capa_Icono(0.0f);
  // Shown up to 0.5 px/m only... and the view is at 1 px/m.
  capa->escala_maxima = 0.5f;
  // The limits have to be recomputed after escala_maxima changes. The ASSERT that follows makes
  // sure the layer really is hidden at this scale, as the rest would prove nothing otherwise.
  capa->Update_Scale_Limits();
  ASSERT_FALSE(capa->Visible_At_Zoom(1.0f, 0));
  Haz_Celda(celda, {{kGeomPoint, capa, {{100, 100}}, false, "Casino"}});
  dc.mode = 1;
  Draw_Vector_Cell(celda, dc, p);
  dc.mode = 0;
  EXPECT_EQ(Cuenta(TColoresIG::F_LtBlue()), 0);
  EXPECT_EQ(Tinta(0, 200), 0);
  // In plan view the row scale is not asked.
  Draw_Vector_Cell(celda, dc, p);
  EXPECT_EQ(Cuenta(TColoresIG::F_LtBlue()), 100);
}

TEST_F(SimbolosPunto, NamesGoRightOfTheIcon) {
  TCapaPolilineas* capa = Capa_Icono(0.0f);
  Pinta(capa, "Casino");
  EXPECT_EQ(Cuenta(TColoresIG::F_LtBlue()), 100);
  // The icon covers 95..104; the name starts half its width right of the point.
  EXPECT_EQ(Tinta(0, 105), 0);
  EXPECT_GT(Tinta(105, 200), 10);
  // A second name over the first is refused.
  int const antes = Tinta(105, 200);
  // The first name's box is still held by the context, because ClearLabels has not been called in
  // between.
  Haz_Celda(celda, {{kGeomPoint, capa, {{100, 100}}, false, "Xxxxxxxx"}});
  Draw_Vector_Cell(celda, dc, p);
  EXPECT_EQ(Tinta(105, 200), antes);
  // Without a layer: the name alone, at the point.
  dc.lienzo.Fill(kBlanco);
  dc.ClearLabels();
  Pinta(nullptr, "Casino");
  EXPECT_EQ(Cuenta(TColoresIG::F_LtBlue()), 0);
  EXPECT_EQ(Tinta(0, 100), 0);
  EXPECT_GT(Tinta(100, 105), 0);
  // An empty name writes nothing.
  dc.lienzo.Fill(kBlanco);
  dc.ClearLabels();
  Pinta(nullptr, "");
  EXPECT_EQ(Tinta(0, 200), 0);
}

// A name wholly outside the view is not placed, so it keeps no name in the view from being written;
// one inside is placed and refuses a later one over it, as before.
TEST_F(SimbolosPunto, NamesOutsideTheViewAreNotPlacedAndBlockNothing) {
  // The view is 200 x 200. The names at column 260 and row 500 fall outside and must leave no box.
  // The long one from column 150 runs towards 260, so a box kept there could refuse it. Being
  // placed, it then refuses the one at 160.
  Haz_Celda(celda, {{kGeomPoint, nullptr, {{260, 100}}, false, "Xxxxxxxx"},
                    {kGeomPoint, nullptr, {{150, 100}}, false, "Xxxxxxxxxxxxxxxxxxxxxxxx"},
                    {kGeomPoint, nullptr, {{100, 500}}, false, "Xxxxxxxx"},
                    {kGeomPoint, nullptr, {{160, 100}}, false, "Yyyyyyyy"}});
  Draw_Vector_Cell(celda, dc, p);
  EXPECT_GT(Tinta(150, 200), 10);
  ASSERT_EQ(dc.labels.Count(), 1);
  EXPECT_EQ(dc.labels[0].left, 150);
}

TEST_F(SimbolosPunto, NightVisionWritesNamesInWhite) {
  TConfig::Global().Vision_Nocturna = 1;
  // The layers take up the new setting only through this call, so it follows the change and comes
  // before the drawing.
  TCapaPolilineas::Reset_Vision_Nocturna();
  // A black ground, since white letters could not be told from a white one.
  dc.lienzo.Fill(0);
  Pinta(nullptr, "Casino");
  EXPECT_GT(Tinta(100, 200, true), 10);
}

// ---- Tunnel mouths ----

TEST(BocasTunel, RecordingFollowsTheRules) {
  VistaMapa dc(200, 200);
  TDibIGyMask simbolo;
  simbolo.Dib.Crea(9, -3, 16);
  simbolo.Dib.SetAllPixels(TColoresIG::F_LtGreen());
  simbolo.Dib.CreaAlphaBuffer();
  TStackBocaTunel pila;
  // Setting the symbol and state 1 by hand marks it as loaded, so recording does not go looking
  // for the file.
  pila.bitmap = &simbolo;
  pila.estado_bitmap = 1;
  // Both ends lie outside the view. The middle point lies inside, but only ends can be mouths.
  TPointIG const fuera[] = {{-50, 10}, {100, 100}, {250, 10}};
  Record_Tunnel_Mouths(pila, dc, fuera, 3);
  EXPECT_EQ(pila.num_bocas, 0);
  TPointIG const t[] = {{50, 50}, {60, 40}, {90, 80}};
  Record_Tunnel_Mouths(pila, dc, t, 3);
  ASSERT_EQ(pila.num_bocas, 2);
  EXPECT_EQ(pila.bocas[0].x, 50);
  EXPECT_EQ(pila.bocas[1].x, 90);
  // The angle points from the mouth towards its neighbour, with y negated because screen rows grow
  // downwards. Here atan2(-10, -10) + pi is 45 degrees, up and to the right; the other end gives
  // atan2(-40, 30) + pi, about 127 degrees.
  EXPECT_FLOAT_EQ(pila.bocas[0].angulo, static_cast<float>(std::atan2(-(50 - 40), 50 - 60) + M_PI));
  EXPECT_FLOAT_EQ(pila.bocas[1].angulo, static_cast<float>(std::atan2(-(80 - 40), 90 - 60) + M_PI));
  // One end in the view: one mouth.
  TPointIG const medio[] = {{100, 100}, {300, 100}};
  Record_Tunnel_Mouths(pila, dc, medio, 2);
  ASSERT_EQ(pila.num_bocas, 3);
  // A neighbour straight to the right gives atan2(0, -200) + pi, a full turn that is not reduced
  // to 0.
  EXPECT_FLOAT_EQ(pila.bocas[2].angulo, static_cast<float>(2 * M_PI));
  // An end that coincides with its neighbour has no direction and gets angle 0, yet both mouths
  // are recorded.
  TPointIG const mismo[] = {{100, 100}, {100, 100}};
  Record_Tunnel_Mouths(pila, dc, mismo, 2);
  EXPECT_FLOAT_EQ(pila.bocas[3].angulo, 0.0f);
  EXPECT_FLOAT_EQ(pila.bocas[4].angulo, 0.0f);
  Record_Tunnel_Mouths(pila, dc, t, 1);
  EXPECT_EQ(pila.num_bocas, 5);
  // Sixty more mouths are offered than fit; the surplus is dropped, and the counter and the array
  // stop together at the limit.
  for (int i = 0; i < 30; ++i) Record_Tunnel_Mouths(pila, dc, t, 3);
  EXPECT_EQ(pila.num_bocas, TStackBocaTunel::kMaxBocas);
  EXPECT_EQ(pila.bocas.Count(), TStackBocaTunel::kMaxBocas);
  pila.Vacia();
  EXPECT_EQ(pila.bocas.Count(), 0);

  // A vertical tunnel end: the 9 x 3 bar is turned upright around its point.
  dc.lienzo.Fill(kBlanco);
  TPointIG const v[] = {{100, 100}, {100, 10}};
  Record_Tunnel_Mouths(pila, dc, v, 2);
  Record_Tunnel_Mouths(pila, dc, v, 2);
  EXPECT_EQ(pila.num_bocas, 4);
  Draw_Tunnel_Mouths(pila, dc);
  EXPECT_EQ(pila.num_bocas, 0);
  uint16_t const verde = TColoresIG::F_LtGreen().Col16bits_565();
  // Upright, the bar covers about four rows above and below its point but only one column to each
  // side, so three pixels away is green vertically and not horizontally.
  EXPECT_EQ(dc.lienzo.At(100, 97), verde);
  EXPECT_EQ(dc.lienzo.At(100, 103), verde);
  EXPECT_NE(dc.lienzo.At(97, 100), verde);
  EXPECT_NE(dc.lienzo.At(103, 100), verde);
}

TEST(BocasTunel, DrawnSortedOnceForEachPosition) {
  VistaGrabadora dc(200, 200);
  TDibIGyMask simbolo;
  simbolo.Dib.Crea(9, -3, 16);
  simbolo.Dib.SetAllPixels(TColoresIG::F_LtGreen());
  simbolo.Dib.CreaAlphaBuffer();
  TStackBocaTunel pila;
  pila.bitmap = &simbolo;
  pila.estado_bitmap = 1;
  TPointIG const a[] = {{120, 80}, {150, 80}};
  TPointIG const b[] = {{40, 80}, {20, 150}};
  // The first tunnel is recorded before and after the second, so its repeats are not adjacent
  // until the mouths are sorted.
  Record_Tunnel_Mouths(pila, dc, a, 2);
  Record_Tunnel_Mouths(pila, dc, b, 2);
  Record_Tunnel_Mouths(pila, dc, a, 2);
  ASSERT_EQ(pila.num_bocas, 6);
  Draw_Tunnel_Mouths(pila, dc);
  // By y, then x; the repeated mouths once.
  std::vector<std::pair<int, int>> centros;
  for (auto const& d : dc.dibujos) {
    EXPECT_EQ(d.dib, &simbolo.Dib);
    EXPECT_TRUE(d.con_fija);
    EXPECT_EQ(d.alpha, 255);
    // The right and bottom edges are exclusive: a box from 36 to 45 is centred on (36 + 45 - 1) /
    // 2 = 40.
    centros.emplace_back((d.destino.left + d.destino.right - 1) / 2, (d.destino.top + d.destino.bottom - 1) / 2);
  }
  EXPECT_EQ(centros, (std::vector<std::pair<int, int>>{{40, 80}, {120, 80}, {150, 80}, {20, 150}}));
  EXPECT_EQ(pila.num_bocas, 0);
  EXPECT_EQ(pila.bocas.Count(), 0);
}

TEST(BocasTunel, WithoutTheSymbolNothingIsRecordedAndOneLineSaysSo) {
  std::string const ruta = quorv_test::TempDir() + "/comun.log";
  TRegistra registro(ruta.c_str(), true, true, true, true);
  TRegistra::Set_Comun(&registro);
  VistaMapa dc(200, 200);
  TPointIG const t[] = {{50, 50}, {60, 40}};
  // Each stack starts afresh and looks for the symbol itself, reaching state 2, yet the log must
  // hold one line for both together.
  for (int i = 0; i < 2; ++i) {
    TStackBocaTunel pila;
    Record_Tunnel_Mouths(pila, dc, t, 2);
    Record_Tunnel_Mouths(pila, dc, t, 2);
    EXPECT_EQ(pila.estado_bitmap, 2);
    EXPECT_EQ(pila.num_bocas, 0);
    EXPECT_EQ(pila.bitmap, nullptr);
    Draw_Tunnel_Mouths(pila, dc);
  }
  // The log object is local to this test, so the shared pointer has to be cleared before it goes
  // away.
  TRegistra::Set_Comun(nullptr);
  std::ifstream f(ruta);
  std::stringstream s;
  s << f.rdbuf();
  std::string const texto = s.str();
  size_t const primera = texto.find("tunnel.png");
  ASSERT_NE(primera, std::string::npos) << texto;
  EXPECT_EQ(texto.find("tunnel.png", primera + 1), std::string::npos) << texto;
}

// The symbol cache loads the symbol once per process: this test runs in a process of its own, as CTest
// runs every test.
TEST(BocasTunel, TheProgramsTunnelSymbolIsFound) {
  std::string const carpeta = quorv_test::TempDir() + "/symbols/internal";
  std::filesystem::create_directories(carpeta);
  std::filesystem::copy_file(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/internal/tunnel.png", carpeta + "/tunnel.png");
  // The symbol is a PNG, so the image plug-ins and the global list have to be in place before the
  // first recording, which is when the symbol is loaded.
  quorv_test::Copia_PlugIns_Imagen();
  ASSERT_TRUE(quorv_test::Carga_Lista_Global());
  VistaMapa dc(200, 200);
  TStackBocaTunel pila;
  TPointIG const t[] = {{50, 50}, {60, 40}};
  Record_Tunnel_Mouths(pila, dc, t, 2);
  EXPECT_EQ(pila.estado_bitmap, 1);
  ASSERT_NE(pila.bitmap, nullptr);
  EXPECT_EQ(pila.num_bocas, 2);
  dc.lienzo.Fill(kBlanco);
  Draw_Tunnel_Mouths(pila, dc);
  int pintados = 0;
  // The window covers the surroundings of both mouths, at (50, 50) and (60, 40). Any changed pixel
  // counts, as nothing is assumed about the symbol's colours.
  for (int y = 30; y < 70; ++y)
    for (int x = 30; x < 70; ++x) pintados += dc.lienzo.At(x, y) != kBlanco;
  EXPECT_GT(pintados, 10);
}

}  // namespace
