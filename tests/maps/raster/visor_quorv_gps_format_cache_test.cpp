#include "engine/maps/raster/visor_quorv_gps_format_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_var.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/pintado_celdas.h"
#include "tests/graphics/recording_driver.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"

using namespace celdas_prueba;

namespace {

constexpr int32_t kSinValor = -32767;

// A projecting context in 3D (mode 1) whose OpenGL driver records its calls.
class DC3D : public IDCvar {
 public:
  explicit DC3D(std::vector<std::string>* log) {
    mode = 1;
    driver = new RecordingDriver(log);
    opengl_active = true;
  }
  ~DC3D() override {
    // The context made the driver, so it deletes it here and clears the pointer before the base
    // destructor runs.
    delete driver;
    driver = nullptr;
  }
  float GetScale() override { return 1.0f; }
  bool IsInteracting() override { return interactuando; }
  bool interactuando = false;
};

// The value expected at pixel (x, y) of a level. The cell's corner is scaled up to level 0 pixels,
// while the place inside the cell stays in the level's own. Level 2 at (525, 375) is column 2, row
// 1, so the call is Valor(2048, 1024, 13, 119).
uint16_t Valor_En(int nivel, int x, int y, int paso = 256) {
  int const c = x / paso;
  int const f = y / paso;
  int const s = 1 << nivel;
  return Valor(c * paso * s, f * paso * s, x - c * paso, y - f * paso);
}

// A colour as a 5-6-5 pixel shows it.
TColorIG En565(TColorIG c) {
  // The bitmap itself does the rounding to 16 bits, so an expected colour made this way can be
  // compared for equality.
  TDibIG d;
  d.Crea(1, -1, 16);
  d.SetPixel(0, 0, c, -1);
  return d.GetPixel(0, 0);
}

TColorIG Color565(uint16_t v) {
  TDibIG d;
  d.Crea(1, -1, 16);
  d.SetPixel(0, 0, v);
  return d.GetPixel(0, 0);
}

class VisorCache : public ::testing::Test {
 protected:
  // A viewer over a source of the size; `hilos` queues missing cells for the loaders.
  TVisorQuorvGPSFormat_Cache& Prepara(int w, int h, bool hilos = false, int niveles = -1, int celda = 256,
                                      int solape = 0) {
    // The viewer takes the source over and nothing here deletes it. `fuente` is a borrowed
    // pointer, to be cleared by a test that closes the viewer itself.
    fuente = new FuenteTam(w, h, niveles);
    visor = std::make_unique<TVisorQuorvGPSFormat_Cache>(fuente, celda, celda, hilos, 0.75, false, false, false, 0,
                                                         solape);
    DString error;
    EXPECT_TRUE(visor->Open(TStringNomFitx("C:\\maps\\prueba.rmap"), error, 1, nullptr)) << error.c_str();
    return *visor;
  }
  void TearDown() override {
    // Loaders held by `bloquea` have to be let go before the viewer is destroyed, or its closing
    // could wait for them. The pointer is null when a test has already closed the viewer.
    if (fuente != nullptr) fuente->Abre_Todas();
    visor.reset();
  }
  TCeldaRaster_GENERAL* Mira(int nivel, int fila, int col, TBlockerCelda& b) {
    return Global_Cell_Cache()->Find_Cell(visor->Level(nivel), fila, col, b, false);
  }
  bool Hay(int nivel, int fila, int col) {
    TBlockerCelda b;
    return Mira(nivel, fila, col, b) != nullptr;
  }
  // Loads a cell now.
  void Carga(int nivel, int fila, int col) {
    TParamsSubTDib p;
    // Asks for the load on this thread even when the viewer queues its cells. Tests use it to put
    // one chosen cell in the cache before they block the source.
    p.multithread = 0;
    TBlockerCelda b;
    ASSERT_NE(Global_Cell_Cache()->Busca_o_Crea(visor->Level(nivel), fila, col, p, b), nullptr);
  }
  // Takes the source rectangle by value, so a test can pass a temporary and any change made to it
  // ends here.
  bool Pinta(TRectIG origen, TRectIG const& destino, TParamsSubTDib& p) {
    return visor->Generate_Sub_Bitmap(origen, destino, p);
  }

  // Declared before the viewer and therefore destroyed after it.
  Ganchos ganchos{false};
  FuenteTam* fuente = nullptr;
  std::unique_ptr<TVisorQuorvGPSFormat_Cache> visor;
};

struct CasoNiveles {
  int w, h, pedidos;
  int niveles;
  int ultimo_w, ultimo_h;
};

TEST_F(VisorCache, OpenBuildsTheLevelPyramidFromTheSize) {
  // Each level halves the one before and drops the remainder: 5000, 2500, 1250, 625, 312, 156.
  // Left to itself (-1) the pyramid ends at the first level that fits in one 256 cell, so 1100 x
  // 100 stops at 137 x 12. A request for 3 levels stops at 500 x 500, although that still takes
  // several cells.
  CasoNiveles const casos[] = {
      {5000, 3000, -1, 6, 156, 93}, {1100, 100, -1, 4, 137, 12}, {2000, 2000, 3, 3, 500, 500},
      // A source asking for more levels than its size allows stops before a level under a pixel.
      {4000, 4, 30, 3, 1000, 1},    {5000, -3000, -1, 6, 156, -93},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto& v = Prepara(c.w, c.h, false, c.pedidos);
    EXPECT_EQ(v.whole_image, 0);
    EXPECT_EQ(v.levels_built, 1);
    ASSERT_EQ(v.Num_Levels(), c.niveles);
    TLevelRaster_BASE* ultimo = v.Level(c.niveles - 1);
    EXPECT_EQ(ultimo->width, c.ultimo_w);
    EXPECT_EQ(ultimo->height, c.ultimo_h);
    EXPECT_EQ(ultimo->scale, static_cast<float>(1 << (c.niveles - 1)));
    EXPECT_EQ(ultimo->level_index, static_cast<float>(c.niveles - 1));
    // Rounds up without adding a cell for an exact multiple: a width of 5000 gives 4999 / 256 + 1
    // = 20 cells.
    EXPECT_EQ(v.Level(0)->cells_across, (c.w - 1) / 256 + 1);
    EXPECT_EQ(ultimo->finer, v.Level(c.niveles - 2));
    EXPECT_EQ(v.Level(c.niveles - 2)->coarser, ultimo);
    EXPECT_EQ(ultimo->coarser, nullptr);
  }
}

TEST_F(VisorCache, ASourceThatFitsInMemoryIsServedWholeWithoutLevels) {
  auto& v = Prepara(100, 100);
  EXPECT_EQ(v.whole_image, 1);
  // No levels exist in this state, so code that takes Level(0) has to look at whole_image or
  // Num_Levels first.
  EXPECT_EQ(v.Num_Levels(), 0);
  TDibIGformat salida;
  TParamsSubTDib p;
  p.dib = &salida;
  ASSERT_TRUE(Pinta(TRectIG(0, 0, 100, 100), TRectIG(0, 0, 100, 100), p));
  EXPECT_EQ(fuente->Llamadas(), 1);
  EXPECT_EQ(salida.Width(), 100);
}

TEST_F(VisorCache, OpenFailsWithTheSourcesTextAndAfterClose) {
  fuente = new FuenteTam(5000, 3000);
  fuente->falla_open = true;
  visor = std::make_unique<TVisorQuorvGPSFormat_Cache>(fuente, 256, 256, false, 0.75, false, false, false, 0, 0);
  DString error;
  EXPECT_FALSE(visor->Open(TStringNomFitx("a.rmap"), error, 1, nullptr));
  EXPECT_STREQ(error.c_str(), "no such raster");
  // Closing ends the viewer's hold on the source, so the fixture's pointer is cleared next to keep
  // TearDown from touching it.
  visor->Close();
  fuente = nullptr;
  EXPECT_FALSE(visor->Open(TStringNomFitx("a.rmap"), error, 1, nullptr));
}

struct CasoRazon {
  double razon;
  int nivel;
};

TEST_F(VisorCache, TheZoomRatioChoosesTheLevelWithTheBias) {
  CasoRazon const casos[] = {{1.0, 0}, {1.5, 0}, {2.0, 1}, {3.0, 1}, {4.0, 2}, {200.0, 5}};
  for (auto const& c : casos) {
    SCOPED_TRACE(c.razon);
    Prepara(5000, -3000);
    TDibIG salida;
    TParamsSubTDib p;
    p.dib = &salida;
    // The width is cut to whole pixels. A ratio of 200 leaves 3 target pixels, which is really 256
    // to 1, far past the last of the six levels, so level 5 is chosen.
    int const ancho = static_cast<int>(768 / c.razon);
    ASSERT_TRUE(Pinta(TRectIG(0, 0, 768, 768), TRectIG(0, 0, ancho, ancho), p));
    // Just one level may hold its first cell; a second one would mean that cells nobody needed
    // were loaded.
    for (int n = 0; n < visor->Num_Levels(); ++n) EXPECT_EQ(Hay(n, 0, 0), n == c.nivel) << n;
    EXPECT_EQ(p.estado_resultado, 1);
    EXPECT_EQ(p.calidad_media, 1.0);
  }
}

TEST_F(VisorCache, GetPixelReadsTheLevelOfTheZoom) {
  auto& v = Prepara(5000, -3000);
  // Zoom 5 halves twice: level 2 at (x / 4, y / 4).
  EXPECT_EQ(v.GetPixel(2100, 1500, 5).color, Color565(Valor_En(2, 525, 375)).color);
  // Column 525 / 256 = 2 and row 375 / 256 = 1; Hay takes the row before the column.
  EXPECT_TRUE(Hay(2, 1, 2));
  EXPECT_EQ(v.GetPixel(700, 10, 1).color, Color565(Valor_En(0, 700, 10)).color);
  // Past the last level: the last one.
  EXPECT_EQ(v.GetPixel(4000, 2000, 4096).color, Color565(Valor_En(5, 125, 62)).color);
  // Points outside the picture get the default colour without a call to the source. Column 5000 is
  // the first one past the right edge.
  int const llamadas = fuente->Llamadas();
  EXPECT_EQ(v.GetPixel(5000, 10, 1).color, TColorIG().color);
  EXPECT_EQ(v.GetPixel(-1, 10, 1).color, TColorIG().color);
  EXPECT_EQ(fuente->Llamadas(), llamadas);
}

TEST_F(VisorCache, ValueReadsUseTheFinestLevelWithACellAndTheMemo) {
  auto& v = Prepara(5000, -3000);
  // Failures are keyed by the cell's corner in level 0 pixels, x first, so this one key hits the
  // first cell of all the levels.
  fuente->fallos[{0, 0}] = "Broken";
  // Every level's cell at (0, 0) fails: nothing anywhere.
  EXPECT_EQ(v.GetPixel_Index(10, 10, 1, nullptr, nullptr), kSinValor);
  int const llamadas = fuente->Llamadas();
  // The read climbs from level 0 to coarser levels after each failure and gives up after four
  // tries, fewer if the pyramid is shorter.
  EXPECT_EQ(llamadas, v.Num_Levels() < 4 ? v.Num_Levels() : 4);
  EXPECT_EQ(v.GetPixel_Index(5000, 10, 1, nullptr, nullptr), kSinValor);
  EXPECT_EQ(v.GetPixel_Index(10, -1, 1, nullptr, nullptr), kSinValor);
  EXPECT_EQ(fuente->Llamadas(), llamadas);

  TPixelMemo memo;
  EXPECT_EQ(v.GetPixel_Index(300, 20, 1, nullptr, &memo), Valor_En(0, 300, 20));
  ASSERT_NE(memo.celda, nullptr);
  EXPECT_EQ(memo.column, 1);
  TCeldaRaster_GENERAL* celda = memo.celda;
  // Sets the call count back to zero, so the check below shows that the second read in the same
  // cell asked the source for nothing.
  fuente->Reinicia();
  EXPECT_EQ(v.GetPixel_Index(301, 21, 1, nullptr, &memo), Valor_En(0, 301, 21));
  EXPECT_EQ(memo.celda, celda);
  EXPECT_EQ(fuente->Llamadas(), 0);
  // Direct 16-bit reads of a cell whose steps are powers of two.
  EXPECT_EQ(celda->direct16, 1);
}

TEST_F(VisorCache, StepsThatAreNoPowerOfTwoAreDividedBy) {
  // Cells of 256 sharing one pixel: steps of 255.
  auto& v = Prepara(5000, -3000, false, -1, 256, 1);
  EXPECT_EQ(v.cell_step_x, 255);
  // A shift of 0 marks a step that cannot be replaced by a bit shift.
  EXPECT_EQ(v.shift_x, 0);
  EXPECT_EQ(v.shift_y, 0);
  // 300 / 255 is column 1 with 45 left over, and 600 / 255 is row 2 with 90 left over, so the
  // cell's corner lies at (255, 510).
  EXPECT_EQ(v.GetPixel_Index(300, 600, 1, nullptr, nullptr), Valor(255, 510, 45, 90));
}

TEST_F(VisorCache, AQueuedValueReadCountsItsTries) {
  auto& v = Prepara(5000, -3000, true);
  fuente->bloquea = true;
  int intentos = -1;
  EXPECT_EQ(v.GetPixel_Index(10, 10, 1, &intentos, nullptr), kSinValor);
  // One try for each of the four levels visited. With tries counted, the missing value can also
  // mean that the cells are still on their way.
  EXPECT_EQ(intentos, 4);
}

struct CasoBorde {
  double derecha;  // in cell widths
  int ultima;
};

TEST_F(VisorCache, TheAreaEdgeTakesTheNextCellOnlyWithinATenthOfIt) {
  // At 2.95 cells the right edge stops 0.05 short of column 3, so that column joins the range. At
  // exactly 3.0 it does not, and at 2.5 the border is too far away.
  CasoBorde const casos[] = {{2.95, 3}, {3.0, 2}, {2.5, 2}, {2.91, 3}};
  for (auto const& c : casos) {
    SCOPED_TRACE(c.derecha);
    Prepara(5000, -3000);
    TDibIG salida;
    TParamsSubTDib p;
    p.dib = &salida;
    TMonitorProc monitor;
    p.monitor = &monitor;
    double const area[4] = {0, 0, c.derecha * 256, 100};
    ASSERT_TRUE(Paint_Level(*visor->Level(0), area, TRectIG(0, 0, static_cast<int>(c.derecha * 256), 100), p));
    // One step per cell of the range; a cell the area only touches at its border draws nothing.
    EXPECT_EQ(monitor.GetTotal(), c.ultima + 1);
    // Column 3 is counted as a step for 2.95 and 2.91, yet it is not loaded, because the area has
    // no pixel in it.
    for (int col = 0; col < 5; ++col) EXPECT_EQ(Hay(0, 0, col), col <= 2) << col;
  }
}

TEST_F(VisorCache, MoreThan1024CellsFailIn2DAnd3DDrawsTheNearestFour) {
  auto& v = Prepara(40 * 256, -40 * 256, true);
  fuente->bloquea = true;
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  // 33 x 32 is 1056 cells, just over the limit. The 2D painting has to refuse before it queues
  // anything, and the count of 0 also relies on earlier viewers having left the shared cache
  // empty.
  double const area[4] = {0, 0, 33 * 256, 32 * 256};
  EXPECT_FALSE(Paint_Level(*v.Level(0), area, TRectIG(0, 0, 800, 480), p));
  EXPECT_EQ(Global_Cell_Cache()->Count(), 0);

  std::vector<std::string> log;
  DC3D dc(&log);
  TParamsSubTDib p3;
  p3.dc = &dc;
  p3.modo_dibujo = 1;
  // The eye in cell (10.5, 20.5) looking up the map between two lines that open from it.
  double const g[10] = {10.5, 31.5, 9.0, 0.0, 12.0, 0.0, 12.0, 31.5, 9.0, 31.5};
  std::copy(g, g + 10, p3.geometria_vista);
  EXPECT_TRUE(Paint_Level(*v.Level(0), area, TRectIG(0, 0, 800, 480), p3));
  EXPECT_EQ(p3.estado_resultado, 2);
  // The four, and the stand-in three levels up that is queued for them.
  EXPECT_EQ(Global_Cell_Cache()->Count(), 5);
  EXPECT_TRUE(Hay(3, 3, 1));
  // The first is the eye's own cell and the others are its direct neighbours. There are only three
  // of those, since row 32 lies outside the area.
  for (auto const& [col, fila] : std::vector<std::pair<int, int>>{{10, 31}, {11, 31}, {10, 30}, {9, 31}}) {
    EXPECT_TRUE(Hay(0, fila, col)) << col << "," << fila;
  }
}

TEST_F(VisorCache, SideTestAndChosenCellsByDistance) {
  // A point exactly on the limit answers -1. With `signo` 1 the limit in these cases is 0, with -1
  // it lies one unit further out, at -1, so -0.9 still passes.
  struct {
    double ox, signo, esperado;
  } const casos[] = {{0, 1, -1}, {-0.5, 1, 1}, {5, 1, -1}, {-1, -1, -1}, {-0.9, -1, 1}};
  for (auto const& c : casos) EXPECT_EQ(Side_Test(vector2D(0, 1), vector2D(c.ox, 0), c.signo), c.esperado) << c.ox;
  auto& v = Prepara(5000, -3000);
  Vector<TCapaDeCeldas_BASE::TCeldaPorPintar> lista(8, 8);
  double const g[10] = {2.5, 5.5, 0.0, 0.0, 5.0, 0.0, 5.0, 6.0, 0.0, 6.0};
  // Rows 0 to 5 and columns 0 to 4 make 30 candidates. The list keeps all of them, nearest first,
  // while the returned 4 is the number to draw.
  EXPECT_EQ(Choose_Cells_3D(*v.Level(0), 0, 5, 0, 4, lista, g, 1.0, 4), 4);
  EXPECT_EQ(lista.Count(), 30);
  EXPECT_EQ(lista[0].column, 2);
  EXPECT_EQ(lista[0].row, 5);
  EXPECT_FLOAT_EQ(lista[0].distance, 0.0f);
  EXPECT_FLOAT_EQ(lista[1].distance, 1.0f);
  // Distances count whole cells from the eye's cell (2, 5); a far corner is 2 columns and 5 rows
  // away.
  EXPECT_FLOAT_EQ(lista[29].distance, std::sqrt(4.0f + 25.0f));
}

TEST_F(VisorCache, AMissingCellIsDrawnFromItsParentTwoLevelsUp) {
  auto& v = Prepara(5000, -3000, true);
  // Loaded before the source is blocked, so this is the one cell with data. Level 1 has nothing to
  // offer and the search must go on to level 2.
  Carga(2, 0, 0);
  fuente->bloquea = true;
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  // Cell (1, 1) of level 0 at 1:1.
  double const area[4] = {256, 256, 512, 512};
  ASSERT_TRUE(Paint_Level(*v.Level(0), area, TRectIG(0, 0, 256, 256), p));
  ASSERT_EQ(salida.Width(), 256);
  // A quarter of the parent's cell, from (64, 64), each parent pixel over 4 x 4 target pixels.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {3, 3}, {4, 0}, {255, 255}, {100, 37}}) {
    // Pixels (0, 0) and (3, 3) both show parent pixel (64, 64), (4, 0) is the first to show (65,
    // 64), and (255, 255) ends at (127, 127).
    EXPECT_EQ(salida.GetPixelIndex(x, y), Valor(0, 0, 64 + x / 4, 64 + y / 4)) << x << "," << y;
  }
  EXPECT_LT(p.calidad_media, 1.0);
  TBlockerCelda b;
  int factor = -1;
  TCeldaRaster_GENERAL* padre = Fallback_Cell(*Global_Cell_Cache(), *v.Level(0), 1, 1, p, factor, b);
  EXPECT_EQ(factor, 4);
  ASSERT_NE(padre, nullptr);
  EXPECT_EQ(padre->level, v.Level(2));
}

TEST_F(VisorCache, WithNothingCachedTheCellThreeLevelsUpIsQueued) {
  auto& v = Prepara(5000, -3000, true);
  fuente->bloquea = true;
  TParamsSubTDib p;
  TBlockerCelda b;
  int factor = -1;
  EXPECT_EQ(Fallback_Cell(*Global_Cell_Cache(), *v.Level(0), 9, 17, p, factor, b), nullptr);
  // Eight cells of level 0 lie along each side of a level 3 cell: row 9 / 8 = 1 and column 17 / 8
  // = 2. The cell is only queued, hence the null result above.
  EXPECT_TRUE(Hay(3, 1, 2));
  // From level 4 there are no three levels up.
  factor = -1;
  EXPECT_EQ(Fallback_Cell(*Global_Cell_Cache(), *v.Level(4), 0, 0, p, factor, b), nullptr);
}

TEST_F(VisorCache, AnOverzoomCellIsDrawnFromACoarserLevelAndStaysCached) {
  auto& v = Prepara(5000, -3000, true);
  Carga(1, 0, 0);
  // This text is a case of its own: the cell counts as finished without data and stays in the
  // cache, and the painting takes its pixels from a coarser level.
  fuente->fallos[{256, 0}] = "Overzoom";
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  double const area[4] = {256, 0, 512, 256};
  ASSERT_TRUE(Paint_Level(*v.Level(0), area, TRectIG(0, 0, 256, 256), p));
  // The first painting only queued the cell. The second one must not start until the loader has
  // finished with it, or it would test the pending state again.
  ASSERT_TRUE(Espera([&] {
    TBlockerCelda b;
    TCeldaRaster_GENERAL* c = Mira(0, 0, 1, b);
    return c != nullptr && !c->Is_Pending() && c->flag_thread_ahora.load() == 0;
  }));
  TDibIG otra;
  TParamsSubTDib p2;
  p2.dib = &otra;
  ASSERT_TRUE(Paint_Level(*v.Level(0), area, TRectIG(0, 0, 256, 256), p2));
  // In level 1 the cell starts at 256 / 2 = 128, and target pixel 10 falls on 10 / 2 = 5.
  EXPECT_EQ(otra.GetPixelIndex(10, 10), Valor(0, 0, 128 + 5, 5));
  EXPECT_TRUE(Hay(0, 0, 1));
}

TEST_F(VisorCache, WithoutThePlaceholderAMissingCellIsLeftAndThePaintingGoesOn) {
  auto& v = Prepara(5000, -3000, true);
  Carga(0, 0, 1);
  fuente->bloquea = true;
  v.display_flags[0] = 0;
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  double const area[4] = {0, 0, 512, 256};
  EXPECT_TRUE(Paint_Level(*v.Level(0), area, TRectIG(0, 0, 512, 256), p));
  // The loaded cell starts at target column 256, so column 300 is its pixel 44. It is drawn
  // although the cell to its left was skipped.
  EXPECT_EQ(salida.GetPixelIndex(300, 10), Valor(256, 0, 44, 10));
  EXPECT_EQ(salida.GetPixelIndex(10, 10), 0u);
  EXPECT_LT(p.calidad_media, 1.0);
  // With it, the grey placeholder stands in.
  v.display_flags[0] = 1;
  TDibIG gris;
  TParamsSubTDib p2;
  p2.dib = &gris;
  EXPECT_TRUE(Paint_Level(*v.Level(0), area, TRectIG(0, 0, 512, 256), p2));
  EXPECT_EQ(gris.GetPixel(10, 10).color, v.placeholder->GetPixel(0, 0).color);
  EXPECT_EQ(gris.GetPixel(255, 255).color, v.placeholder->GetPixel(0, 0).color);
  EXPECT_EQ(gris.GetPixelIndex(300, 10), Valor(256, 0, 44, 10));
}

// Asks for a stop at its first step.
class MonitorQueSePara : public TMonitorProc {
 public:
  // Counts the step first, then cancels; the false result tells the painter to stop.
  bool Incre(int32_t pasos) override {
    TMonitorProc::Incre(pasos);
    Cancelar();
    return false;
  }
};

TEST_F(VisorCache, AStopOfTheMonitorEndsThePaintingWithItsText) {
  auto& v = Prepara(5000, -3000);
  MonitorQueSePara monitor;
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  p.monitor = &monitor;
  double const area[4] = {0, 0, 768, 256};
  EXPECT_FALSE(Paint_Level(*v.Level(0), area, TRectIG(0, 0, 768, 256), p));
  EXPECT_STREQ(p.texto.c_str(), TIdiomaDefGPS::Texto('E', 81).c_str());
  // The area spans three cells, but the stop comes after the first, so the other two are never
  // asked for.
  EXPECT_EQ(fuente->Llamadas(), 1);
}

TEST_F(VisorCache, ABackgroundOnlyViewerQueuesTheCellsARequestWantsNow) {
  auto& v = Prepara(5000, -3000, true);
  v.background_only = 1;
  // A load on this thread would wait here for the test (20 s) and come back loaded.
  fuente->bloquea = true;
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  p.multithread = 0;
  Pinta(TRectIG(0, 0, 256, 256), TRectIG(0, 0, 256, 256), p);
  // The viewer overrides the request's wish for the painting only; the caller's field comes back
  // unchanged.
  EXPECT_EQ(p.multithread, 0);
  // Column 600 / 256 = 2, which is the second cell looked for below.
  EXPECT_EQ(v.GetPixel_Index(600, 10, 1, nullptr, nullptr), kSinValor);
  for (auto [fila, col] : std::vector<std::pair<int, int>>{{0, 0}, {0, 2}}) {
    TBlockerCelda b;
    TCeldaRaster_GENERAL* c = Mira(0, fila, col, b);
    ASSERT_NE(c, nullptr) << col;
    EXPECT_FALSE(c->Is_Loaded()) << col;
  }
}

TEST_F(VisorCache, BadTargetsFail) {
  auto& v = Prepara(5000, -3000);
  TDibIG salida;
  TParamsSubTDib p;
  p.dib = &salida;
  EXPECT_FALSE(Pinta(TRectIG(0, 0, 256, 256), TRectIG(10, 0, 10, 256), p));
  // A target bitmap that cannot be made: a height of 0.
  double const area[4] = {0, 0, 256, 256};
  EXPECT_FALSE(Paint_Level(*v.Level(0), area, TRectIG(0, 0, 256, 0), p));
  EXPECT_STREQ(p.texto.c_str(), "Error creating dib TLevelRaster_BASE::Lee_Zona_Ex, dw=256 dh=0");
  // Without a context the mesh's texture request is copied into the target bitmap.
  TParamsSubTDib p2;
  p2.dib = &salida;
  p2.modo_dibujo = 2;
  EXPECT_TRUE(Pinta(TRectIG(0, 0, 256, 256), TRectIG(0, 0, 256, 256), p2));
}

TEST_F(VisorCache, TheLoadingBarCoversItsShareOfTheLine) {
  TDibIGrasterizable dib;
  ASSERT_TRUE(dib.Crea(200, 100));
  dib.SetAllPixels(TColorIG(255, 255, 255));
  IDC dc;
  dc.BeginPaint(dib);
  Draw_Load_Progress(true, dc, TRectIG(0, 0, 200, 100), 0.5, DString());
  dc.EndPaint();
  // The line runs from 50 to 150 on row 50; the red part to 100.
  uint32_t const rojo = En565(TColorIG(255, 0, 0)).color;
  uint32_t const blanco = En565(TColorIG(255, 255, 255)).color;
  uint32_t const linea = En565(TColorIG()).color;
  // The samples keep at least five pixels away from the ends at 50, 100 and 150, so rounding there
  // cannot change the result.
  EXPECT_EQ(dib.GetPixel(60, 50).color, rojo);
  EXPECT_EQ(dib.GetPixel(95, 50).color, rojo);
  EXPECT_EQ(dib.GetPixel(105, 50).color, linea);
  EXPECT_EQ(dib.GetPixel(145, 50).color, linea);
  EXPECT_EQ(dib.GetPixel(160, 50).color, blanco);
  EXPECT_EQ(dib.GetPixel(30, 50).color, blanco);
  // No bar and no text: nothing.
  dib.SetAllPixels(TColorIG(255, 255, 255));
  dc.BeginPaint(dib);
  Draw_Load_Progress(false, dc, TRectIG(0, 0, 200, 100), 0.5, DString());
  dc.EndPaint();
  EXPECT_EQ(dib.GetPixel(60, 50).color, blanco);
}

TEST_F(VisorCache, In3DTheUnderlayIsPaintedUnlessTheViewInteracts) {
  // Loaded now: no stand-in is asked for, so a coarse cell comes only from the underlay.
  auto& v = Prepara(5000, -3000, false);
  std::vector<std::string> log;
  DC3D dc(&log);
  TParamsSubTDib p;
  p.dc = &dc;
  p.modo_dibujo = 1;
  double const g[10] = {1000, 2900, 0, 0, 3000, 0, 3000, 3000, 0, 3000};
  std::copy(g, g + 10, p.geometria_vista);
  // The interacting pass must come first: cells stay cached, and those of the underlay would spoil
  // the check that the coarser levels are empty.
  dc.interactuando = true;
  ASSERT_TRUE(Pinta(TRectIG(0, 0, 3000, 3000), TRectIG(0, 0, 3000, 3000), p));
  // The driver logs this call when the underlay is painted, so its count tells the two passes
  // apart.
  EXPECT_EQ(std::count(log.begin(), log.end(), "DisableClipPlanes"), 0);
  for (int n = 1; n < v.Num_Levels(); ++n) EXPECT_FALSE(Hay(n, 0, 0) || Hay(n, 1, 0)) << n;
  // The geometry is given back as it was.
  EXPECT_EQ(p.geometria_vista[1], 2900);

  dc.interactuando = false;
  ASSERT_TRUE(Pinta(TRectIG(0, 0, 3000, 3000), TRectIG(0, 0, 3000, 3000), p));
  EXPECT_EQ(std::count(log.begin(), log.end(), "DisableClipPlanes"), 1);
  // Level 0 and, three levels up, its underlay.
  TBlockerCelda b;
  // Which level 3 cells the underlay takes depends on the view, so one found anywhere in the grid
  // is enough.
  bool fondo = false;
  for (int f = 0; f < v.Level(3)->cells_down; ++f) {
    for (int c = 0; c < v.Level(3)->cells_across; ++c) {
      fondo = fondo || Mira(3, f, c, b) != nullptr;
      b.Release();
    }
  }
  EXPECT_TRUE(fondo);
}

}  // namespace
