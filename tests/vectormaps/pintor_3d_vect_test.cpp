/*
 * Paints hand-built vector cells through Draw_Vector_Cell, and in one case Paint_Block_3D, onto a
 * recording view, then checks the logged driver calls and vertex heights. Each test fills `celda`
 * with features, attaches records, height lists or shading to it, and paints one or both passes.
 * The resulting text log shows call order, colours and x,y positions, while Driver().vertices
 * holds the flat coordinates from which heights are read. Ground comes from a fake terrain and
 * time from a fake tick, so retries can be stepped exactly. The log and the vertex list grow with
 * each paint, so a test that counts calls over several paints must clear them between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/vectormaps/pintor_3d_vect.h"
#include "engine/vectormaps/pintor_vect.h"
#include "tests/support/suelo_prueba.h"
#include "tests/vectormaps/pintor_vect_test.h"

using namespace vect_test;

namespace {

constexpr uint32_t kRojo = 0x0000C0;
constexpr uint32_t kVerde = 0x00A000;

uint32_t g_tick = 1000;
// Stands in for the painter's clock. A plain function can't capture the fixture, so the value it
// returns is the global that the tests move by hand.
uint32_t Tick_Prueba() { return g_tick; }

// Ground of 100 at every third point from the second, 10 elsewhere, put only where a height is still
// 0; answers the retry tick the test sets.
class Terreno : public quorv_test::SueloPrueba {
 public:
  // Copies the heights as they arrive before changing any, so a test can see what the painter had
  // already filled in. The index runs over the whole block passed in: for five zero points the
  // result is 10, 100, 10, 10, 100. A `respuesta` of 0 tells the painter that the fill is
  // complete; another value is the tick from which it may ask again.
  bool Fill_Terrain_Block(int32_t n, uint8_t const*, int16_t* alturas, TMatriz4 const&, uint32_t& reintento) override {
    ++llamadas;
    pasos_durante = presupuesto.pasos;
    antes.assign(alturas, alturas + n);
    for (int32_t i = 0; i < n; ++i)
      if (alturas[i] == 0) alturas[i] = static_cast<int16_t>(i % 3 == 1 ? 100 : 10);
    reintento = respuesta;
    return true;
  }
  int llamadas = 0;
  int pasos_durante = -1;
  uint32_t respuesta = 0;
  std::vector<int16_t> antes;
};

// Holds one cell, one layer and a 200 x 200 view for each test. The tick source and the bound
// paint settings live outside the fixture, so the destructor puts both back; otherwise the next
// test would inherit a frozen clock or a setting that no longer exists.
class Pintor3DTest : public ::testing::Test {
 protected:
  Pintor3DTest() : dc(200, 200) {
    dc.Metros_UTM31(p);
    dc.Con_Driver();
    g_tick = 1000;
    Set_3D_Tick_Source(&Tick_Prueba);
    capa = Capa(set, 1, kRojo, kVerde, 0, 0, 1, 1);
  }
  ~Pintor3DTest() override {
    Set_3D_Tick_Source(nullptr);
    Bind_3D_Paint_Settings(nullptr, nullptr, nullptr);
  }
  // Leaves the log and the vertices as they are, so results of successive calls add up unless the
  // test clears them.
  void Pinta(int pasada) {
    p.pasada = pasada;
    Draw_Vector_Cell(celda, dc, p);
  }
  // One 4-point block with the record.
  void Bloque(TRegistro3D const& r) {
    // The cell must be built before its records are attached, because Registros writes into the
    // features that Haz_Celda creates.
    Haz_Celda(celda, {{kGeomArea, capa, {{20, 20}, {60, 20}, {60, 60}, {20, 60}}}});
    Registros({r});
  }
  // Record i goes to feature i, so there may not be more records than features. The features point
  // into the cell's own array, not into the vector passed in, which may be a temporary.
  void Registros(std::vector<TRegistro3D> const& r) {
    celda.registros3d = new TRegistro3D[r.size()];
    for (size_t i = 0; i < r.size(); ++i) {
      celda.registros3d[i] = r[i];
      celda.features[i].registro3d = &celda.registros3d[i];
    }
  }
  // Matches by prefix: "Quad" counts every wall, and a text that ends in the middle of a number
  // also matches longer numbers.
  int Cuenta(std::string const& inicio) const {
    int n = 0;
    for (std::string const& l : dc.log) n += l.rfind(inicio, 0) == 0;
    return n;
  }
  // The colour set before each call that starts with `inicio`.
  std::vector<std::string> Colores_Antes(std::string const& inicio) const {
    // A colour stays current until the next SetColor, so several calls in a row can report the
    // same one. A call made before any SetColor gives an empty string.
    std::vector<std::string> r;
    std::string color;
    for (std::string const& l : dc.log) {
      if (l.rfind("SetColor ", 0) == 0) color = l.substr(9);
      if (l.rfind(inicio, 0) == 0) r.push_back(color);
    }
    return r;
  }
  // Vertices are flat x, y, z triples, so heights sit at 2, 5, 8 and so on: {20,20,30, 60,20,30}
  // gives {30, 30}.
  std::vector<int16_t> Z(std::vector<int16_t> const& v) const {
    std::vector<int16_t> z;
    for (size_t i = 2; i < v.size(); i += 3) z.push_back(v[i]);
    return z;
  }
  // The colour 0xF800 has red 31 and nothing else in 5-6-5; 31 * 8 = 248 in the low byte is the
  // "248" the tests look for.
  static TRegistro3D Registro(uint16_t top, uint16_t base, uint8_t e = 0) {
    TRegistro3D r;
    r.top = top;
    r.base = base;
    r.valor_e = e;
    r.color = 0xF800;
    return r;
  }

  TCapasPolilineas set{nullptr, 0};
  TCapaPolilineas* capa = nullptr;
  VistaMapa dc;
  TDibVect celda;
  TParamsPintadoVect p;
};

TEST_F(Pintor3DTest, WallsNeedMoreThanTenAboveTheBaseAndValueEZeroAndEveryFaceCounts) {
  // The limit is strict: 11 over base 0 gets walls and 10 does not. In the first case the four
  // walls add 8 to the face count and the roof adds 1, which makes 9. The third case is tall
  // enough for walls, but its value e of 2 rules them out.
  struct Caso {
    uint16_t top;
    uint8_t e;
    int paredes;
    int caras;
  } const casos[] = {{11, 0, 4, 9}, {10, 0, 0, 1}, {50, 2, 0, 1}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.top);
    Bloque(Registro(k.top, 0, k.e));
    dc.log.clear();
    dc.building_faces = 0;
    Pinta(1);
    EXPECT_EQ(Cuenta("Quad"), k.paredes);
    EXPECT_EQ(Cuenta("FillPolygonShort"), 1);
    EXPECT_EQ(dc.building_faces, k.caras);
    EXPECT_TRUE(dc.En_Log("SetDepthTest 1"));
    // The record's 5-6-5 red, expanded, on walls and roof.
    for (std::string const& c : Colores_Antes("FillPolygonShort")) EXPECT_EQ(c, "248");
  }
  // A wall runs from point i at the top to point i + 1 and down to the base.
  Bloque(Registro(30, 5));
  // This is wall 2, from (60,60) to (20,60): the two top corners at 30 come first, then the base
  // corners at 5 in the opposite direction, which closes the quad.
  dc.log.clear();
  Pinta(1);
  EXPECT_TRUE(dc.En_Log("Quad 60,60,30 20,60,30 20,60,5 60,60,5"));
  // The roof is drawn with front faces culled and culling off after it.
  std::vector<std::string> const& l = dc.log;
  auto techo = std::find_if(l.begin(), l.end(), [](std::string const& s) { return s.rfind("FillPolygonShort", 0) == 0; });
  ASSERT_NE(techo, l.end());
  EXPECT_EQ(*(techo - 1), "SetColor 248");
  EXPECT_TRUE(std::find(l.begin(), techo, "SetCullFace 1") != techo);
  EXPECT_EQ(*(techo + 1), "SetCullFace 0");
}

TEST_F(Pintor3DTest, AStandingFaceIsOneUprightPolygonFromItsTopPairToItsBasePair) {
  // With value e at 1 the four points are not a footprint. The first two take the top, 30, and the
  // last two the base, 5, so the single polygon stands upright and no walls are added.
  Bloque(Registro(30, 5, 1));
  Pinta(1);
  EXPECT_EQ(Cuenta("Quad"), 0);
  ASSERT_EQ(Cuenta("FillPolygonShort 0 20,20 60,20 60,60 20,60"), 1);
  EXPECT_EQ(Z(dc.Driver().vertices.back()), (std::vector<int16_t>{30, 30, 5, 5}));
}

TEST_F(Pintor3DTest, TheGroundLevelRaisesFileRecordsUnlessTheCellHoldsAbsoluteHeights) {
  Terreno suelo;
  dc.terrain = &suelo;
  for (uint8_t flag : {0, 1}) {
    SCOPED_TRACE(int{flag});
    Bloque(Registro(30, 0));
    celda.flag_3d = flag;
    // Without this, front() would still return the first wall of the previous flag. Walls are
    // drawn before the roof, so front() is a wall with two top and two base heights: 62, 62, 32,
    // 32 on the ground average, 30, 30, 0, 0 with absolute heights.
    dc.Driver().vertices.clear();
    Pinta(1);
    // Ground 10, 100, 10, 10 under the four points: an average of 32.
    int16_t const g = flag == 0 ? 32 : 0;
    ASSERT_FALSE(dc.Driver().vertices.empty());
    EXPECT_EQ(Z(dc.Driver().vertices.front()), (std::vector<int16_t>{int16_t(g + 30), int16_t(g + 30), g, g}));
  }
  dc.terrain = nullptr;
}

TEST_F(Pintor3DTest, PerPointTopsComeFromTheHeightListWhenItCoversThePoints) {
  struct Caso {
    // The list start counts from 1. Start 2 reads entries 2 to 5 (100 to 130), one per point;
    // start 3 leaves only three entries for four points, so the record's top of 40 is used
    // throughout, as it is for 0, which means no list.
    uint16_t lista;
    std::vector<int16_t> tops;
  } const casos[] = {{2, {100, 110, 120, 130}}, {3, {40, 40, 40, 40}}, {0, {40, 40, 40, 40}}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.lista);
    TRegistro3D r = Registro(40, 0, 0);
    r.lista_alturas = k.lista;
    Bloque(r);
    celda.alturas = new uint16_t[5]{1, 100, 110, 120, 130};
    celda.num_alturas = 5;
    dc.Driver().vertices.clear();
    Pinta(1);
    ASSERT_FALSE(dc.Driver().vertices.empty());
    EXPECT_EQ(Z(dc.Driver().vertices.back()), k.tops);
  }
}

TEST_F(Pintor3DTest, WallITakesShadingColourIWhenTheShadingCoversTheWalls) {
  struct Caso {
    // Also counted from 1: start 2 gives the walls 0x222 to 0x555, logged in decimal as 546 to
    // 1365. From 3 only three colours remain for four walls, so no wall takes one and the record's
    // colour is used.
    uint16_t inicio;
    std::vector<std::string> colores;
  } const casos[] = {{2, {"546", "819", "1092", "1365"}}, {3, {"248", "248", "248", "248"}}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.inicio);
    TRegistro3D r = Registro(40, 0, 0);
    r.inicio_sombreado = k.inicio;
    Bloque(r);
    celda.sombreado = new uint32_t[5]{0x111, 0x222, 0x333, 0x444, 0x555};
    celda.num_sombreado = 5;
    dc.log.clear();
    Pinta(1);
    EXPECT_EQ(Colores_Antes("Quad"), k.colores);
  }
}

TEST_F(Pintor3DTest, StyleMadeBlocksRiseByTheExtrusionHeightWithTheFillColourOnTheRoof) {
  // No record is attached here; the painter makes it from the layer. The height 2.5 comes out as
  // 250 in the vertices, a hundred times larger.
  capa->segundo_valor_float = 2.5f;
  Haz_Celda(celda, {{kGeomArea, capa, {{20, 20}, {60, 20}, {60, 60}, {20, 60}}}});
  Pinta(1);
  ASSERT_EQ(celda.sombreado_por_estilo, 1);
  EXPECT_EQ(Cuenta("Quad"), 4);
  EXPECT_EQ(Colores_Antes("FillPolygonShort"), (std::vector<std::string>{std::to_string(kVerde)}));
  EXPECT_EQ(Z(dc.Driver().vertices.front()), (std::vector<int16_t>{250, 250, 0, 0}));
  // The walls take the shading made from the line colour, red only, one colour per wall.
  TRegistro3D const* r = celda.features[0].registro3d;
  ASSERT_NE(r, nullptr);
  ASSERT_GE(r->inicio_sombreado, 1);
  // The last wall reads index inicio_sombreado - 1 + 3, so the start plus 3 may equal the table's
  // size but not pass it.
  ASSERT_LE(r->inicio_sombreado + 3, celda.num_sombreado);
  std::vector<std::string> paredes;
  for (int i = 0; i < 4; ++i) {
    uint32_t const c = celda.sombreado[r->inicio_sombreado - 1 + i] & 0xFFFFFFu;
    EXPECT_EQ(c & 0xFFFF00u, 0u);
    EXPECT_NE(c, 0u);
    paredes.push_back(std::to_string(c));
  }
  EXPECT_EQ(Colores_Antes("Quad"), paredes);
}

TEST_F(Pintor3DTest, ATwoPointFaceWithoutItsTileIsOnePlainCulledQuad) {
  // Start 1 has its four pairs but no texture source is set; start 2 has only three pairs left.
  // Both must end in the same plain quad, which runs along the top at 30 and returns along the
  // base at 5, so the x,y positions repeat in reverse.
  for (uint16_t lista : {1, 2}) {
    SCOPED_TRACE(lista);
    TRegistro3D r = Registro(30, 5, 0);
    r.lista_pares = lista;
    Haz_Celda(celda, {{kGeomArea, capa, {{20, 20}, {60, 20}}}});
    Registros({r});
    // Four pairs from the first; from the second they run past the table.
    celda.pares = new uint16_t[8]{0, 0, 8, 0, 8, 8, 0, 8};
    celda.num_pares = 4;
    dc.log.clear();
    dc.building_faces = 0;
    Pinta(1);
    EXPECT_EQ(dc.building_faces, 1);
    EXPECT_EQ(Cuenta("ShortArray 6 20,20 60,20 60,20 20,20"), 1);
    EXPECT_EQ(Cuenta("BindTexture"), 0);
    EXPECT_EQ(Z(dc.Driver().vertices.back()), (std::vector<int16_t>{30, 30, 5, 5}));
    EXPECT_EQ(Cuenta("Quad"), 0);
  }
}

TEST_F(Pintor3DTest, AConvexRoofStaysAFanAndAConcaveAnswerMarksItTessellated) {
  // A top of 5 is too low for walls, so the roof is the only thing drawn. With `teselado` at 0 it
  // goes through the tessellator, whose answer is stored: 1 for convex, which later paints draw
  // directly as a fan, and 2 for concave.
  Bloque(Registro(5, 0));
  dc.Driver().concavo = false;
  Pinta(1);
  EXPECT_EQ(celda.features[0].teselado, 1);
  dc.log.clear();
  Pinta(1);
  EXPECT_EQ(Cuenta("ShortArray 6 20,20 60,20 60,60 20,60"), 1);
  EXPECT_EQ(Cuenta("FillPolygonShort"), 0);
  celda.features[0].teselado = 0;
  dc.Driver().concavo = true;
  Pinta(1);
  EXPECT_EQ(celda.features[0].teselado, 2);
}

TEST_F(Pintor3DTest, AnInvisibleLayerAtTheFirstVertexDrawsNoBlock) {
  Bloque(Registro(30, 0));
  // The first paint prepares the cell while the layer is visible. The block is then painted
  // directly, so the visibility check under test is the block's own and not the one made when the
  // cell's features are chosen.
  Pinta(1);
  ASSERT_GT(Cuenta("Quad"), 0);
  // Hidden at the scale of the first vertex only: the feature stays in the cell's visible list.
  capa->hay_maximo = 1;
  capa->escala_maxima = 0.001f;
  dc.log.clear();
  Paint_Block_3D(celda, 0, 30, dc, p);
  EXPECT_EQ(Cuenta("Quad"), 0);
  EXPECT_EQ(Cuenta("FillPolygonShort"), 0);
}

// ---- Ribbons ----

TEST_F(Pintor3DTest, RoadsBecomeRibbonsOfTheirWidthInGridUnits) {
  // The strip opens and closes with a single point pushed 5 units beyond the line, 15 and 185 for
  // a line from 20 to 180, with a left and right pair at each point between. At the corner,
  // offsets (0,5) and (-5,0) average to (-2.5,2.5), cut to (-2,2): hence 98,102 and 102,98.
  struct Caso {
    int minimo;
    float metros;
    std::vector<std::pair<int, int>> puntos;
    std::string dibujo;
  } const casos[] = {
      // 9 m: 11 units, offsets of 5 across.
      {1, 9, {{20, 100}, {180, 100}}, "ShortArray 5 15,100 20,105 20,95 180,105 180,95 185,100"},
      // The inner point takes the average of its two segments' offsets.
      {1, 9, {{20, 100}, {100, 100}, {100, 180}}, "ShortArray 5 15,100 20,105 20,95 98,102 102,98 95,180 105,180 100,185"},
      // A zero-length segment adds nothing.
      {1, 9, {{20, 100}, {100, 100}, {100, 100}, {100, 180}},
       "ShortArray 5 15,100 20,105 20,95 100,105 100,95 95,100 105,100 95,180 105,180 100,185"},
      // Below 1 m: a line strip.
      {1, 0.5f, {{20, 100}, {180, 100}}, "ShortArray 3 20,100 180,100"},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.dibujo);
    TCapaPolilineas* via = Capa(set, 2, kRojo, kVerde, 0, k.metros, k.minimo);
    Haz_Celda(celda, {{kGeomPolyline, via, k.puntos}});
    celda.unidad = 1.0f;
    dc.log.clear();
    Pinta(1);
    EXPECT_EQ(Cuenta(k.dibujo), 1);
    bool const cinta = k.dibujo.rfind("ShortArray 5", 0) == 0;
    EXPECT_EQ(Cuenta("SetCullFace 1"), cinta ? 1 : 0);
    if (cinta) {
      auto i = std::find(dc.log.begin(), dc.log.end(), k.dibujo);
      ASSERT_NE(i, dc.log.end());
      EXPECT_EQ(*(i - 1), "SetCullFace 1");
      EXPECT_EQ(*(i + 1), "SetCullFace 0");
      // Two vertices per point plus the two end points, three coordinates each: two points give 6
      // vertices and 18 values.
      EXPECT_EQ(dc.Driver().vertices.back().size(), (k.puntos.size() + 1) * 2 * 3);
    }
  }
}

TEST_F(Pintor3DTest, RasterizationModeTwoDrawsNoLineDuringOpenGLDrawing) {
  // The painter keeps the address of this local setting, which is why the fixture unbinds it when
  // the test ends.
  TintConfig modo(2);
  Bind_3D_Paint_Settings(nullptr, nullptr, &modo);
  TCapaPolilineas* via = Capa(set, 2, kRojo, kVerde, 0, 9, 1);
  Haz_Celda(celda, {{kGeomPolyline, via, {{20, 100}, {180, 100}}}});
  celda.unidad = 1.0f;
  Pinta(1);
  EXPECT_EQ(Cuenta("ShortArray"), 0);
}

TEST_F(Pintor3DTest, AMinimumWidthUnderTwoPixelsDrawsNothingInPassZeroAndAStripInPassOne) {
  // A tenth of a pixel per metre: half a 1-pixel minimum is 5 m, under 2 pixels.
  dc.Plano(100, 100, 0.1);
  // Plano has just changed the view, so the clip is taken again to match it.
  p.clip = dc.GetClientRectV();
  TCapaPolilineas* via = Capa(set, 2, kRojo, kVerde, 6, 3, 1);
  Haz_Celda(celda, {{kGeomPolyline, via, {{20, 100}, {180, 100}}}});
  celda.unidad = 1.0f;
  Pinta(0);
  EXPECT_EQ(Cuenta("ShortArray"), 0);
  Pinta(1);
  EXPECT_EQ(Cuenta("ShortArray 3 20,100 180,100"), 1);
}

// ---- Ground heights ----

TEST_F(Pintor3DTest, NamedHeightsComeFirstAndTheFillIsAskedAgainOnlyAfterItsRetryTick) {
  Terreno suelo;
  dc.terrain = &suelo;
  struct Caso {
    // The second case crosses the wrap of the 32-bit tick: 0xFFFFFFF0 is 0x20 ticks before 0x10,
    // although it is the larger number. A plain comparison would ask again too early.
    uint32_t inicio, reintento, antes, despues;
  } const casos[] = {{1000, 1500, 1499, 1500}, {0xFFFFFF00u, 0x10, 0xFFFFFFF0u, 0x10}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.inicio);
    Haz_Celda(celda, {{kGeomPolyline, capa, {{20, 100}, {30, 100}}, false, "40"},
                      {kGeomPolyline, capa, {{20, 20}, {60, 20}, {60, 60}}}});
    // With this layer id the feature's text "40" is read as the height of its points.
    celda.features[0].Set_Layer_Id(1061);
    suelo.llamadas = 0;
    suelo.respuesta = k.reintento;
    g_tick = k.inicio;
    Pinta(0);
    ASSERT_EQ(suelo.llamadas, 1);
    // The named heights are in place before the fill, so it leaves them alone.
    EXPECT_EQ(suelo.antes, (std::vector<int16_t>{40, 40, 0, 0, 0}));
    EXPECT_EQ(std::vector<int16_t>(celda.pintor_alturas, celda.pintor_alturas + 5),
              (std::vector<int16_t>{40, 40, 10, 10, 100}));
    // The fill runs inside the budget's step.
    EXPECT_EQ(suelo.pasos_durante + 1, suelo.presupuesto.pasos);
    suelo.respuesta = 0;
    g_tick = k.antes;
    Pinta(0);
    EXPECT_EQ(suelo.llamadas, 1);
    g_tick = k.despues;
    Pinta(0);
    EXPECT_EQ(suelo.llamadas, 2);
    // Complete: never again.
    g_tick = k.despues + 100000;
    Pinta(0);
    EXPECT_EQ(suelo.llamadas, 2);
  }
  // Without elevation data nothing is asked and the heights stay 0.
  suelo.con_datos = false;
  suelo.llamadas = 0;
  Haz_Celda(celda, {{kGeomPolyline, capa, {{20, 20}, {60, 20}}}});
  Pinta(0);
  EXPECT_EQ(suelo.llamadas, 0);
  ASSERT_NE(celda.pintor_alturas, nullptr);
  EXPECT_EQ(celda.pintor_alturas[0], 0);
  EXPECT_EQ(celda.pintor_alturas[1], 0);
  dc.terrain = nullptr;
}

TEST_F(Pintor3DTest, ABridgeRunsStraightBetweenItsRaisedEndsAndOtherLevelsBlend) {
  Terreno suelo;
  dc.terrain = &suelo;
  struct Caso {
    int inicio, fin;
    // A raised end adds 5 to its ground, a lowered one takes 5 off. With both ends at 1 the middle
    // ignores its ground of 100 and lies at 15. With 1 and 0 the middle keeps its ground plus half
    // the offset, 100 + 2.5, rounded to 103; with -1 and 1 the offsets cancel and it stays at 100.
    std::vector<int16_t> alturas;
  } const casos[] = {{1, 1, {15, 15, 15}}, {1, 0, {15, 103, 10}}, {-1, 1, {5, 100, 15}}};
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.inicio * 10 + k.fin);
    // Ground 10, 100, 10 under the three points.
    Haz_Celda(celda, {{kGeomPolyline, capa, {{20, 100}, {100, 100}, {180, 100}}}});
    celda.features[0].Set_Levels(k.inicio, k.fin, false);
    Pinta(0);
    EXPECT_EQ(std::vector<int16_t>(celda.pintor_alturas, celda.pintor_alturas + 3), k.alturas);
  }
  // Raised heights stop at the top of the 16-bit range instead of wrapping.
  Haz_Celda(celda, {{kGeomPolyline, capa, {{20, 100}, {100, 100}, {180, 100}}, false, "32765"}});
  // The text puts each point at 32765, so the 5 added by the level would pass 32767.
  celda.features[0].Set_Layer_Id(1062);
  celda.features[0].Set_Levels(1, 1, false);
  Pinta(0);
  EXPECT_EQ(std::vector<int16_t>(celda.pintor_alturas, celda.pintor_alturas + 3),
            (std::vector<int16_t>{32767, 32767, 32767}));
  dc.terrain = nullptr;
}

TEST_F(Pintor3DTest, TopsBeyondTheShortRangeAreClampedNotWrapped) {
  Terreno suelo;
  dc.terrain = &suelo;
  // Ground 32 on average under the block: 65535 + 32 stays at 32767, the base at 32 + 60000 too.
  Bloque(Registro(65535, 60000));
  Pinta(1);
  ASSERT_FALSE(dc.Driver().vertices.empty());
  EXPECT_EQ(Z(dc.Driver().vertices.back()), (std::vector<int16_t>{32767, 32767, 32767, 32767}));
  dc.terrain = nullptr;
}

}  // namespace
