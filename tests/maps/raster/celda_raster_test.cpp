/*
 * Checks a single raster cell: its load from a scripted source, its progress, errors, value range
 * and filtered images, and also the viewer's shifts and the levels. The fixture gives each test a
 * fresh cache, an unthreaded viewer with 256-pixel cells and one level. Tests either build a cell
 * by hand and load it directly, or ask the cache for it when pins or emptying matter. Time comes
 * from a shared fake clock that moves only when something sleeps through the hooks.
 */
#include "engine/maps/raster/celda_raster.h"

#include <gtest/gtest.h>

#include "engine/graphics/images/filtro_dib.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"

using namespace celdas_prueba;

namespace {

class CeldaRaster : public ::testing::Test {
 protected:
  void SetUp() override {
    cache = std::make_unique<TCacheCeldas_GENERAL>();
    visor = std::make_unique<VisorPrueba>(cache.get(), &fuente, 256, false, 0);
    niveles = Niveles(*visor, 1, 4);
  }
  // Filters are locals of the test bodies and are already gone here, so the viewer's pointer is
  // cleared before the levels and the cache are destroyed. The viewer outlives both, because the
  // level was built on it.
  void TearDown() override {
    visor->filter = nullptr;
    niveles.clear();
    cache.reset();
  }
  // Makes a cell outside the cache, owned by the caller. The rectangle is set by hand for steps of
  // 256: column 1, row 2 covers (256, 512) to (512, 768).
  std::unique_ptr<TCeldaRaster_GENERAL> Celda(int col, int fila) {
    auto c = std::make_unique<TCeldaRaster_GENERAL>(visor.get(), niveles[0].get(), col, fila);
    c->rect = TRectIG(col * 256, fila * 256, (col + 1) * 256, (fila + 1) * 256);
    return c;
  }

  // Declared first so that the hooks and the fake clock are in place before the cache exists and
  // go away after the other members are destroyed.
  Ganchos ganchos{true};
  FuentePrueba fuente;
  std::unique_ptr<TCacheCeldas_GENERAL> cache;
  std::unique_ptr<VisorPrueba> visor;
  std::vector<std::unique_ptr<TLevelRaster_BASE>> niveles;
};

TEST_F(CeldaRaster, ProgressFollowsTheQueueAndTheExpectedLoadTime) {
  struct Caso {
    bool en_cola;
    bool cargando;
    uint32_t esperado;
    uint32_t pasado;
    double progreso;
  };
  // While loading, progress is elapsed over expected time held between 0.02 and 0.97: 500 of 1000
  // gives 0.5, 2000 of 1000 is cut to 0.97 and 0 is raised to 0.02. A queued cell reports 0.02,
  // one neither queued nor loading 1.0.
  for (Caso caso : {Caso{true, false, 0, 0, 0.02}, Caso{false, true, 1000, 500, 0.5}, Caso{false, true, 1000, 2000, 0.97},
                    Caso{false, true, 1000, 0, 0.02}, Caso{false, true, 0, 300, 0.6}, Caso{false, false, 0, 0, 1.0}}) {
    auto c = Celda(0, 0);
    c->queued.store(caso.en_cola ? 1 : 0);
    c->flag_thread_ahora.store(caso.cargando ? 1 : 0);
    c->expected_load_time.store(caso.esperado);
    c->load_start.store(reloj.load() - caso.pasado);
    c->Set_Error_Text("why");
    double p = -1;
    DString texto;
    c->Get_Progress(p, texto);
    EXPECT_DOUBLE_EQ(p, caso.progreso) << caso.pasado;
    EXPECT_EQ(texto, "why");
    c->flag_thread_ahora.store(0);
  }
}

TEST_F(CeldaRaster, DirectAccessNeedsAFullSixteenBitCellOnPowerOfTwoSteps) {
  struct Caso {
    int estrechar;
    int paso;
    uint8_t directo;
  };
  // With estrechar at 1 the source returns a bitmap one pixel narrower than asked, which rules out
  // direct access; so does a step of 200, which is no power of two.
  for (Caso caso : {Caso{0, 256, 1}, Caso{1, 256, 0}, Caso{0, 200, 0}}) {
    fuente.alto_menos = caso.estrechar;
    visor->cell_step_x = visor->cell_step_y = caso.paso;
    visor->Update_Cell_Shifts();
    auto c = Celda(0, 0);
    // Celda assumes steps of 256, so the rectangle is cut to the step of the case.
    c->rect.right = c->rect.left + caso.paso;
    c->rect.bottom = c->rect.top + caso.paso;
    ASSERT_TRUE(c->Load_From_Source(nullptr));
    EXPECT_EQ(c->direct16, caso.directo) << caso.estrechar << " " << caso.paso;
  }
}

TEST_F(CeldaRaster, LoadTurnsTheSourceRowOrderIntoTheViewers) {
  fuente.abajo_arriba = true;
  auto c = Celda(1, 2);
  ASSERT_TRUE(c->Load_From_Source(nullptr));
  EXPECT_TRUE(c->Is_Loaded());
  EXPECT_LT(c->imagen.Height(), 0);
  // Memory row 0 is the top row now.
  EXPECT_EQ(c->imagen.GetPixelIndex(3, 0), Valor(256, 512, 3, 0));
  // 768 + 2560 + 5 + 7 * 255 = 5118; with the rows still flipped this pixel would hold row 0's
  // value, 3333.
  EXPECT_EQ(c->imagen.GetPixelIndex(5, 255), Valor(256, 512, 5, 255));
  EXPECT_DOUBLE_EQ(std::atomic_ref<double>(visor->last_tile_scale).load(), 2.5);
  EXPECT_GT(c->Memory_Of_Cell(), 256 * 256 * 2);
}

TEST_F(CeldaRaster, FailedLoadKeepsTheSourceTextOrTheDefault) {
  fuente.fallos[{0, 0}] = "Server busy";
  // Failures are keyed by the left and top of the source rectangle, so this one belongs to column
  // 1, row 0.
  fuente.fallos[{256, 0}] = "";
  auto a = Celda(0, 0);
  auto b = Celda(1, 0);
  EXPECT_FALSE(a->Load_From_Source(nullptr));
  EXPECT_FALSE(b->Load_From_Source(nullptr));
  EXPECT_EQ(a->Error_Text(), "Server busy");
  EXPECT_EQ(b->Error_Text(), "Error Reading Tile Image");
  EXPECT_FALSE(a->Is_Loaded());
  EXPECT_TRUE(a->Has_Failed());
}

TEST_F(CeldaRaster, ValueRangeLooksAtPositiveHeightsOfSixteenBitCellsOnly) {
  struct Caso {
    int bpp;
    std::vector<int> valores;
    bool ok;
    int32_t minimo;
    int32_t maximo;
  };
  // Without a positive pixel the call still succeeds but gives an inverted range, 32767 to -1000,
  // so a true result alone does not mean that heights were found.
  for (Caso const& caso : {Caso{16, {0, -5, -9999, 0}, true, 32767, -1000}, Caso{16, {0, 12, 3000, -7}, true, 12, 3000},
                           Caso{8, {1, 2, 3, 4}, false, 0, 0}}) {
    auto c = Celda(0, 0);
    ASSERT_TRUE(c->imagen.Crea(2, -2, caso.bpp));
    // Negative heights go in as 16-bit two's complement: -5 is stored as 65531 and has to be read
    // back as signed.
    for (int i = 0; i < 4; ++i) c->imagen.SetPixel(i % 2, i / 2, caso.valores[i] & 0xFFFF);
    int32_t mn = 0, mx = 0;
    EXPECT_FALSE(c->Cell_Value_Range(mn, mx)) << "not loaded";
    c->loaded.store(1);
    EXPECT_EQ(c->Cell_Value_Range(mn, mx), caso.ok);
    if (caso.ok) {
      EXPECT_EQ(mn, caso.minimo);
      EXPECT_EQ(mx, caso.maximo);
    }
  }
}

// Shifts every pixel by one, or fails on demand; looks at the pins of the neighbours it is given.
class FiltroPrueba : public TFiltroDib {
 public:
  bool Needs_Neighbours(int) override { return vecinos; }
  bool Apply(TDibIG const& origen, TDibIG& destino, VectorP<TDibIG>* lista, double escala, TMonitorProc*,
             int) override {
    ++llamadas;
    ultima_escala = escala;
    if (lista != nullptr) {
      for (int i = 0; i < lista->Count(); ++i) vecinos_vistos += lista->Exists(i) ? 1 : 0;
      // Pins are counted while the filter runs, because they are released again once it returns.
      for (auto* c : a_mirar) pines_vistos += c->blocked_use.load() >= 1 ? 1 : 0;
    }
    if (falla) return false;
    return destino.Crea(origen.Width(), origen.Height(), 16);
  }
  int Accepts(TDibIG const&) override { return 1; }
  bool vecinos = false;
  bool falla = false;
  int llamadas = 0;
  int vecinos_vistos = 0;
  int pines_vistos = 0;
  double ultima_escala = 0;
  std::vector<TCeldaRaster_GENERAL*> a_mirar;
};

TEST_F(CeldaRaster, WithoutFilterBothKindsGiveThePlainImage) {
  auto c = Celda(0, 0);
  ASSERT_TRUE(c->Load_From_Source(nullptr));
  EXPECT_EQ(c->Get_Filtered_Image(true, nullptr, 1), &c->imagen);
  EXPECT_EQ(c->Get_Filtered_Image(true, nullptr, 2), &c->imagen);
}

TEST_F(CeldaRaster, FilterFailureLeavesNoFilteredImage) {
  FiltroPrueba filtro;
  // Set before the load, which then builds the first filtered image itself.
  visor->Set_Filter(&filtro);
  auto c = Celda(0, 0);
  ASSERT_TRUE(c->Load_From_Source(nullptr));
  ASSERT_NE(c->filtrada1, nullptr);
  EXPECT_EQ(c->Get_Filtered_Image(false, nullptr, 1), c->filtrada1);
  filtro.falla = true;
  // Marks the existing filtered image as out of date, so the next request runs the filter again;
  // when that fails, the old image is dropped and the plain one returned.
  c->refresh1 = 1;
  EXPECT_EQ(c->Get_Filtered_Image(true, nullptr, 1), &c->imagen);
  EXPECT_EQ(c->filtrada1, nullptr);
  EXPECT_EQ(c->Get_Filtered_Image(true, nullptr, 2), &c->imagen);
  EXPECT_EQ(c->filtrada2, nullptr);
}

TEST_F(CeldaRaster, FilterThatWantsNeighboursGetsThemPinned) {
  FiltroPrueba filtro;
  TParamsSubTDib p;
  p.multithread = 0;
  for (auto [f, col] : std::vector<std::pair<int, int>>{{0, 1}, {2, 1}, {1, 0}, {1, 2}}) {
    // This blocker ends with each pass of the loop, so pins seen later by the filter are not left
    // over from here.
    TBlockerCelda b;
    filtro.a_mirar.push_back(cache->Busca_o_Crea(niveles[0].get(), f, col, p, b));
  }
  // The filter is installed only after the four neighbours have loaded, so their own loads add
  // nothing to its counts.
  filtro.vecinos = true;
  visor->Set_Filter(&filtro);
  TBlockerCelda b;
  TCeldaRaster_GENERAL* centro = cache->Busca_o_Crea(niveles[0].get(), 1, 1, p, b);
  ASSERT_NE(centro, nullptr);
  EXPECT_EQ(filtro.vecinos_vistos, 4);
  EXPECT_EQ(filtro.pines_vistos, 4);
  // The filter gets a scale equal to that of level 0, 1 << 0, and not the 2.5 reported by the
  // source.
  EXPECT_DOUBLE_EQ(filtro.ultima_escala, 1.0);
  // Let go after the filter ran.
  for (auto* c : filtro.a_mirar) EXPECT_EQ(c->blocked_use.load(), 0);
  // Resetting the viewer's filter drops the filtered images of its cells.
  ASSERT_NE(centro->filtrada1, nullptr);
  visor->Reset_Filter();
  EXPECT_EQ(centro->filtrada1, nullptr);
  EXPECT_EQ(centro->filtered_stale.load(), 1);
}

TEST_F(CeldaRaster, ViewerBaseSharesOnePlaceholderAndComputesShifts) {
  VisorPrueba otro(cache.get(), &fuente, 256, false, 0);
  EXPECT_EQ(otro.placeholder, visor->placeholder);
  ASSERT_NE(otro.placeholder, nullptr);
  EXPECT_EQ(otro.placeholder->Width(), 64);
  EXPECT_EQ(otro.placeholder->Height(), -64);
  // 5-6-5 keeps the grey to within a step of 8.
  EXPECT_NEAR(otro.placeholder->GetPixel(10, 10).Red(), 153, 8);
  struct Caso {
    int x, y, sx, sy;
  };
  // The shifts are base-two logarithms, 256 to 8 and 128 to 7. One side that is no power of two
  // sets both to 0, the same result as steps of 1.
  for (Caso caso : {Caso{256, 128, 8, 7}, Caso{1, 1, 0, 0}, Caso{256, 200, 0, 0}}) {
    otro.cell_step_x = caso.x;
    otro.cell_step_y = caso.y;
    otro.Update_Cell_Shifts();
    EXPECT_EQ(otro.shift_x, caso.sx) << caso.x;
    EXPECT_EQ(otro.shift_y, caso.sy) << caso.y;
  }
  EXPECT_EQ(otro.Get_Size().cx, 256);
  EXPECT_TRUE(otro.Consulta_6());
  EXPECT_FALSE(otro.Consulta_31());
  EXPECT_TRUE(otro.Consulta_32());
}

TEST_F(CeldaRaster, LevelsTakeRisingSerialsAndEmptyThemselvesInTheCache) {
  TLevelRaster_BASE a(visor.get());
  TLevelRaster_BASE b(visor.get());
  EXPECT_EQ(b.serial, a.serial + 1);
  EXPECT_EQ(a.width, -1);
  a.cells_across = a.cells_down = 2;
  a.scale = 1;
  TParamsSubTDib p;
  p.multithread = 0;
  {
    // The blocker's scope closes before the level is emptied, so the cell is no longer held by
    // then.
    TBlockerCelda x;
    ASSERT_NE(cache->Busca_o_Crea(&a, 1, 1, p, x), nullptr);
  }
  EXPECT_EQ(cache->Count(), 1);
  a.Vacia();
  EXPECT_EQ(cache->Count(), 0);
  EXPECT_EQ(a.cells_across, 0);
}

}  // namespace
