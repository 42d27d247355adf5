/*
 * Paints small vector maps and hand-made cells into a 16-bit canvas, then checks the pixels, the
 * cells read, the pen chosen and the driver calls logged. One fixture writes a map file, opens it
 * as a map that counts its reads and mostly paints through Paint_Levels, which brings in level
 * choice, projection and the process-wide cell cache. The other skips file and cache: it fills one
 * cell in memory and hands it to Draw_Vector_Cell, with pass 0 before pass 1 where both are
 * needed. Placing the view puts the mode back to 0, so a test sets its mode after that.
 */
#include "tests/vectormaps/pintor_vect_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "engine/vectormaps/pintor_vect.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"
#include "tests/vectormaps/mapa_contador.h"
#include "tests/vectormaps/mapa_pueblo.h"

namespace {

using vect_test::Capa;
using vect_test::Forma;
using vect_test::Haz_Celda;
using vect_test::Pixel;
using vect_test::TMapaContador;
using vect_test::VistaMapa;

// VistaMapa fills its canvas with this value, so a pixel that still holds it shows nothing painted
// there.
constexpr uint16_t kBlanco = 0xFFFF;
// Colour words, red in the low byte.
constexpr uint32_t kRojo = 0x0000C0;
constexpr uint32_t kVerde = 0x00A000;
constexpr uint32_t kAzul = 0xB00000;
constexpr uint32_t kNegro = 0x000000;

// The map frame: 1000 m of UTM zone 31 north.
constexpr double kOeste = 500000, kSur = 10000, kLado = 1000;

// A level of the test maps: its grid and scale limit; every cell one area of the level's layer
// covering the cell, layer 10 + level index.
struct NivelPrueba {
  int columnas, filas;
  // Metres per pixel, while the views are given in pixels per metre: 0.4 is 2.5 m per pixel and
  // goes beyond a limit of 2.
  double limite;
};

class PintorVectTest : public ::testing::Test {
 protected:
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }

  // Writes and opens a map of the levels.
  void Abre(TMapaContador& mapa, std::vector<NivelPrueba> const& niveles, std::string const& nombre,
            std::function<void(TCeldaDescripcion&)> const& ajusta = nullptr) {
    // Builds the whole description in memory, writes it to the temporary directory and opens the
    // result, so the painter works on a map read back from disk.
    TVmapFichero m;
    pueblo::Cabecera_UTM(m, 'N', 31, kOeste, kSur, kLado, 3.0, 0.09, 3.01, 0.1);
    TCapasPolilineasMain capas;
    for (size_t i = 0; i < niveles.size(); ++i) {
      // The colour tells which level painted a pixel: red for level 0, blue for level 1, green for
      // later ones.
      uint32_t const c = i == 0 ? kRojo : (i == 1 ? kAzul : kVerde);
      capas.Add_Layer(("nivel" + std::to_string(i)).c_str(), true, -1.0f, &c, &c, 1.0f, 10 + static_cast<int>(i));
    }
    // The description keeps a pointer to this local set, which therefore has to live until
    // Write_Vmap has run.
    m.capas = &capas;
    for (size_t i = 0; i < niveles.size(); ++i) {
      NivelPrueba const& n = niveles[i];
      TVmapNivel v;
      v.columnas = n.columnas;
      v.filas = n.filas;
      v.escala = n.limite;
      // Rows count from the north and columns from the west. In a 2 x 2 grid, row 1, column 0
      // spans 500000 to 500500 east and 10000 to 10500 north.
      for (int f = 0; f < n.filas; ++f)
        for (int c = 0; c < n.columnas; ++c) {
          TCeldaDescripcion d;
          double const w = kLado / n.columnas, h = kLado / n.filas;
          d.oeste = static_cast<float>(kOeste + c * w);
          d.este = static_cast<float>(kOeste + (c + 1) * w);
          d.norte = static_cast<float>(kSur + kLado - f * h);
          d.sur = static_cast<float>(kSur + kLado - (f + 1) * h);
          TCeldaFeature a;
          a.capa = 10 + static_cast<int>(i);
          a.tipo = kGeomArea;
          // 2 and 4093 are the grid positions of the cell's edges, so neighbouring areas meet
          // without a gap.
          a.puntos = {{2, 2}, {4093, 2}, {4093, 4093}, {2, 4093}};
          d.features.push_back(a);
          // Runs after the area is added, so a test can clear the features and put its own in
          // their place.
          if (ajusta) ajusta(d);
          v.celdas.push_back(d);
        }
      m.niveles.push_back(v);
    }
    std::string const ruta = quorv_test::TempDir() + "/" + nombre;
    std::string error;
    // ASSERT macros return without a value, so this helper has to stay void.
    ASSERT_TRUE(Write_Vmap(m, ruta, error)) << error;
    DString e;
    ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), e, nullptr, nullptr, false)) << e.c_str();
    // Set on the opened map's own layers, not on the set written above. The tests compare pixels
    // with one exact colour, so the layers share brush style 0.
    for (int32_t i = 0; i < mapa.capas->capas.Count(); ++i) mapa.capas->capas[i].estilo_dia.estilo_brocha = 0;
  }
  // A plan view of w x h pixels centred on the frame's point (dx, dy) from its south-west corner.
  void Vista(VistaMapa& dc, TMapaContador& mapa, double dx, double dy, double s) {
    // Takes the projection from the map, so the map must be open by now. Plano computes the
    // visible area, hence the projection goes first.
    dc.Proyeccion(mapa.proyeccion);
    dc.Plano(kOeste + dx, kSur + dy, s);
  }
};

TEST_F(PintorVectTest, TheLevelIsChosenByTheScaleAndTheLastOneAlwaysServes) {
  struct Caso {
    double escala;
    int modo;
    int nivel;
  };
  // Limits 2, 20 and 100 m per pixel; the 3D modes double the metres per pixel.
  for (Caso k : {Caso{1.0, 0, 0}, Caso{0.6, 0, 0}, Caso{0.4, 0, 1}, Caso{0.1, 0, 1}, Caso{0.01, 0, 2},
                 Caso{0.001, 0, 2}, Caso{0.4, 1, 1}, Caso{0.05, 1, 2}}) {
    SCOPED_TRACE(::testing::Message() << k.escala << " mode " << k.modo);
    // A cell cached for an earlier case would not be read again, so each case opens a map of its
    // own and counts from zero.
    TMapaContador mapa;
    Abre(mapa, {{1, 1, 2.0}, {1, 1, 20.0}, {1, 1, 100.0}}, "escala.vmap");
    VistaMapa dc(100, 100);
    Vista(dc, mapa, 500, 500, k.escala);
    // Has to follow Vista, which sets the mode to 0. With mode 1, 0.05 pixels per metre counts as
    // 40 m per pixel instead of 20 and moves past the limit of 20 to level 2.
    dc.mode = k.modo;
    mapa.Paint_Levels(dc, 0);
    // Each level is a single cell, so one read marks the chosen level and zero the others.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(mapa.Lecturas_Nivel(n), n == k.nivel ? 1 : 0) << n;
  }  // A limit below 1e-5 serves every scale.
  TMapaContador mapa;
  Abre(mapa, {{1, 1, 0.0}, {1, 1, 100.0}}, "sin_limite.vmap");
  VistaMapa dc(100, 100);
  Vista(dc, mapa, 500, 500, 0.001);
  mapa.Paint_Levels(dc, 0);
  EXPECT_EQ(mapa.Lecturas_Nivel(0), 1);
  EXPECT_EQ(mapa.Lecturas_Nivel(1), 0);
}

TEST_F(PintorVectTest, AViewOverMoreCellsThanTheLimitHandsOverToTheCoarserLevel) {
  TMapaContador mapa;
  // 12 cells of level 0, 2 of level 1, both limits allowing the view's 6.7 m per pixel.
  Abre(mapa, {{4, 3, 10.0}, {2, 1, 100.0}}, "limite.vmap");
  VistaMapa dc(180, 180);
  // 180 pixels at 0.15 per metre show 1200 m, more than the 1000 m frame, so all 12 cells of level
  // 0 are in view.
  Vista(dc, mapa, 500, 500, 0.15);
  mapa.Paint_Levels(dc, 0);
  EXPECT_STREQ(dc.message_text.c_str(), "ncells>maxcells\r\n ");
  EXPECT_EQ(mapa.Lecturas_Nivel(0), 0);
  EXPECT_EQ(mapa.Lecturas_Nivel(1), 2);
  EXPECT_EQ(dc.lienzo.At(90, 90), Pixel(kAzul));
  // The frame is 150 pixels wide and starts at pixel 15, so this corner lies outside the map and
  // stays white.
  EXPECT_EQ(dc.lienzo.At(2, 2), kBlanco);
}

TEST_F(PintorVectTest, WhileTheUserPansOnlyCachedCellsArePainted) {
  TMapaContador mapa;
  Abre(mapa, {{2, 2, 4.0}, {1, 1, 100.0}}, "pan.vmap");
  VistaMapa dc(100, 100);
  // Zoomed out: level 1 is read and cached.
  Vista(dc, mapa, 500, 500, 0.05);
  mapa.Paint_Levels(dc, 0);
  // 0.05 pixels per metre is 20 m per pixel, beyond level 0's limit of 4, so level 1 is the one
  // cached.
  ASSERT_EQ(mapa.Lecturas_Nivel(1), 1);
  // Zoomed in while panning: level 0 has nothing cached, so level 1's cell stands in, unread.
  Vista(dc, mapa, 250, 250, 1.0);
  dc.gesture = 1;
  // Wipes the first paint, so that blue at the centre can only come from the paint made during the
  // pan.
  dc.lienzo.Fill(kBlanco);
  mapa.Paint_Levels(dc, 0);
  EXPECT_EQ(mapa.Lecturas(), 1);
  EXPECT_EQ(dc.lienzo.At(50, 50), Pixel(kAzul));
  // The pan ends: level 0 is read and painted.
  dc.gesture = 0;
  mapa.Paint_Levels(dc, 0);
  // The view shows 100 m around (250, 250), well inside the south-west cell of 500 m, so one read
  // is enough.
  EXPECT_EQ(mapa.Lecturas_Nivel(0), 1);
  EXPECT_EQ(dc.lienzo.At(50, 50), Pixel(kRojo));
}

TEST_F(PintorVectTest, ALevelWithNoCellPaintedReportsIt) {
  TMapaContador mapa;
  Abre(mapa, {{1, 1, 100.0}}, "vacio.vmap");
  // Makes the map's single cell fail to load, which leaves the level with nothing to paint.
  mapa.fallan.insert({0, 0, 0});
  VistaMapa dc(100, 100);
  Vista(dc, mapa, 500, 500, 1.0);
  mapa.Paint_Levels(dc, 0);
  EXPECT_STREQ(dc.message_text.c_str(), "ncells_ok==0 ");
  EXPECT_EQ(dc.lienzo.Cuenta(kBlanco), 100 * 100);
  // Not cached: each pass, and the next paint, read it again.
  int const antes = mapa.Lecturas();
  EXPECT_GE(antes, 1);
  mapa.Paint_Levels(dc, 0);
  // A failed cell must not be remembered as loaded, or a passing read error would leave a hole for
  // good.
  EXPECT_GT(mapa.Lecturas(), antes);
}

TEST_F(PintorVectTest, AHeightsModeMapWithout3DContentDrawsNothing) {
  TMapaContador mapa;
  Abre(mapa, {{1, 1, 100.0}}, "modo2.vmap");
  VistaMapa dc(100, 100);
  Vista(dc, mapa, 500, 500, 1.0);
  dc.mode = 2;
  mapa.Paint_Levels(dc, 0);
  // The painter gives up before fetching: the count of reads stays at zero as well as the canvas
  // blank.
  EXPECT_EQ(mapa.Lecturas(), 0);
  EXPECT_EQ(dc.lienzo.Cuenta(kBlanco), 100 * 100);
}

TEST_F(PintorVectTest, AnUnfittableViewProjectionLeavesTheLevelUndone) {
  TMapaContador mapa;
  Abre(mapa, {{1, 1, 100.0}}, "proy.vmap");
  VistaMapa dc(100, 100);
  TProyeccion otra;
  otra.Create(0);
  // The zone word holds the letter in the high byte and the number in the low one: 'N' and 40 give
  // 0x4E28. The map is in zone 31, so a transformation between the two is needed.
  otra.Set_Zone(static_cast<uint16_t>(('N' << 8) | 40));
  dc.Proyeccion(otra);
  // A view rectangle with no geographic meaning.
  dc.Plano(1e30, 1e30, 1.0);
  mapa.Paint_Levels(dc, 0);
  EXPECT_STREQ(dc.message_text.c_str(), "Error Crea_Matriz_Transf_Proys ");
  // The transformation is fitted before any cell is fetched, so its failure costs no reads.
  EXPECT_EQ(mapa.Lecturas(), 0);
}

TEST_F(PintorVectTest, ThePerspectiveListKeepsTheNearestCellsAndRefusesHugeBlocks) {
  TMapaContador mapa;
  mapa.Pon_Niveles({{40, 40}});
  TLevelVectorialFast& n = mapa.niveles[0];
  // A footprint widening away from the eye at (10, 20): far side at row 0, near side at row 20.
  vector2D const huella[4] = {vector2D(-10, 0), vector2D(30, 0), vector2D(15, 20), vector2D(5, 20)};
  vector2D const ojo(10, 20);
  Vector<TCapaDeCeldas_BASE::TCeldaPorPintar> lista(16, 16);
  // The block is 16 x 16 = 256 cells, exactly 64 times the limit of 4, and is still accepted. The
  // list then keeps the 8 nearest, in order of distance.
  ASSERT_TRUE(Perspective_Cells(n, 0, 15, 0, 15, ojo, huella, 4, lista));
  ASSERT_EQ(lista.Count(), 8);
  for (int i = 1; i < lista.Count(); ++i) EXPECT_LE(lista[i - 1].distance, lista[i].distance);
  // The eye at row 20 lies beyond the block's last row, so the nearest cell is in row 15, at a
  // column close to the eye's x of 10.
  EXPECT_EQ(lista[0].row, 15);
  EXPECT_GE(lista[0].column, 8);
  EXPECT_LE(lista[0].column, 11);
  EXPECT_LE(lista[7].distance, 7.0f);
  // 16 x 17 cells are more than 64 times the limit of 4.
  Vector<TCapaDeCeldas_BASE::TCeldaPorPintar> otra(16, 16);
  EXPECT_FALSE(Perspective_Cells(n, 0, 15, 0, 16, ojo, huella, 4, otra));
  EXPECT_EQ(otra.Count(), 0);
}

TEST_F(PintorVectTest, AFoundStreetLightsUpAlongItsWholeNamedRun) {
  TMapaContador mapa;
  auto calles = [](TCeldaDescripcion& d) {
    // Drops the area Abre put in, so the four streets are features 0 to 3 in the order added
    // below.
    d.features.clear();
    auto calle = [&](int y, char const* nombre) {
      TCeldaFeature f;
      f.capa = 10;
      f.puntos = {{500, y}, {3500, y}};
      f.nombre = nombre;
      d.features.push_back(f);
    };
    calle(1000, "Avenue A");
    calle(2000, "Rue X");
    calle(3000, "Rue X");
    calle(3500, "Boulevard B");
  };
  Abre(mapa, {{1, 1, 100.0}}, "calles.vmap", calles);
  // Streets in black, so that the highlight is the only light red.
  mapa.capas->capas[0].estilo_dia.color_pluma = kNegro;
  VistaMapa dc(100, 100);
  Vista(dc, mapa, 500, 500, 0.1);
  TBlockerCelda pin;
  // Brings the cell into the cache before Pinta_Elemento is called; the pin is let go at once, as
  // the cases need the cell cached but not held.
  ASSERT_NE(MPVF_Cell_Cache().Fetch_Cell(mapa, &mapa.niveles[0], 0, 0, pin), nullptr);
  pin.Release();
  uint16_t const rojo = TColoresIG::F_LtRed().Col16bits_565();
  // Rows of the four streets: grid y 1000 .. 3500 of 4091 over the 100 m shown.
  auto fila = [](int gy) { return static_cast<int>(50 + 50 - (gy - 2) * 1000.0 / 4091 * 0.1); };
  struct Caso {
    int modo, flags, feature, celda;
    bool dibuja;
  };
  // The feature index sits above the low byte. Index 2 is the second "Rue X", and the first one,
  // feature 1, must light up with it because the name is the same.
  int const f2 = 2 << 8;
  // One case draws; the others each change one thing: the flag, the mode, a low byte of 3 or 0xFF,
  // index 9 where there are four features, and cell words naming a cell that a 1 x 1 grid lacks.
  for (Caso k : {Caso{0, 2, f2, 0, true}, Caso{0, 1, f2, 0, false}, Caso{2, 2, f2, 0, false},
                 Caso{0, 2, f2 | 3, 0, false}, Caso{0, 2, f2 | 0xFF, 0, false}, Caso{0, 2, 9 << 8, 0, false},
                 Caso{0, 2, f2, 1 << 16, false}, Caso{0, 2, f2, 1, false}, Caso{0, 2, f2, 0xFFFF, false}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << k.flags << " " << k.feature << " " << k.celda);
    dc.lienzo.Fill(kBlanco);
    dc.mode = k.modo;
    mapa.Pinta_Elemento(dc, k.flags, k.feature, k.celda);
    dc.mode = 0;
    // Grid y 2000 is 48.8 pixels above the frame's south edge at row 100, so it falls on row 51.
    // Column 50 is well within the streets, which run from about pixel 12 to 85.
    EXPECT_EQ(dc.lienzo.At(50, fila(2000)) == rojo, k.dibuja);
    EXPECT_EQ(dc.lienzo.At(50, fila(3000)) == rojo, k.dibuja);
    // Catches a highlight drawn anywhere else on the canvas, which the two row checks would miss.
    EXPECT_EQ(dc.lienzo.Cuenta(rojo) > 0, k.dibuja);
    EXPECT_NE(dc.lienzo.At(50, fila(1000)), rojo);
    EXPECT_NE(dc.lienzo.At(50, fila(3500)), rojo);
  }
}

using PintorVectThreads = PintorVectTest;

// The painter on its thread and two routing-like threads fetching, pinning and releasing cells of
// two maps in the process cache at once, with evictions and a level removed meanwhile.
TEST_F(PintorVectThreads, ThePainterAndTwoRoutingThreadsShareTheCellCache) {
  TMapaContador pintado;
  Abre(pintado, {{3, 3, 10.0}, {1, 1, 100.0}}, "hilos.vmap");
  TMapaContador otro;
  otro.Pon_Niveles({{6, 6}, {3, 3}});
  std::atomic<bool> fin{false};
  // The threads add their failures here and the main thread checks the sum once they have ended.
  std::atomic<int> malas{0};
  std::thread pintor([&] {
    VistaMapa dc(120, 120);
    for (int k = 0; k < 200; ++k) {
      // The centre moves between 150 and 843 m east and 150 and 745 m north, so it stays on the
      // map. At 3.3 m per pixel level 0 serves, and the middle pixel must be red.
      Vista(dc, pintado, 150 + 7 * (k % 100), 150 + 5 * (k % 120), 0.3);
      pintado.Paint_Levels(dc, 0);
      if (dc.lienzo.At(60, 60) != Pixel(kRojo)) ++malas;
    }
    fin = true;
  });
  auto ruta = [&](unsigned semilla) {
    // Fixed seeds repeat each thread's sequence of choices from run to run; how the threads
    // interleave still varies.
    std::mt19937 r(semilla);
    while (!fin.load()) {
      bool const uno = (r() & 1) != 0;
      TMapaContador& m = uno ? pintado : otro;
      TLevelVectorialFast& n = m.niveles[uno ? 0 : static_cast<int>(r() % 2)];
      int const f = static_cast<int>(r() % n.filas), c = static_cast<int>(r() % n.columnas);
      // The pin lasts for one turn of the loop and holds the cell while its fields are compared
      // below.
      TBlockerCelda b;
      TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Fetch_Cell(m, &n, f, c, b);
      // A cell evicted and reused while pinned would show another row or column. The feature count
      // is checked for the painted map alone, whose cells hold one area each.
      if (e == nullptr || e->fila != f || e->columna != c) ++malas;
      else if (uno && e->celda.num_features != 1) ++malas;
    }
  };
  std::thread a(ruta, 7u), b(ruta, 8u);
  while (!fin.load()) {
    // Takes away a level that the two routing threads are fetching from at that moment, so removal
    // has to cope with cells still pinned.
    MPVF_Cell_Cache().Remove_Level_Cells(&otro.niveles[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The threads use locals of this test by reference, so they are joined before the results are
  // read and before those locals go.
  pintor.join();
  a.join();
  b.join();
  EXPECT_EQ(malas.load(), 0);
  // Every pin is gone: each cached cell holds only the one taken here.
  for (TMapaContador* m : {&pintado, &otro})
    for (int32_t i = 0; i < m->niveles.Count(); ++i) {
      TLevelVectorialFast& n = m->niveles[i];
      for (int f = 0; f < n.filas; ++f)
        for (int c = 0; c < n.columnas; ++c) {
          TBlockerCelda pin;
          if (TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Find_Cell(&n, f, c, pin)) {
            // A pin that some thread failed to release would make this 2 or more. Cells no longer
            // cached are skipped, as Find_Cell gives null for them.
            EXPECT_EQ(e->blocked_use.load(), 1);
          }
        }
    }
}

// ---- Feature drawing on a hand-made cell whose grid units are the view's metres ----

class DibujoFeatureTest : public ::testing::Test {
 protected:
  // p is declared after dc, so it is filled in the body, when both exist.
  DibujoFeatureTest() : dc(200, 200) {
    dc.Metros_UTM31(p);
  }
  void Pinta(int pasada) {
    p.pasada = pasada;
    Draw_Vector_Cell(celda, dc, p);
  }
  // Pass 1 goes second so that lines and the inner part of roads lie over the fills and casings of
  // pass 0.
  void Ambas() {
    Pinta(0);
    Pinta(1);
  }
  int Cuenta(uint32_t c) const { return dc.lienzo.Cuenta(Pixel(c)); }

  // The cell's features hold plain pointers to layers of this set. It is declared before the cell,
  // so it is destroyed after it.
  TCapasPolilineas set{nullptr, 0};
  VistaMapa dc;
  TDibVect celda;
  TParamsPintadoVect p;
};

TEST_F(DibujoFeatureTest, EachKindIsDrawnInItsPass) {
  TCapaPolilineas* area = Capa(set, 1, kRojo, kRojo, 0, 0, 1);
  TCapaPolilineas* linea = Capa(set, 2, kAzul, kAzul, 0, 0, 1);
  // A road style draws in both passes: pass 0 lays the wide casing in the pen colour, black, and
  // pass 1 the inside in the brush colour, green.
  TCapaPolilineas* casing = Capa(set, 3, kNegro, kVerde, 6, 10, 1);
  struct Caso {
    Forma f;
    int pasada;
    uint32_t color;
    bool dibuja;
  };
  Forma const a{kGeomArea, area, {{20, 20}, {60, 20}, {60, 60}, {20, 60}}};
  Forma const l{kGeomPolyline, linea, {{20, 100}, {180, 100}}};
  Forma const c{kGeomPolyline, casing, {{20, 150}, {180, 150}}};
  for (Caso k : {Caso{a, 0, kRojo, true}, Caso{a, 1, kRojo, false}, Caso{l, 0, kAzul, false},
                 Caso{l, 1, kAzul, true}, Caso{c, 0, kNegro, true}, Caso{c, 1, kVerde, true}}) {
    SCOPED_TRACE(::testing::Message() << "kind " << k.f.tipo << " pass " << k.pasada);
    dc.lienzo.Fill(kBlanco);
    Haz_Celda(celda, {k.f});
    Pinta(k.pasada);
    EXPECT_EQ(Cuenta(k.color) > 0, k.dibuja);
  }
}

TEST_F(DibujoFeatureTest, PaintModesOneAndTwoKeepAreasAlone) {
  TCapaPolilineas* con = Capa(set, 1, kRojo, kRojo, 0, 0, 1, 1);
  TCapaPolilineas* sin = Capa(set, 2, kVerde, kVerde, 0, 0, 1, 0);
  TCapaPolilineas* linea = Capa(set, 3, kAzul, kAzul, 0, 0, 1);
  Haz_Celda(celda, {{kGeomArea, con, {{20, 20}, {60, 20}, {60, 60}, {20, 60}}},
                    {kGeomArea, sin, {{100, 20}, {140, 20}, {140, 60}, {100, 60}}},
                    {kGeomPolyline, linea, {{20, 100}, {180, 100}}}});
  struct Caso {
    int modo;
    bool rojo, verde, azul;
  };
  // Mode 1 drops the line and keeps both areas. Mode 2 drops the area whose fill options are 0 but
  // still draws the line.
  for (Caso k : {Caso{0, true, true, true}, Caso{1, true, true, false}, Caso{2, true, false, true}}) {
    SCOPED_TRACE(k.modo);
    dc.lienzo.Fill(kBlanco);
    p.modo_pintado = k.modo;
    Ambas();
    EXPECT_EQ(Cuenta(kRojo) > 0, k.rojo);
    EXPECT_EQ(Cuenta(kVerde) > 0, k.verde);
    EXPECT_EQ(Cuenta(kAzul) > 0, k.azul);
  }
}

TEST_F(DibujoFeatureTest, TranslucentLayersFollowTheContextsFlags) {
  struct Caso {
    int flags_capa;
    int flags_dc;
    int alfa;  // -1 not drawn
  };
  // Red over white: an opaque area is pure red, a half-opaque one pink.
  for (Caso k : {Caso{4, 0, 255}, Caso{4, 1, -1}, Caso{4, 2, 128}, Caso{2, 0, 255}, Caso{2, 1, -1},
                 Caso{2, 2, 255}, Caso{0, 1, 100}}) {
    // With layer flag 4 the context's flags decide: 0 paints opaque, 1 skips the area, 2 paints it
    // half opaque. Flag 2 differs in the last case, which stays opaque. A layer with neither flag
    // keeps its own alpha of 100.
    SCOPED_TRACE(::testing::Message() << k.flags_capa << " " << k.flags_dc);
    TCapasPolilineas s(nullptr, 0);
    TCapaPolilineas* capa = Capa(s, 1, 0x0000FF, 0x0000FF, 0, 0, 1, k.flags_capa, 100);
    Haz_Celda(celda, {{kGeomArea, capa, {{20, 20}, {60, 20}, {60, 60}, {20, 60}}}});
    dc.translucency_flags = k.flags_dc;
    dc.lienzo.Fill(kBlanco);
    Pinta(0);
    // Grid (40, 40), the middle of the square, lands on pixel (40, 160) because y is turned over
    // in a 200-pixel view.
    uint16_t const px = dc.lienzo.At(40, 160);
    if (k.alfa < 0) {
      EXPECT_EQ(px, kBlanco);
    } else {
      // The rasterizer blends with the alpha rounded down to a multiple of 8.
      int const a = k.alfa >= 255 ? 255 : (k.alfa & ~7);
      // Green left of the white beneath, rounded to nearest by the 127. Alpha 100 becomes 96,
      // which gives (255 x 159 + 127) / 255 = 159.
      int const g = (255 * (255 - a) + 127) / 255;
      TColorIG const esperado(255, g, g);
      EXPECT_NEAR((px >> 5) & 63, esperado.Col16bits_565() >> 5 & 63, 1) << k.alfa;
      // Red is full in both the area and the background, so blending leaves it at 31 of 31
      // whatever the alpha.
      EXPECT_NEAR(px >> 11, 31, 1);
    }
  }
}

TEST_F(DibujoFeatureTest, SelectedFeaturesAreLightRedOrLightBlueOverLightRed) {
  uint32_t const rojo_claro = TColoresIG::F_LtRed().color;
  struct Caso {
    uint32_t pluma;
    uint32_t esperado;
  };
  // A layer that is already light red would hide its own selection, so it switches to light blue.
  for (Caso k : {Caso{kNegro, rojo_claro}, Caso{rojo_claro, TColoresIG::F_LtBlue().color}}) {
    TCapasPolilineas s(nullptr, 0);
    TCapaPolilineas* capa = Capa(s, 1, k.pluma, kVerde, 0, 20, 9);
    Haz_Celda(celda, {{kGeomPolyline, capa, {{20, 100}, {180, 100}}}});
    dc.lienzo.Fill(kBlanco);
    p.seleccionado = true;
    Pinta(0);
    // Selection is left to pass 1; pass 0 must not touch the canvas.
    EXPECT_EQ(dc.lienzo.Cuenta(kBlanco), 200 * 200);
    Pinta(1);
    // A plain line of width 1.
    EXPECT_EQ(Cuenta(k.esperado), 160);
    EXPECT_EQ(dc.lienzo.At(100, 99), kBlanco);
  }
}

TEST_F(DibujoFeatureTest, AnOutlineLeavesOutTheEdgesBeyondOneSideOfTheCell) {
  TCapaPolilineas* capa = Capa(set, 1, kAzul, kRojo, 0, 0, 1);
  // A two-point outline whose ends both lie left of the cell: neither its edge nor its closing edge.
  Haz_Celda(celda, {{kGeomArea, capa, {{1, 50}, {1, 150}}}});
  // Both points have x = 1, below this bound, so the two edges lie wholly beyond the left side and
  // are skipped.
  celda.min_coordenada = 5;
  dc.lienzo.Fill(kBlanco);
  Pinta(0);
  EXPECT_EQ(Cuenta(kAzul), 0);
  // A square: its outline is drawn in the line colour, over its fill.
  celda.min_coordenada = 2;
  Haz_Celda(celda, {{kGeomArea, capa, {{20, 20}, {60, 20}, {60, 60}, {20, 60}}}});
  Pinta(0);
  // The square's outline is about 160 pixels long.
  EXPECT_GT(Cuenta(kAzul), 100);
  EXPECT_EQ(dc.lienzo.At(40, 160), Pixel(kRojo));
}

TEST_F(DibujoFeatureTest, LineWidthsFollowTheScaleTheMinimumAndTheRoadStyles) {
  struct Caso {
    float metros;
    int minimo;
    double escala;
    int16_t estilo;
    bool tunel;
    int pasada;
    int ancho;
    int estilo_pen;
  };
  // The expected width is the larger of metres x scale and the minimum, with an even result
  // lowered by one: 4 gives 3, 10 gives 9, 2 gives 1. At width 1 a road style falls back to plain
  // pen 0, and a tunnel takes pen 8 instead of the road pens.
  for (Caso k : {Caso{1, 4, 0.5, 0, false, 1, 3, 0}, Caso{10, 1, 1.0, 0, false, 1, 9, 0},
                 Caso{2, 1, 1.0, 6, false, 1, 1, 0}, Caso{9, 1, 1.0, 6, false, 0, 9, 1235},
                 Caso{9, 1, 1.0, 6, false, 1, 9, 1236}, Caso{9, 1, 1.0, 7, false, 0, 9, 1238},
                 Caso{9, 1, 1.0, 7, false, 1, 9, 1237}, Caso{9, 1, 1.0, 6, true, 1, 9, 8}}) {
    SCOPED_TRACE(::testing::Message() << k.metros << " m style " << k.estilo << " pass " << k.pasada);
    TCapasPolilineas s(nullptr, 0);
    TCapaPolilineas* capa = Capa(s, 1, kAzul, kRojo, k.estilo, k.metros, k.minimo);
    Haz_Celda(celda, {{kGeomPolyline, capa, {{20, 100}, {180, 100}}, k.tunel}});
    dc.Plano(100, 100, k.escala);
    dc.lienzo.Fill(kBlanco);
    // Values no case expects, so a pen left over from the case before cannot pass for this one's.
    dc.pen_style = -1;
    dc.pen_width = -1;
    Pinta(k.pasada);
    EXPECT_EQ(dc.pen_width, k.ancho);
    // A composite style is recorded apart with pen_style at 0, so it is taken first when there is
    // one.
    EXPECT_EQ(dc.pen_style == 0 && dc.composite_style != 0 ? dc.composite_style : dc.pen_style, k.estilo_pen);
  }
  // A plain 3-pixel line is three rows deep in the buffer.
  TCapaPolilineas* capa = Capa(set, 1, kAzul, kAzul, 0, 1, 4);
  Haz_Celda(celda, {{kGeomPolyline, capa, {{20, 100}, {180, 100}}}});
  dc.Plano(100, 100, 0.5);
  dc.lienzo.Fill(kBlanco);
  Pinta(1);
  int filas = 0;
  // At scale 0.5 the line runs from column 60 to 140, so column 100 cuts it in the middle.
  for (int y = 0; y < 200; ++y) filas += dc.lienzo.At(100, y) == Pixel(kAzul);
  EXPECT_EQ(filas, 3);
}

TEST_F(DibujoFeatureTest, OpenGLAreasNeedLayerFlagZeroAndKeepTheirTessellationState) {
  TCapaPolilineas* sin = Capa(set, 1, kRojo, kRojo, 0, 0, 1, 2);
  TCapaPolilineas* con = Capa(set, 2, kRojo, kVerde, 0, 0, 1, 1);
  Haz_Celda(celda, {{kGeomArea, sin, {{20, 20}, {60, 20}, {60, 60}, {20, 60}}},
                    {kGeomArea, con, {{100, 20}, {140, 20}, {140, 60}}}});
  dc.Con_Driver();
  dc.Driver().concavo = false;
  Pinta(0);
  // An area without bit 0 in its fill options is passed over and stays at 0, not yet examined; a
  // convex answer from the driver sets 1.
  EXPECT_EQ(celda.features[0].teselado, 0);
  EXPECT_EQ(celda.features[1].teselado, 1);
  EXPECT_TRUE(dc.En_Log("FillPolygonShort 0 100,20 140,20 140,60"));
  // A convex fan is drawn as a fan from then on.
  dc.log.clear();
  Pinta(0);
  EXPECT_TRUE(dc.En_Log("ShortArray 6 100,20 140,20 140,60"));
  EXPECT_FALSE(dc.En_Log("FillPolygonShort"));
  // A concave answer marks the feature as tessellated.
  celda.features[1].teselado = 0;
  dc.Driver().concavo = true;
  Pinta(0);
  EXPECT_EQ(celda.features[1].teselado, 2);
  // Every cell ends with texturing and face culling off.
  ASSERT_GE(dc.log.size(), 2u);
  EXPECT_EQ(dc.log[dc.log.size() - 2], "EndTexture");
  EXPECT_EQ(dc.log.back(), "SetCullFace 0");
}

TEST_F(DibujoFeatureTest, OpenGLRoadStylesAreTwoPixelsThinnerInPassOne) {
  TCapaPolilineas* capa = Capa(set, 1, kNegro, kVerde, 6, 9, 1);
  Haz_Celda(celda, {{kGeomPolyline, capa, {{20, 100}, {180, 100}}}});
  // One metre per grid unit, so road widths in metres carry over to grid offsets unchanged. Set
  // after Haz_Celda, which empties the cell first.
  celda.unidad = 1.0f;
  dc.Con_Driver();
  Pinta(1);
  // 9 m at one pixel per metre in the 3D views; the road style takes 2 pixels off.
  EXPECT_TRUE(dc.En_Log("SetLineWidth 7"));
  // A ribbon 11 units wide (9 m x 1.3), its offsets moved 2 towards the centre line.
  EXPECT_TRUE(dc.En_Log("ShortArray 5 17,98 18,103 22,97 178,103 182,97 183,102"));
}

TEST_F(DibujoFeatureTest, TheHeightsModeStopsAtTheBuildingFaceLimit) {
  TCapaPolilineas* capa = Capa(set, 1, kRojo, kVerde, 0, 0, 1, 1);
  Haz_Celda(celda, {{kGeomArea, capa, {{20, 20}, {60, 20}, {60, 60}}}, {kGeomArea, capa, {{100, 20}, {140, 20}, {140, 60}}}});
  dc.Con_Driver();
  dc.building_faces = 8001;
  Pinta(0);
  int rellenos = 0;
  for (std::string const& l : dc.log) rellenos += l.rfind("FillPolygonShort", 0) == 0;
  // The limit stops the loop once it is passed, yet the first area is still filled; a count of
  // exactly 8000 lets both through.
  EXPECT_EQ(rellenos, 1);
  dc.building_faces = 8000;
  dc.log.clear();
  Pinta(0);
  rellenos = 0;
  // The first area was found convex in the paint before and now comes as a fan, while the second
  // is filled for the first time, so both kinds of call count.
  for (std::string const& l : dc.log) rellenos += l.rfind("FillPolygonShort", 0) == 0 || l.rfind("ShortArray 6", 0) == 0;
  EXPECT_EQ(rellenos, 2);
}

TEST_F(DibujoFeatureTest, LargeCellsAreDecimatedInThe3DViewsAndMoreWhileTheViewMoves) {
  TCapaPolilineas* capa = Capa(set, 1, kRojo, kRojo, 0, 0, 1);
  std::vector<Forma> muchas(5001, Forma{kGeomPolyline, capa, {{20, 20}, {21, 21}}});
  Haz_Celda(celda, muchas);
  struct Caso {
    int modo;
    bool moviendo;
    float escala;
    int pasos;
  };
  for (Caso k : {Caso{0, false, 1.0f, 0}, Caso{1, false, 5001 * 0.0002f, 1}, Caso{1, true, 2 * 5001 * 0.0002f, 2}}) {
    SCOPED_TRACE(::testing::Message() << k.modo << " " << k.moviendo);
    // Draw_Vector_Cell writes the detail scale and the decimation steps back into the record, so
    // each case works on a copy of p.
    TParamsPintadoVect q = p;
    dc.mode = k.modo;
    dc.gesture = k.moviendo ? 1 : 0;
    Draw_Vector_Cell(celda, dc, q);
    // 5001 features x 0.0002 give 1.0002 in a 3D view at rest and 2.0004 while it moves, with one
    // and two decimation steps. The plan view stays at 1.
    EXPECT_FLOAT_EQ(q.escala_detalle, k.escala);
    EXPECT_FLOAT_EQ(q.inversa_detalle, 1.0f / k.escala);
    EXPECT_EQ(q.pasos_decimacion, k.pasos);
  }
  dc.mode = 0;
  dc.gesture = 0;
}

}  // namespace
