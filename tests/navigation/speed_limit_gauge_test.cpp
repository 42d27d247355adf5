#include "engine/navigation/speed_limit_gauge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/zoom_scrolls.h"
#include "platform/wintypes.h"
#include "tests/support/lienzo.h"

namespace {

std::atomic<uint32_t> g_tick{1000};
uint32_t Tick() { return g_tick.load(); }

class Gauge : public ::testing::Test {
 protected:
  void SetUp() override {
    Set_Reloj_Vista(&Tick);
    g_tick.store(1000);
    muda_ = TThreadPitidos::Is_Muted();
    TThreadPitidos::Set_Muted(false);
    TThreadPitidos::Set_Hold_For_Tests(true);
    TThreadPitidos::Global().Clear_Queue();
  }
  void TearDown() override {
    TThreadPitidos::Global().Clear_Queue();
    TThreadPitidos::Set_Hold_For_Tests(false);
    TThreadPitidos::Set_Muted(muda_);
    Set_Reloj_Vista(nullptr);
  }
  // Beeps at this tick: how many the queue took (emptied for the next call).
  static int Pitidos(TSpeedLimitGauge& g, uint32_t tick) {
    g_tick.store(tick);
    g.Beep();
    VectorP<TWavConTipo> cola(0, 4, true);
    TThreadPitidos::Global().Copy_Queue(cola);
    TThreadPitidos::Global().Clear_Queue();
    return cola.Count();
  }
  bool muda_ = false;
};

TSpeedLimitGauge Con(int32_t velocidad, int32_t calle, int32_t item, int32_t distancia) {
  TSpeedLimitGauge g;
  g.velocidad = velocidad;
  g.limite_calle = calle;
  g.limite_item = item;
  g.distancia_item = distancia;
  return g;
}

TEST_F(Gauge, BeepsByTheExcess) {
  struct Caso {
    char const* nombre;
    int32_t velocidad, calle, item, distancia;
    int pitidos;
    int32_t tipo;
  };
  std::vector<Caso> const casos = {
      {"4 above the road", 54, 50, 0, 5000, 0, 0},
      {"5 above the road", 55, 50, 0, 5000, 1, 1},
      {"15 above", 65, 50, 0, 5000, 2, 1},
      {"50 above", 100, 50, 0, 5000, 5, 1},
      {"far more above", 400, 50, 0, 5000, 5, 1},
      {"below the road's limit", 40, 50, 0, 5000, 0, 0},
      {"no road limit", 90, 0, 0, 5000, 0, 0},
      {"the item's limit near", 60, 0, 30, 1000, 3, 2},
      {"the item takes the larger road limit", 60, 50, 30, 1000, 1, 2},
      {"an item 2000 m away warns for the road", 60, 50, 30, 2000, 1, 1},
      {"an item 1999 m away", 60, 50, 30, 1999, 1, 2},
      {"an item 499 m behind", 60, 0, 30, -499, 3, 2},
      {"an item 500 m behind warns for the road", 60, 50, 30, -500, 1, 1},
      {"an item without a limit warns for the road", 60, 50, 0, 100, 1, 1},
      {"an item without a limit and no road limit", 60, 0, 0, 100, 0, 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TSpeedLimitGauge g = Con(c.velocidad, c.calle, c.item, c.distancia);
    g_tick.store(5000);
    g.Beep();
    VectorP<TWavConTipo> cola(0, 4, true);
    TThreadPitidos::Global().Copy_Queue(cola);
    TThreadPitidos::Global().Clear_Queue();
    EXPECT_EQ(cola.Count(), c.pitidos);
    EXPECT_EQ(g.tipo_aviso, c.tipo);
    EXPECT_EQ(g.tick_aviso, c.pitidos > 0 ? 5000u : 0u);
    for (int i = 0; i < cola.Count(); ++i) {
      EXPECT_EQ(cola[i].Kind, kWavAlarma);
      EXPECT_STREQ(cola[i].File.c_str(), (TStringNomFitx::Ret_Path_Exe() + "\\blip1.wav").c_str());
    }
  }
}

TEST_F(Gauge, WarningsRepeatAtTheirIntervals) {
  struct Paso {
    uint32_t tick;
    int32_t distancia;
    int32_t calle;
    bool suena;
  };
  struct Caso {
    char const* nombre;
    std::vector<Paso> pasos;
  };
  // Speed 60, item limit 30 (road limit 50 where given).
  std::vector<Caso> const casos = {
      {"an item 1000 m away: every 5000 ms",
       {{1000, 1000, 0, true}, {6000, 1000, 0, false}, {6001, 1000, 0, true}, {11001, 1000, 0, false},
        {11002, 1000, 0, true}}},
      {"an item 200 m away: every 1000 ms", {{1000, 200, 0, true}, {2000, 200, 0, false}, {2001, 200, 0, true}}},
      {"300 m behind the item: every 1500 ms", {{1000, -300, 0, true}, {2500, -300, 0, false}, {2501, -300, 0, true}}},
      {"the road: every 30000 ms", {{1000, 5000, 50, true}, {31000, 5000, 50, false}, {31001, 5000, 50, true}}},
      {"from the road to the item: at once, then the item's interval",
       {{1000, 5000, 50, true}, {1100, 1000, 50, true}, {6100, 1000, 50, false}, {6101, 1000, 50, true}}},
      {"from the item back to the road: at once",
       {{1000, 1000, 50, true}, {1200, 3000, 50, true}, {31200, 3000, 50, false}}},
      {"across the tick's wrap",
       {{0xFFFFF000u, 5000, 50, true}, {0xFFFFF000u + 30000u, 5000, 50, false},
        {0xFFFFF000u + 30001u, 5000, 50, true}}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TSpeedLimitGauge g = Con(60, 0, 30, 0);
    for (Paso const& p : c.pasos) {
      SCOPED_TRACE(p.tick);
      g.distancia_item = p.distancia;
      g.limite_calle = p.calle;
      // The road warning of the road steps: the item there is out of reach.
      if (p.distancia >= 2000) g.limite_item = 30;
      EXPECT_EQ(Pitidos(g, p.tick) > 0, p.suena);
    }
  }
}

TEST_F(Gauge, NoSoundQueueNoBeep) {
  TSpeedLimitGauge g = Con(100, 50, 0, 5000);
  g.Beep(nullptr);
  EXPECT_EQ(g.tipo_aviso, 0);
  EXPECT_EQ(g.tick_aviso, 0u);
  // Without the engine's sound thread none is made for a beep.
  TThreadPitidos::Delete_Global();
  ASSERT_EQ(TThreadPitidos::Existing(), nullptr);
  g.Beep();
  EXPECT_EQ(TThreadPitidos::Existing(), nullptr);
  EXPECT_EQ(g.tipo_aviso, 0);
  TThreadPitidos::Create_Global();
  EXPECT_EQ(Pitidos(g, 2000), 5);
}

TEST_F(Gauge, ScaleAndRows) {
  TSpeedLimitGauge g = Con(50, 80, 30, 0);
  TRectIG const r(5, 10, 25, 110);
  g.Set_Scale(r);
  // lo 20 on the bottom edge, hi 90 on the top.
  EXPECT_EQ(g.Y_Of(90), 10);
  EXPECT_EQ(g.Y_Of(20), 110);
  EXPECT_EQ(g.Y_Of(55), 60);
  // An item limit of 1 and a road limit of 0 do not widen the range; lo never goes below 0.
  g = Con(5, 0, 1, 0);
  g.Set_Scale(r);
  EXPECT_EQ(g.Y_Of(15), 10);
  EXPECT_EQ(g.Y_Of(0), 110);
  g = Con(100, 0, 1, 0);
  g.Set_Scale(r);
  EXPECT_EQ(g.Y_Of(110), 10);
  EXPECT_EQ(g.Y_Of(90), 110);

  g = Con(50, 80, 30, 700);
  g.etiqueta = "700 m";
  g.tipo_aviso = 2;
  g.tick_aviso = 9;
  g.Set_Scale(r);
  g.Reset();
  EXPECT_EQ(g.velocidad, 0);
  EXPECT_EQ(g.limite_calle, 0);
  EXPECT_EQ(g.limite_item, 0);
  EXPECT_EQ(g.distancia_item, 0);
  EXPECT_STREQ(g.etiqueta.c_str(), "");
  EXPECT_EQ(g.factor, 1.0);
  EXPECT_EQ(g.desplazamiento, 0.0);
  EXPECT_EQ(g.tipo_aviso, 0);
  EXPECT_EQ(g.tick_aviso, 0u);
}

// A 16-bit buffer with a drawing context bound to it, on black.
struct Superficie {
  Superficie() : lienzo(100, 150) { dc.rasterizer = &lienzo.r; }
  TColorIG At(int x, int y) const {
    TColorIG c;
    c.Lee16bits_565(lienzo.At(x, y));
    return c;
  }
  Lienzo lienzo;
  IDC dc;
};

// Half the colour over black, as the 16-bit buffer keeps it.
void Medio(TColorIG const& c, int r, int g, int b, char const* que) {
  EXPECT_NEAR(c.Red(), r / 2, 9) << que;
  EXPECT_NEAR(c.Green(), g / 2, 9) << que;
  EXPECT_NEAR(c.Blue(), b / 2, 9) << que;
}

// The black (text) pixels inside a box: the first column and row that hold one and how many there are.
struct Tinta {
  int x = -1;
  int y = -1;
  int n = 0;
};

Tinta Negros(Superficie const& s, TRectIG const& caja) {
  Tinta t;
  for (int y = caja.top; y < caja.bottom; ++y) {
    for (int x = caja.left; x < caja.right; ++x) {
      if (s.lienzo.At(x, y) != 0) continue;
      if (t.x < 0 || x < t.x) t.x = x;
      if (t.y < 0) t.y = y;
      ++t.n;
    }
  }
  return t;
}

// The same text drawn alone in the gauge's font at the rectangle, seen in the box.
Tinta Texto_Solo(char const* texto, TRectIG rect, TRectIG const& caja) {
  Superficie s;
  s.lienzo.Fill(0xFFFF);
  s.dc.SetFontStock(3);
  s.dc.SetBkMode(1);
  s.dc.SetTextColor(TColoresIG::F_Black());
  DString t(texto);
  s.dc.DrawTextW(t.c_str(), t.strlen(), rect, DT_LEFT | DT_NOPREFIX, 0);
  return Negros(s, caja);
}

TEST_F(Gauge, Painting) {
  TRectIG const r(10, 20, 60, 120);
  {
    SCOPED_TRACE("nothing below speed 10, nor in an empty rectangle");
    Superficie s;
    TSpeedLimitGauge g = Con(9, 80, 30, 100);
    g.Paint(s.dc, r);
    g.velocidad = 50;
    g.Paint(s.dc, TRectIG(10, 20, 10, 120));
    g.Paint(s.dc, TRectIG(10, 20, 60, 20));
    EXPECT_EQ(s.lienzo.Cuenta(0x0000), 100 * 150);
    EXPECT_TRUE(s.lienzo.GuardaIntacta());
  }
  {
    SCOPED_TRACE("a grey bar without a road limit, with margins of one fifth");
    Superficie s;
    TSpeedLimitGauge g = Con(50, 0, 0, 5000);
    g.Paint(s.dc, r);
    // The bar spans x 20 to 49 and the whole height.
    Medio(s.At(20, 25), 153, 153, 153, "left column");
    Medio(s.At(49, 119), 153, 153, 153, "right column, bottom row");
    EXPECT_EQ(s.lienzo.At(19, 25), 0x0000);
    EXPECT_EQ(s.lienzo.At(50, 25), 0x0000);
    EXPECT_EQ(s.lienzo.At(35, 19), 0x0000);
    EXPECT_EQ(s.lienzo.At(35, 120), 0x0000);
    // No item: nothing right of the bar.
    for (int x = 50; x < 100; ++x) EXPECT_EQ(s.lienzo.At(x, 60), 0x0000) << x;
  }
  {
    SCOPED_TRACE("blue below and red above the road limit; the speed's line and box");
    Superficie s;
    TSpeedLimitGauge g = Con(50, 80, 0, 5000);
    g.Paint(s.dc, r);
    int const y_limite = g.Y_Of(80);
    int const y = g.Y_Of(50);
    Medio(s.At(45, y_limite + 3), 0, 0, 255, "below the limit");
    Medio(s.At(45, y_limite - 3), 255, 0, 0, "above the limit");
    // The line at the speed crosses the bar in the pen's black.
    EXPECT_EQ(s.lienzo.At(45, y), 0x0000);
    // The box: from the rectangle's left edge to 5 pixels into the bar, 10 above and below the line.
    Medio(s.At(10, y - 10), 0, 255, 0, "box top");
    Medio(s.At(10, y + 9), 0, 255, 0, "box bottom");
    EXPECT_EQ(s.lienzo.At(10, y - 11), 0x0000);
    EXPECT_EQ(s.lienzo.At(10, y + 10), 0x0000);
    EXPECT_EQ(s.lienzo.At(9, y), 0x0000);
    EXPECT_EQ(s.At(24, y - 10).Green() > s.At(25, y - 10).Green(), true);
    // The speed's text, inset by 2 pixels.
    TRectIG const caja(10, y - 10, 26, y);
    Tinta const texto = Negros(s, caja);
    EXPECT_GT(texto.n, 0);
    // Antialiased edges blend with what lies below, so a pixel may differ at the glyphs' rims.
    Tinta const solo = Texto_Solo("50", TRectIG(12, y - 8, 23, y + 8), caja);
    EXPECT_NEAR(texto.x, solo.x, 1);
    EXPECT_NEAR(texto.y, solo.y, 1);
  }
  {
    SCOPED_TRACE("the item's box beyond the rectangle, with its limit and label on two lines");
    Superficie s;
    TSpeedLimitGauge g = Con(50, 80, 30, 700);
    g.etiqueta = "700 m";
    g.Paint(s.dc, r);
    int const y = g.Y_Of(30);
    EXPECT_EQ(s.lienzo.At(25, y), 0x0000);
    // From the rectangle's middle (x 35) to 20 pixels beyond its right edge (x 79), 18 above and below.
    Medio(s.At(79, y - 18), 255, 255, 255, "item box, top right");
    Medio(s.At(79, y + 17), 255, 255, 255, "item box, bottom right");
    Medio(s.At(51, y - 18), 255, 255, 255, "item box, right of the bar");
    EXPECT_EQ(s.lienzo.At(80, y), 0x0000);
    EXPECT_EQ(s.lienzo.At(79, y - 19), 0x0000);
    EXPECT_EQ(s.lienzo.At(79, y + 18), 0x0000);
    EXPECT_EQ(s.At(34, y - 18).Red(), 0);
    EXPECT_GT(s.At(35, y - 18).Red(), 60);
    // Text in both halves of the box, inset by 2 pixels: the limit above, the label below.
    TRectIG const caja(35, y - 18, 80, y + 18);
    Tinta const texto = Negros(s, caja);
    EXPECT_GT(texto.n, 0);
    Tinta const solo = Texto_Solo("30\r\n700 m", TRectIG(37, y - 16, 78, y + 16), caja);
    EXPECT_NEAR(texto.x, solo.x, 1);
    EXPECT_NEAR(texto.y, solo.y, 1);
    // Two lines: below the limit's line only the label draws.
    TRectIG const abajo(35, y + 4, 80, y + 18);
    EXPECT_EQ(Texto_Solo("30", TRectIG(37, y - 16, 78, y + 16), abajo).n, 0);
    EXPECT_GT(Texto_Solo("30\r\n700 m", TRectIG(37, y - 16, 78, y + 16), abajo).n, 0);
    EXPECT_GT(Negros(s, abajo).n, 0);
    EXPECT_TRUE(s.lienzo.GuardaIntacta());
  }
}

}  // namespace
