/*
 * Feeds cells to the decoder and checks the resulting TDibVect: features, points, names, shading,
 * memory and error texts. Most cells come from a description passed through Encode_Cell and read
 * back by Lee; where the encoder would not write the wanted bytes, a test packs the bits by hand
 * or damages an encoded cell. One TDibVect is often read into several times, so these tests also
 * rely on each read replacing what the last one left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/gl3d/light3d.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/vectormaps/dib_vect.h"
#include "tests/support/cell_dump.h"
#include "tools/writer/bit_writer.h"
#include "tools/writer/cell_writer.h"

namespace {

// Level and coding are not taken from the bytes: the caller has to pass the ones the cell was
// written with. The error text is copied out on success as well as on failure.
bool Lee(std::vector<uint8_t> const& b, int cod, int nivel, TDibVect& d, int ancho = 12,
         TCapasPolilineas* capas = nullptr, std::string* error = nullptr) {
  TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, b.data(), static_cast<int>(b.size()));
  DString e;
  bool const ok = Read_Cell_Data(d, f, cod, capas, nivel, ancho, &e);
  if (error != nullptr) *error = e.c_str();
  return ok;
}

std::vector<uint8_t> Codifica(TCeldaDescripcion const& des, TCeldaOpciones const& o) {
  std::vector<uint8_t> b;
  std::string error;
  // A refusal is reported here but does not stop the test, which goes on with whatever bytes were
  // written.
  EXPECT_TRUE(Encode_Cell(des, o, b, error)) << error;
  return b;
}

TCeldaFeature Linea(int capa, std::vector<std::pair<int, int>> p) {
  TCeldaFeature f;
  f.capa = capa;
  f.puntos = std::move(p);
  return f;
}

// Content of a level-14 cell in coding 0 with header bits given, for hand-made cases.
std::vector<uint8_t> Contenido_14(TBitWriter const& r, std::vector<uint8_t> const& resto) {
  // Layout: a byte 1 for a cell with content, the header's length in one byte, the header, four
  // frame floats, then the caller's part. The header must therefore stay below 256 bytes.
  std::vector<uint8_t> b = {1};
  std::vector<uint8_t> rb = r.Bytes();
  b.push_back(static_cast<uint8_t>(rb.size()));
  b.insert(b.end(), rb.begin(), rb.end());
  float const marco[4] = {0, 10, 10, 0};
  uint8_t const* m = reinterpret_cast<uint8_t const*>(marco);
  b.insert(b.end(), m, m + 16);
  b.insert(b.end(), resto.begin(), resto.end());
  return b;
}

TEST(CellDecoderTest, EmptyCellsAndTheWholeCellFill) {
  TDibVect d;
  EXPECT_TRUE(Lee({0}, 1, 15, d));
  EXPECT_EQ(d.num_features, 0);
  TCeldaDescripcion des;
  des.relleno = 0;
  des.capa_relleno = 300;
  TCeldaOpciones o;
  o.nivel = 14;
  o.codificacion = 1;
  ASSERT_TRUE(Lee(Codifica(des, o), 1, 14, d));
  ASSERT_EQ(d.num_features, 1);
  EXPECT_EQ(d.features[0].Layer_Id(), 300);
  EXPECT_EQ(d.features[0].Kind(), kGeomArea);
  ASSERT_EQ(d.features[0].Point_Count(), 4);
  // The fill becomes an area over the frame's corners. The frame runs from 2 to 4093 on the packed
  // grid, which leaves a margin of two steps on each side.
  int const esperado[4][2] = {{4093, 2}, {2, 2}, {2, 4093}, {4093, 4093}};
  for (int k = 0; k < 4; ++k) {
    int32_t x = 0, y = 0;
    d.Packed_Point(k, x, y);
    EXPECT_EQ(x, esperado[k][0]);
    EXPECT_EQ(y, esperado[k][1]);
  }
  EXPECT_EQ(d.Name(0), nullptr);
}

TEST(CellDecoderTest, StepWidthOfOneFailsAndTheStreamMustUseItsSize) {
  // One feature of two points at level 11: the stream gives an absolute start and then widths.
  auto celda = [](int wx, int palabras_extra) {
    // Start (5, 7) in 12 bits each, then the two step widths, then a step of 1 in x and in y,
    // which leads to (6, 8). With wx = 3 that is 12 + 12 + 4 + 4 + 3 + 2 = 37 bits, so two 32-bit
    // words.
    TBitWriter p;
    p.Write(5, 12);
    p.Write(7, 12);
    p.Write(static_cast<uint32_t>(wx), 4);
    p.Write(2, 4);
    p.Write(1, static_cast<uint32_t>(wx));
    p.Write(1, 2);
    std::vector<uint8_t> s = p.Words();
    s.resize(s.size() + 4 * static_cast<size_t>(palabras_extra < 0 ? 0 : palabras_extra));
    if (palabras_extra < 0) s.resize(s.size() - 4);
    std::vector<uint8_t> b = {1};
    float const marco[4] = {0, 10, 10, 0};
    uint8_t const* m = reinterpret_cast<uint8_t const*>(marco);
    b.insert(b.end(), m, m + 16);
    b.push_back(1);                     // Z
    int32_t const n = 2;                // N
    b.insert(b.end(), reinterpret_cast<uint8_t const*>(&n), reinterpret_cast<uint8_t const*>(&n) + 4);
    int32_t const sz = static_cast<int32_t>(s.size());
    b.insert(b.end(), reinterpret_cast<uint8_t const*>(&sz), reinterpret_cast<uint8_t const*>(&sz) + 4);
    b.insert(b.end(), s.begin(), s.end());
    int32_t const f = 1;
    b.insert(b.end(), reinterpret_cast<uint8_t const*>(&f), reinterpret_cast<uint8_t const*>(&f) + 4);
    // One 8-byte raw record: layer 7, 2 points.
    uint32_t const w0 = 7 | 2u << 14;
    b.insert(b.end(), reinterpret_cast<uint8_t const*>(&w0), reinterpret_cast<uint8_t const*>(&w0) + 4);
    uint32_t const w1 = 0xFFFFFF;
    b.insert(b.end(), reinterpret_cast<uint8_t const*>(&w1), reinterpret_cast<uint8_t const*>(&w1) + 4);
    b.insert(b.end(), 8, 0);  // names size, labels count
    return b;
  };
  TDibVect d;
  std::string error;
  ASSERT_TRUE(Lee(celda(3, 0), 0, 11, d, 12, nullptr, &error)) << error;
  int32_t x = 0, y = 0;
  d.Packed_Point(1, x, y);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 8);
  EXPECT_FALSE(Lee(celda(1, 0), 0, 11, d, 12, nullptr, &error));
  EXPECT_EQ(error, "bad step widths");
  // The cell read before this one had two points; a failed read must not leave them behind.
  EXPECT_EQ(d.num_puntos, 0);
  // The extra word is included in the stream's stated size, so the failure is about unread data,
  // not about a wrong length.
  EXPECT_FALSE(Lee(celda(3, 1), 0, 11, d, 12, nullptr, &error));
  EXPECT_EQ(error, "point stream does not use its size");
}

TEST(CellDecoderTest, PerFeatureCodeTwoReadsNoCountAndColumnCodeZeroStaysAPoint) {
  // Level 14, per-feature: new layer 9 (no road), code 2, name mode 0.
  TBitWriter t;
  t.Write(1, 1);
  t.Write(9, 14);
  t.Write(0, 1);
  t.Write(2, 2);
  t.Write(0, 2);
  std::vector<uint8_t> tb = t.Words();
  // The fields add up to 1 + 1 + 16 + 15 + 15 + 1 + 18 + 5 = 72 bits, a header of 9 bytes. The
  // feature stream's size goes in as bytes, so that stream has to be built first.
  TBitWriter r;
  r.Write(0, 1);       // no fill
  r.Write(0, 1);       // packed points
  r.Write(1, 16);      // N
  r.Write(1, 15);      // F
  r.Write(static_cast<uint32_t>(tb.size()), 15);
  r.Write(0, 1);       // per-feature
  r.Write(0, 18);      // names
  r.Write(0, 5);       // options
  // The single packed point: two 12-bit coordinates in three bytes, placed ahead of the feature
  // stream.
  std::vector<uint8_t> resto = {5, 0x70, 0};
  resto.insert(resto.end(), tb.begin(), tb.end());
  TDibVect d;
  std::string error;
  ASSERT_TRUE(Lee(Contenido_14(r, resto), 0, 14, d, 12, nullptr, &error)) << error;
  ASSERT_EQ(d.num_features, 1);
  EXPECT_EQ(d.features[0].Kind(), kGeomPoint);
  EXPECT_EQ(d.features[0].Point_Count(), 1);
  EXPECT_EQ(d.features[0].Layer_Id(), 9);
}

TEST(CellDecoderTest, NameModeTwoAndHandMadeNameTexts) {
  TDibVect d;
  d.num_features = 4;
  d.features = new TFeatureVect[4];
  // "Alpha" takes bytes 0 to 4 and two zeros follow, so "Beta" starts at 7, the offset used below.
  // After it come "Sub" at 12 and "Third" at 16. The length leaves out the zero that the compiler
  // adds to the literal.
  char const texto[] = "Alpha\0\0Beta\0Sub\0Third\0";
  d.longitud_nombres = sizeof texto - 1;
  d.nombres = new char[sizeof texto];
  std::memcpy(d.nombres, texto, sizeof texto);
  d.features[0].offset_nombre = 0;
  d.features[1].offset_nombre = 7;
  d.features[1].Set_Kind(kGeomPoint);
  d.features[2].offset_nombre = 7;
  d.features[2].Set_Kind(kGeomPolyline);
  d.features[3].offset_nombre = -1;
  EXPECT_STREQ(d.Name(0), "Alpha");
  EXPECT_EQ(d.Second_Text(0), nullptr);
  EXPECT_EQ(d.Third_Text(0), nullptr);
  EXPECT_STREQ(d.Second_Text(1), "Sub");
  EXPECT_STREQ(d.Third_Text(1), "Third");
  // Features 1 and 2 share the same name bytes, yet only the point has a second text; the polyline
  // still finds the third one.
  EXPECT_EQ(d.Second_Text(2), nullptr);
  EXPECT_STREQ(d.Third_Text(2), "Third");
  EXPECT_EQ(d.Name(3), nullptr);
  int32_t a = 0, b = 0;
  // The run is made of features 1 and 2, which share offset 7. Feature 3 has offset -1, so it has
  // neither a name nor a run.
  EXPECT_TRUE(d.Name_Run(1, a, b));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(d.Name_Run(3, a, b));

  // Name mode 2 on the first named feature keeps offset 0; later ones step by length + 2.
  TCeldaDescripcion des;
  for (auto n : {"", "Ab", "Ab", "Cde", "F"}) {
    TCeldaFeature f = Linea(5, {{10, 10}, {20, 20}});
    f.nombre = n;
    des.features.push_back(f);
  }
  TCeldaOpciones o;
  o.nivel = 15;
  ASSERT_TRUE(Lee(Codifica(des, o), 1, 15, d));
  EXPECT_EQ(d.features[0].offset_nombre, -1);
  EXPECT_EQ(d.features[1].offset_nombre, 0);
  EXPECT_EQ(d.features[1].Name_Mode(), 1);
  EXPECT_EQ(d.features[2].offset_nombre, 0);
  // "Ab" at 0 moves the next offset to 0 + 2 + 2 = 4, and "Cde" moves it to 4 + 3 + 2 = 9. The
  // repeated "Ab" adds nothing, and the empty name gets -1.
  EXPECT_EQ(d.features[3].offset_nombre, 4);
  EXPECT_EQ(d.features[4].offset_nombre, 9);
  EXPECT_STREQ(d.Name(4), "F");
}

TEST(CellDecoderTest, BadInputFailsWithAnEmptyCell) {
  TCeldaDescripcion des;
  des.features.push_back(Linea(5, {{10, 10}, {20, 20}}));
  TCeldaOpciones o;
  o.nivel = 13;
  o.codificacion = 2;
  std::vector<uint8_t> b = Codifica(des, o);
  TDibVect d;
  ASSERT_TRUE(Lee(b, 2, 13, d));
  std::string error;
  // Coding 2 at level 13: int32 content size, then the content; G is its last byte before nothing.
  for (int bit : {6, 7}) {
    std::vector<uint8_t> m = b;
    // The last byte holds the option bits, and 6 and 7 are ones the decoder does not accept. The
    // earlier good read left a feature in d, so the count of 0 shows that it was cleared.
    m.back() |= static_cast<uint8_t>(1 << bit);
    EXPECT_FALSE(Lee(m, 2, 13, d, 12, nullptr, &error));
    EXPECT_EQ(error, "unsupported option bits");
    EXPECT_EQ(d.num_features, 0);
  }
  EXPECT_FALSE(Lee(b, 3, 13, d, 12, nullptr, &error));
  EXPECT_EQ(error, "unknown cell coding");
  EXPECT_FALSE(Lee(b, 2, 8, d, 12, nullptr, &error));
  EXPECT_FALSE(Lee(b, 2, 16, d, 12, nullptr, &error));
  EXPECT_FALSE(Lee(b, 2, 13, d, 17, nullptr, &error));
  // A content size above 16 MiB, and a negative one.
  for (int64_t n : {int64_t{0x1000001}, int64_t{-1}}) {
    std::vector<uint8_t> m = b;
    // The size is the first int32 of the cell, so overwriting four bytes is enough. 0x1000001 is
    // 16 MiB plus one, the first value over the limit.
    int32_t const v = Cell_Size_Code(n);
    std::memcpy(m.data(), &v, 4);
    EXPECT_FALSE(Lee(m, 2, 13, d, 12, nullptr, &error));
    EXPECT_EQ(error, "cell byte count out of range");
  }
  // A damaged zlib stream.
  o.codificacion = 1;
  std::vector<uint8_t> z = Codifica(des, o);
  z[z.size() - 3] ^= 0x55;
  EXPECT_FALSE(Lee(z, 1, 13, d, 12, nullptr, &error));
  // A 3D block version above 5.
  TBitWriter q;
  q.Write(6, 3);
  std::vector<uint8_t> qb = q.Words();
  std::vector<uint8_t> c = Codifica(des, TCeldaOpciones{13, 0, 12});
  // Bit 1 of the option byte announces a 3D block, which then follows as a size and its data.
  // Version 6 still fits the three version bits, so the decoder has to refuse it by value.
  c.back() |= 2;
  int32_t const tam = static_cast<int32_t>(qb.size());
  c.insert(c.end(), reinterpret_cast<uint8_t const*>(&tam), reinterpret_cast<uint8_t const*>(&tam) + 4);
  c.insert(c.end(), qb.begin(), qb.end());
  EXPECT_FALSE(Lee(c, 0, 13, d, 12, nullptr, &error));
  EXPECT_EQ(error, "3D block version above 5");
  // The encoder refuses what the format cannot hold.
  std::string e;
  std::vector<uint8_t> out;
  TCeldaDescripcion grande;
  grande.features.push_back(Linea(5, std::vector<std::pair<int, int>>(2048, {1, 1})));
  EXPECT_FALSE(Encode_Cell(grande, TCeldaOpciones{}, out, e));
  TCeldaDescripcion fuera;
  // Ten bits reach 1023, so x = 1024 is the first coordinate that does not fit.
  fuera.features.push_back(Linea(5, {{1024, 3}}));
  TCeldaOpciones diez;
  diez.ancho = 10;
  EXPECT_FALSE(Encode_Cell(fuera, diez, out, e));
}

TEST(CellDecoderTest, ShadingFollowsTheDefaultLight) {
  // A clockwise square wall whose edges face west, north, east and south.
  TCeldaDescripcion des;
  // The first edge runs from (10, 10) up to (10, 20) on the square's left side and so faces west.
  // The last one goes from (20, 10) back to the first point, which is why four points give four
  // shades.
  TCeldaFeature f = Linea(5, {{10, 10}, {10, 20}, {20, 20}, {20, 10}});
  f.con_3d = true;
  f.top = 30;
  f.base = 0;
  f.color = 0xFC1F;  // 31, 32, 31
  des.features.push_back(f);
  TCeldaOpciones o;
  o.nivel = 15;
  TDibVect d;
  ASSERT_TRUE(Lee(Codifica(des, o), 1, 15, d));
  ASSERT_EQ(d.num_sombreado, 4);
  // The start index counts from 1: this wall's first shade is sombreado[0].
  EXPECT_EQ(d.features[0].registro3d->inicio_sombreado, 1);
  vector3D const normales[4] = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}};
  for (int k = 0; k < 4; ++k) {
    TColorIG c = Color_565_A_888(0xFC1F);
    Default_Light3D().Shade(c, normales[k], false);
    EXPECT_EQ(d.sombreado[k], c.color) << k;
  }
  struct Caso {
    uint16_t c;
    int r, g, b;
  };
  // Each channel is shifted up with zeros below, not stretched to 255: 31 becomes 31 * 8 = 248 and
  // a green of 63 becomes 63 * 4 = 252. In 0x0821 each channel is 1, which gives 8, 4, 8.
  for (Caso const& k : {Caso{0xFFFF, 248, 252, 248}, Caso{0xF800, 248, 0, 0}, Caso{0x07E0, 0, 252, 0},
                        Caso{0x001F, 0, 0, 248}, Caso{0x0821, 8, 4, 8}, Caso{0, 0, 0, 0}}) {
    EXPECT_EQ(Color_565_A_888(k.c).color, TColorIG(k.r, k.g, k.b).color) << k.c;
  }

  // Shading by style: the pen colour of layers with an extrusion height.
  TCapasPolilineas capas(nullptr, 0);
  auto* capa = new TCapaPolilineas(&capas, 0);
  capa->id = 5;
  capa->segundo_valor_float = 12.0f;
  // Day and night get the same pen colour, so the expected shade does not depend on which style is
  // in use.
  capa->estilo_dia.color_pluma = TColorIG(200, 100, 50).color;
  capa->estilo_noche.color_pluma = TColorIG(200, 100, 50).color;
  capas.capas.Insert(capa);
  TCeldaDescripcion sin3d;
  sin3d.features.push_back(Linea(5, {{10, 10}, {10, 20}}));
  sin3d.features.push_back(Linea(6, {{10, 10}, {10, 20}}));
  ASSERT_TRUE(Lee(Codifica(sin3d, o), 1, 15, d, 12, &capas));
  EXPECT_EQ(d.features[0].capa, capa);
  EXPECT_EQ(d.features[1].capa, nullptr);
  ASSERT_TRUE(d.Shade_By_Style());
  EXPECT_EQ(d.sombreado_por_estilo, 1);
  ASSERT_EQ(d.num_sombreado, 2);
  // Layer 6 is not in the list, so feature 1 has no style to take a height or colour from, and
  // both shades belong to feature 0.
  EXPECT_EQ(d.features[1].registro3d, nullptr);
  TColorIG c(200, 100, 50);
  Default_Light3D().Shade(c, vector3D(-1, 0, 0), false);
  EXPECT_EQ(d.sombreado[0], c.color);
  // The shades are already there, so a second call has nothing to do and says so.
  EXPECT_FALSE(d.Shade_By_Style());
}

TEST(CellDecoderTest, CellMemoryFollowsItsFormula) {
  TCeldaDescripcion des;
  TCeldaFeature f = Linea(5, {{10, 10}, {10, 20}, {20, 20}});
  f.nombre = "Road";
  f.con_3d = true;
  f.top = 5;
  f.pares = {{1, 2}, {3, 4}, {5, 6}};
  des.features.push_back(f);
  TCeldaFeature g = Linea(6, {{1, 1}, {2, 2}});
  g.carretera = 44;
  g.num_subentradas = 2;
  g.subentradas = {1, 2};
  des.features.push_back(g);
  TCeldaOpciones o;
  o.nivel = 15;
  TDibVect d;
  ASSERT_TRUE(Lee(Codifica(des, o), 1, 15, d));
  int64_t const nombres = d.longitud_nombres;
  EXPECT_EQ(nombres, 6);
  // The features have 3 + 2 = 5 points at three bytes each, and the names take 6 bytes, "Road"
  // plus two. The whole sum is 480 + 15 + 6 + 96 + 38 + 12 + 8 = 655.
  EXPECT_EQ(d.Cell_Memory(), 480 + 3 * 5 + nombres + 48 * 2 + 19 * 2 + 4 * 3 + 4 * 2);
  d.puntos_alternativos = new float[10]();
  // Ten floats are two for each of the five points, 40 bytes more: 8 * (5 + 60) = 520 takes the
  // place of 480, and the total rises from 655 to 695.
  EXPECT_EQ(d.Cell_Memory(), 8 * (5 + 60) + 3 * 5 + nombres + 48 * 2 + 19 * 2 + 4 * 3 + 4 * 2);
  TCeldaDescripcion plano;
  plano.features.push_back(Linea(5, {{10, 10}}));
  plano.features[0].tipo = kGeomPoint;
  ASSERT_TRUE(Lee(Codifica(plano, o), 1, 15, d));
  EXPECT_EQ(d.Cell_Memory(), 480 + 3 + 48);
}

}  // namespace

namespace {

TEST(CellDecoderTest, PointsOutcodesAndAlternativePoints) {
  TCeldaDescripcion des;
  des.oeste = 100;
  des.este = 100 + 4091;
  des.sur = 0;
  des.norte = 4091;
  // The frame covers 2..4093 on both axes, and these points lie past its west, east, north and
  // south sides in turn, giving codes 8, 4, 2 and 1. The second argument of Outcode widens the
  // frame: with 2, x = 0 is no longer outside; with 1, y = 4095 still lies beyond 4094.
  des.features.push_back(Linea(5, {{0, 2}, {4095, 4093}, {2, 4095}, {2000, 0}}));
  TCeldaOpciones o;
  o.nivel = 15;
  TDibVect d;
  ASSERT_TRUE(Lee(Codifica(des, o), 1, 15, d));
  EXPECT_FLOAT_EQ(d.unidad, 1.0f);
  EXPECT_EQ(d.Outcode(0, 0), 8);
  EXPECT_EQ(d.Outcode(0, 2), 0);
  EXPECT_EQ(d.Outcode(1, 0), 4);
  EXPECT_EQ(d.Outcode(1, 2), 0);
  EXPECT_EQ(d.Outcode(2, 1), 2);
  EXPECT_EQ(d.Outcode(3, 1), 1);
  EXPECT_EQ(d.features[0].min_x, 0);
  EXPECT_EQ(d.features[0].max_y, 4095);
  double x = 0, y = 0;
  d.Point(1, x, y);
  EXPECT_EQ(x, 4095.0);
  double fx = 0, fy = 0;
  d.Grid_To_Frame(2, 2, fx, fy);
  EXPECT_DOUBLE_EQ(fx, 100.0);
  EXPECT_DOUBLE_EQ(fy, 0.0);
  // Alternative points are frame coordinates, read back through the inverse transform.
  d.puntos_alternativos = new float[8]{110.0f, 20.0f, 0, 0, 0, 0, 0, 0};
  // One step is one unit and the frame starts at (100, 0) on grid point (2, 2), so (110, 20) reads
  // back as 110 - 100 + 2 = 12 and 20 - 0 + 2 = 22.
  d.Point(0, x, y);
  EXPECT_DOUBLE_EQ(x, 12.0);
  EXPECT_DOUBLE_EQ(y, 22.0);
}

}  // namespace
