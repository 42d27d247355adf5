/*
 * Drives the panning, zooming, pinching and box-selection logic of TZoomScrolls with scripted
 * pointer events on a simulated clock. Corre sets the clock, passes events to the view and steps
 * the inertia; the overrides in Vista turn the resulting calls into text lines, and the tests
 * compare those lines and the public state. The clock and the friction setting are global, so the
 * fixture sets them before a test and puts them back afterwards. The drawing tests add a small
 * 16-bit surface and read its pixels.
 */
#include "engine/graphics/zoom_scrolls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

// The view takes its clock as a plain function pointer, which can carry no state, so the simulated
// time lives in a global. It is 32 bits wide and wraps, which one of the tests relies on.
uint32_t g_ahora = 0;
uint32_t Reloj() { return g_ahora; }

// Six significant digits without trailing zeros: 10.0 is logged as 10, and small rounding noise
// disappears. Expected texts with computed numbers go through this same function, so both sides
// round alike.
std::string F(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

std::string R(TRectIG const& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

// A dash means that no options were passed. Otherwise the digits are first, now and skip in that
// order, so 001 has only skip set and 010 only now.
std::string O(TRepaintOptions const* o) {
  if (o == nullptr) return "-";
  return std::to_string(o->first) + std::to_string(o->now) + std::to_string(o->skip);
}

// A map context over a plain affine world, screen = world x scale + offset, that records every call.
class Vista : public TZoomScrolls {
 public:
  // Events that carry mode 0 fall back to this mode, so a plain press and move pans. The box tests
  // assign another default before their first event.
  Vista() { default_mode = kModoArrastre; }

  void On_Begin_Zoom() override { log.push_back("On_Begin_Zoom"); }
  void On_Zoom_Box(TRectIG const& box, bool big) override {
    log.push_back("On_Zoom_Box " + R(box) + " " + std::to_string(big));
  }
  void On_Zoom_Box_Done(bool zoomed) override { log.push_back("On_Zoom_Box_Done " + std::to_string(zoomed)); }
  void Scroll_By_Vector(vector2D const& v, bool gesture, TRepaintOptions const* options) override {
    log.push_back("Scroll_By_Vector " + F(v.x) + " " + F(v.y) + " " + std::to_string(gesture) + " " + O(options));
    // The base version has to run as well: it keeps scroll_extent and scroll_offset up to date and
    // goes on to Move_View, which is why a scroll leaves two lines in the log.
    TZoomScrolls::Scroll_By_Vector(v, gesture, options);
  }
  void Move_View(vector3D const& d, bool gesture, TRepaintOptions const* options) override {
    log.push_back("Move_View " + F(d.x) + " " + F(d.y) + " " + F(d.z) + " " + std::to_string(gesture) + " " +
                  O(options));
    // The shift is in screen pixels, so it is added to the offset unscaled; z, the tilt, has no
    // place in this flat world and is only logged.
    offset = offset + vector2D(d.x, d.y);
  }
  void Rotate_View(vector2D const& delta, bool direct) override {
    log.push_back("Rotate_View " + F(delta.x) + " " + F(delta.y) + " " + std::to_string(direct));
  }
  void End_Interaction(bool repaint) override { log.push_back("End_Interaction " + std::to_string(repaint)); }
  void Zoom_View(float factor, vector2D const& shift, float rotation) override {
    log.push_back("Zoom_View " + F(factor) + " " + F(shift.x) + " " + F(shift.y) + " " + F(rotation));
    // Kept in full precision because the log holds only six digits. The factor and shift are
    // logged but not applied, so a pinch leaves scale and offset as they were.
    rotacion = rotation;
  }
  void Update_Map_Rect() override {
    // Reads rect at the time of the call, so a test may assign another rectangle after
    // construction. The centre is halved in integers.
    map_rect = rect;
    Screen_To_World(TPointIG((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2), world_centre);
  }
  void On_Select_Box(TRectIG const& box) override { log.push_back("On_Select_Box " + R(box)); }
  void On_Select_Done(TRectIG const& box, TPointIG const& p) override {
    log.push_back("On_Select_Done " + R(box) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
  // About the map rectangle's centre, as the map view scales about its target.
  void Scale_View(float factor, TRepaintOptions const* options) override {
    log.push_back("Scale_View " + F(factor) + " " + O(options));
    vector2D const c((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    vector2D w;
    // The world point under the centre must be read before scale changes. The new offset then
    // solves c = w * scale + offset, which keeps that point on its pixel.
    Pantalla_A_Mundo(c, w);
    scale *= factor;
    offset = c - w * scale;
  }
  void Reset_Scroll_X(int a, int b, int c, double d) override {
    log.push_back("Reset_Scroll_X " + std::to_string(a) + std::to_string(b) + std::to_string(c) + " " + F(d));
  }
  void Reset_Scroll_Y(int a, int b, int c, double d) override {
    log.push_back("Reset_Scroll_Y " + std::to_string(a) + std::to_string(b) + std::to_string(c) + " " + F(d));
  }
  void Screen_To_World(TPointIG const& pixel, vector2D& world) override {
    Pantalla_A_Mundo(vector2D(pixel.x, pixel.y), world);
  }
  void World_To_Screen(vector2D const& world, vector2D& screen) override { screen = world * scale + offset; }
  // Converting to a pixel cuts the fraction towards zero, whereas World_To_Screen keeps it.
  void World_To_Pixel(vector2D const& world, TPointIG& pixel) override { pixel = TPointIG(world * scale + offset); }
  void On_Zoom_Rect(TRectIG const& r) override { log.push_back("On_Zoom_Rect " + R(r)); }
  void PlacePointAt(vector3D const& world, TPointIG const* pixel, float s, TRepaintOptions const* options) override {
    log.push_back("PlacePointAt " + F(world.x) + " " + F(world.y) + " " + F(world.z) + " " +
                  (pixel ? std::to_string(pixel->x) + "," + std::to_string(pixel->y) : "centre") + " " + F(s) + " " +
                  O(options));
    // A null pixel stands for the centre of the rectangle.
    vector2D const target = pixel ? vector2D(pixel->x, pixel->y)
                                  : vector2D((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // Puts the world point on the target at the current scale; s is logged and does not change the
    // scale.
    offset = target - vector2D(world.x, world.y) * scale;
  }

  // The inverse of A_Pantalla, so scale must not be zero. With the initial scale 2 and offset
  // (100, 50), pixel (50, 30) is world (-25, -10).
  void Pantalla_A_Mundo(vector2D const& p, vector2D& w) const { w = (p - offset) / scale; }
  vector2D A_Pantalla(vector2D const& w) const { return w * scale + offset; }

  // Calls whose text starts so.
  int Cuenta(std::string const& inicio) const {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // short prefix gathers several calls: On_Zoom_Box also counts On_Zoom_Box_Done.
    for (auto const& s : log) n += s.rfind(inicio, 0) == 0;
    return n;
  }

  std::vector<std::string> log;
  // Twice as wide as high, with the world's origin on the centre pixel (100, 50) through the
  // offset below. The expected numbers in the tests build on these values.
  TRectIG rect{0, 0, 200, 100};
  double scale = 2.0;
  vector2D offset{100.0, 50.0};
  float rotacion = 0.0f;
};

// One pointer event or timer tick at a tick of the view's clock.
struct Evento {
  enum Tipo { kDown, kMove, kUp, kTick } tipo;
  uint32_t t;
  int x = 0;
  int y = 0;
  int index = 0;
  // The mode override of a down or move, the tolerance of an up.
  int extra = 0;
  bool inercia = false;
};

// The mode travels in extra, the field that Up uses for its tolerance; Corre reads it according to
// the event's type.
Evento Down(uint32_t t, int x, int y, int index = 0, int mode = 0) { return {Evento::kDown, t, x, y, index, mode}; }
Evento Move(uint32_t t, int x, int y, bool inercia = false, int index = 0) {
  return {Evento::kMove, t, x, y, index, 0, inercia};
}
Evento Up(uint32_t t, int x, int y, int tolerance = 0, bool inercia = false) {
  return {Evento::kUp, t, x, y, 0, tolerance, inercia};
}
// The remaining members take their default values; a tick uses only its time.
Evento Tick(uint32_t t) { return {Evento::kTick, t}; }

class ZoomScrollsTest : public ::testing::Test {
 protected:
  // Runs before each test, so every one starts at tick 1000 with the default friction, whatever a
  // previous test left in the global configuration.
  void SetUp() override {
    Set_Reloj_Vista(&Reloj);
    g_ahora = 1000;
    TConfig::Global().Friction_Inertial_Panning = 12;
  }
  void TearDown() override {
    // The clock pointer and the setting outlive the test, so both are put back for tests that run
    // later in the same program.
    Set_Reloj_Vista(nullptr);
    TConfig::Global().Friction_Inertial_Panning = 12;
  }

  // The result of the last down, move or up.
  static bool Corre(Vista& v, std::vector<Evento> const& eventos) {
    // Only moves and releases assign the result; a list made of presses and ticks returns false.
    bool r = false;
    for (Evento const& e : eventos) {
      // The clock must be set before the call: the pointer methods receive no time and take it
      // from the clock, while Inertial_Step gets its tick as an argument.
      g_ahora = e.t;
      TPointIG const p(e.x, e.y);
      switch (e.tipo) {
        case Evento::kDown:
          v.MouseDown(e.index, p, 0.0, 0.0, e.extra);
          break;
        case Evento::kMove:
          r = v.MouseMove(e.index, p, true, e.extra, e.inercia);
          break;
        case Evento::kUp:
          r = v.MouseUp(e.index, p, e.extra, e.inercia);
          break;
        case Evento::kTick:
          v.Inertial_Step(e.t, 10);
          break;
      }
    }
    return r;
  }

  // A drag to the right at `rapidez` px/ms: a move and a tick every 20 ms for 100 ms, released where
  // the finger was last. With `inercia_al_mover` the moves already let the inertia carry the view.
  static bool Arrastra(Vista& v, double rapidez, bool inercia_al_mover, uint32_t t0 = 1000) {
    std::vector<Evento> e{Down(t0, 20, 50)};
    int x = 20;
    for (int k = 1; k <= 5; ++k) {
      // Computed from the start rather than added up, so rounding does not accumulate. At 0.3
      // px/ms the finger advances 6 px every 20 ms, at 0.05 just 1 px.
      x = 20 + static_cast<int>(std::lround(rapidez * 20 * k));
      e.push_back(Move(t0 + 20 * k, x, 50, inercia_al_mover));
      e.push_back(Tick(t0 + 20 * k));
    }
    // The release falls on the last move's tick and position, so it adds neither distance nor time
    // to the measured speed, and it permits a glide in both variants.
    e.push_back(Up(t0 + 100, x, 50, 0, true));
    return Corre(v, e);
  }
};

TEST_F(ZoomScrollsTest, DragWithoutInertiaScrollsByEachDelta) {
  Vista v;
  v.scroll_extent = TRectIG(0, 0, 400, 300);
  bool r = Corre(v, {Down(1000, 100, 50), Move(1010, 110, 50), Move(1020, 130, 60), Up(1030, 130, 60)});
  EXPECT_TRUE(r);
  // Deltas run from the previous event, not from the press: 100 to 110 gives 10, then 110 to 130
  // gives 20.
  std::vector<std::string> esperado{"Scroll_By_Vector 10 0 1 -", "Move_View 10 0 0 1 -",
                                    "Scroll_By_Vector 20 10 1 -", "Move_View 20 10 0 1 -", "End_Interaction 1"};
  EXPECT_EQ(v.log, esperado);
  // The extent moves with the map by the sum of the deltas, (30, 10), and scroll_offset takes the
  // same sum with the opposite sign.
  EXPECT_EQ(v.scroll_extent, TRectIG(30, 10, 430, 310));
  EXPECT_EQ(v.scroll_offset.x, -30.0);
  EXPECT_EQ(v.scroll_offset.y, -10.0);
  EXPECT_EQ(v.move_count, 2);
  // The release at 1030 does not count as a move, so the tick stays at the last move.
  EXPECT_EQ(v.last_move_tick, 1020u);
  EXPECT_EQ(v.drag_start.x, TZoomScrolls::kSinArrastre);
  EXPECT_FALSE(v.inertia_running);
  // The drag is over: a pressed move without a new pointer-down pans nothing.
  v.log.clear();
  EXPECT_FALSE(v.MouseMove(0, TPointIG(150, 60), true, 0, false));
  EXPECT_TRUE(v.log.empty());
}

TEST_F(ZoomScrollsTest, DragWithinTheToleranceIsNoMoveAndLeavesNoInertia) {
  // The finger ends (3, 1) from the press. A tolerance of 2 makes that a move and a tolerance of 3
  // does not, so the limit itself still counts as standing still.
  struct Caso {
    bool inercia;
    int tolerancia;
    bool movido;
  } casos[] = {{false, 8, false}, {true, 8, false}, {false, 2, true}, {false, 3, false}};
  for (Caso const& c : casos) {
    Vista v;
    bool r = Corre(v, {Down(1000, 100, 50), Move(1030, 103, 51, c.inercia), Tick(1030), Tick(1060),
                       Up(1060, 103, 51, c.tolerancia, c.inercia)});
    EXPECT_EQ(r, c.movido) << c.inercia << " " << c.tolerancia;
    ASSERT_FALSE(v.log.empty());
    // The release returns the same answer that it hands to End_Interaction.
    EXPECT_EQ(v.log.back(), "End_Interaction " + std::to_string(c.movido)) << c.inercia << " " << c.tolerancia;
    EXPECT_EQ(v.Cuenta("End_Interaction"), 1);
    EXPECT_FALSE(v.inertia_running);
    EXPECT_EQ(v.drag_start.x, TZoomScrolls::kSinArrastre);
    // No glide afterwards.
    v.log.clear();
    v.Inertial_Step(1100, 10);
    EXPECT_TRUE(v.log.empty());
  }
}

TEST_F(ZoomScrollsTest, ReleaseSpeedDecidesTheGlide) {
  // Friction of the default setting: (12 + 50) x 4e-6 px/ms^2.
  double const friccion = 62 * 4e-6;
  // Three ranges of release speed: 0.05 px/ms is too slow to glide, 0.3 is kept as it is, and 2.0
  // is cut to 0.4.
  struct Caso {
    double rapidez;
    bool desliza;
    double al_soltar;
  } casos[] = {{0.05, false, 0}, {0.3, true, 0.3}, {2.0, true, 0.4}};
  for (bool inercia_al_mover : {true, false}) {
    for (Caso const& c : casos) {
      Vista v;
      bool r = Arrastra(v, c.rapidez, inercia_al_mover);
      std::string const caso = std::to_string(c.rapidez) + (inercia_al_mover ? " following" : " direct");
      EXPECT_EQ(static_cast<bool>(v.inertia_running), c.desliza) << caso;
      if (c.desliza) {
        // Following the finger, the last step of the drag already slowed it for 20 ms.
        double const esperada = inercia_al_mover ? c.al_soltar - friccion * 20 : c.al_soltar;
        EXPECT_NEAR(v.speed, esperada, 1e-6) << caso;
        EXPECT_GT(v.velocity.x, 0.0) << caso;
        EXPECT_EQ(v.velocity.y, 0.0) << caso;
        // Friction points against the velocity, hence the negative sign for a drag to the right.
        EXPECT_NEAR(v.friction.x, -friccion, 1e-10) << caso;
        EXPECT_EQ(v.Cuenta("End_Interaction"), 0) << caso;
        // A glide started by the release says so; one that began with the drag goes on silently.
        EXPECT_EQ(r, !inercia_al_mover) << caso;
      } else {
        EXPECT_TRUE(r) << caso;
        EXPECT_EQ(v.log.back(), "End_Interaction 1") << caso;
        // After this the loop further down finds an empty log for the slow drags, so it examines
        // only the cases that glide.
        v.log.clear();
        v.Inertial_Step(1200, 10);
        EXPECT_TRUE(v.log.empty()) << caso;
      }
      if (inercia_al_mover) {
        // While following the finger the view moved only through the inertia's steps, which ask for
        // no repaint of their own.
        for (auto const& s : v.log) {
          if (s.rfind("Scroll_By_Vector", 0) == 0) {
            // The text is the gesture flag followed by the options with only skip set. A direct
            // pan would end in a dash instead.
            EXPECT_NE(s.find(" 1 001"), std::string::npos) << s;
          }
        }
      }
    }
  }
}

TEST_F(ZoomScrollsTest, InertiaSlowsByTheFrictionSettingAndStepsAtMost300Ms) {
  // The friction is (setting + 50) x 4e-6, with negative settings counted as 0: 12 gives 62 x
  // 4e-6, and -50 and -1000 both give 50 x 4e-6. Even the highest setting here leaves some speed
  // after both steps, so no case stops early.
  struct Caso {
    int ajuste;
    double friccion;
  } casos[] = {{12, 62 * 4e-6}, {0, 50 * 4e-6}, {-50, 50 * 4e-6}, {-1000, 50 * 4e-6}, {100, 150 * 4e-6}};
  for (Caso const& c : casos) {
    TConfig::Global().Friction_Inertial_Panning = c.ajuste;
    Vista v;
    ASSERT_TRUE(Arrastra(v, 0.3, false));
    ASSERT_TRUE(v.inertia_running);
    EXPECT_EQ(v.last_inertia_tick, 1100u);
    v.log.clear();
    v.Inertial_Step(1200, 10);
    // Friction is taken off before the view moves, so the step covers the reduced speed times the
    // time. With setting 12 that is 0.2752 px/ms x 100 ms = 27.52 px.
    double const tras_100 = 0.3 - c.friccion * 100;
    EXPECT_NEAR(v.speed, tras_100, 1e-6) << c.ajuste;
    ASSERT_EQ(v.log.size(), 2u);
    EXPECT_EQ(v.log[0], "Scroll_By_Vector " + F(tras_100 * 100) + " 0 1 001") << c.ajuste;
    // The drag contributes five moves of 6 px, which is 0.3 x 100, and the glide adds its first
    // step.
    EXPECT_NEAR(v.scroll_offset.x, -(0.3 * 100 + tras_100 * 100), 1e-6) << c.ajuste;
    // A tick 800 ms late moves on by 300 ms of motion only.
    v.log.clear();
    v.Inertial_Step(2000, 10);
    double const tras_300 = tras_100 - c.friccion * 300;
    EXPECT_NEAR(v.speed, tras_300, 1e-6) << c.ajuste;
    EXPECT_EQ(v.log[0], "Scroll_By_Vector " + F(tras_300 * 300) + " 0 1 001") << c.ajuste;
    // The tick advances to the real time, not to 1500, so the 500 ms left out are not made up by a
    // later step.
    EXPECT_EQ(v.last_inertia_tick, 2000u);
  }
}

TEST_F(ZoomScrollsTest, GlideDecaysToAStopAndEndsOnce) {
  Vista v;
  ASSERT_TRUE(Arrastra(v, 0.3, false));
  int pasos = 0;
  // The step limit keeps the test finite should the glide not come to rest.
  for (uint32_t t = 1120; v.inertia_running && pasos < 1000; t += 20, ++pasos) v.Inertial_Step(t, 10);
  EXPECT_FALSE(v.inertia_running);
  // 0.3 px/ms at 2.48e-4 px/ms^2 lasts about 1210 ms: some 60 steps of 20 ms.
  EXPECT_NEAR(pasos, 61, 2);
  EXPECT_EQ(v.Cuenta("End_Interaction 1"), 1);
  EXPECT_EQ(v.log.back(), "End_Interaction 1");
  // The drag goes right, so a negative x would mean that friction had carried the speed past zero
  // and turned the glide back.
  for (auto const& s : v.log) EXPECT_EQ(s.find("Scroll_By_Vector -"), std::string::npos) << s;
  EXPECT_EQ(v.drag_start.x, TZoomScrolls::kSinArrastre);
  // Nothing glides after the end: further ticks are silent.
  v.log.clear();
  v.Inertial_Step(5000, 10);
  v.Inertial_Step(9000, 10);
  EXPECT_TRUE(v.log.empty());
}

TEST_F(ZoomScrollsTest, APauseEndsTheGlideAlsoAcrossTheWrap) {
  // The glide survives a pause of exactly 1000 ms and ends at 1001. Starting at 0xFFFFFF00 the
  // release is 156 ticks before the wrap, so a pause of 300 ends at tick 144. The pause of -10
  // requires a signed difference, since read as unsigned it would be a very long pause.
  struct Caso {
    uint32_t inicio;
    int64_t pausa;
    bool sigue;
  } casos[] = {{1000, 1500, false},      {1000, 1000, true},       {1000, 1001, false},
               {0xFFFFFF00u, 1500, false}, {0xFFFFFF00u, 300, true}, {1000, -10, true}};
  for (Caso const& c : casos) {
    Vista v;
    ASSERT_TRUE(Arrastra(v, 0.3, false, c.inicio));
    uint32_t const soltado = c.inicio + 100;
    v.log.clear();
    // The sum is made in 64 bits and cut to 32, which yields the wrapped tick and also allows the
    // negative pause.
    v.Inertial_Step(static_cast<uint32_t>(soltado + c.pausa), 10);
    std::string const caso = std::to_string(c.inicio) + " +" + std::to_string(c.pausa);
    EXPECT_EQ(static_cast<bool>(v.inertia_running), c.sigue) << caso;
    if (c.sigue) {
      EXPECT_EQ(v.Cuenta("End_Interaction"), 0) << caso;
      // A tick older than the last step moves nothing.
      EXPECT_EQ(v.Cuenta("Scroll_By_Vector"), c.pausa > 0 ? 1 : 0) << caso;
    } else {
      // A single line: the pause ends the interaction without a last scroll.
      EXPECT_EQ(v.log, std::vector<std::string>{"End_Interaction 1"}) << caso;
      EXPECT_EQ(v.speed, 0.0f) << caso;
      EXPECT_EQ(v.velocity.x, 0.0) << caso;
    }
  }
}

TEST_F(ZoomScrollsTest, ASampleAgainstTheMotionStopsTheInertia) {
  Vista v;
  // The tick after each move is what takes the sample, and two moves of 6 px to the right leave a
  // running inertia.
  Corre(v, {Down(1000, 20, 50), Move(1020, 26, 50, true), Tick(1020), Move(1040, 32, 50, true), Tick(1040)});
  ASSERT_TRUE(v.inertia_running);
  v.log.clear();
  // The finger turns back: the glide stops at once and is marked stopped, and the drag pans directly.
  Corre(v, {Move(1060, 26, 50, true), Tick(1060)});
  EXPECT_FALSE(v.inertia_running);
  EXPECT_TRUE(v.inertia_stopped);
  // The finger is still down, so stopping the inertia does not end the interaction. The step back
  // from 32 to 26 moves nothing either.
  EXPECT_TRUE(v.log.empty());
  EXPECT_TRUE(Corre(v, {Move(1080, 14, 50, true)}));
  // The delta is 14 - 26 = -12, counted from the sample that stopped the inertia.
  EXPECT_EQ(v.log, std::vector<std::string>({"Scroll_By_Vector -12 0 1 -", "Move_View -12 0 0 1 -"}));
  // This release permits inertia and the last move covered 12 px in 20 ms, yet no glide follows:
  // once stopped, inertia stays off until the next press clears the mark.
  EXPECT_TRUE(Corre(v, {Up(1100, 14, 50, 0, true)}));
  EXPECT_EQ(v.log.back(), "End_Interaction 1");
  EXPECT_FALSE(v.inertia_running);
  // A new gesture starts afresh.
  Corre(v, {Down(2000, 20, 50)});
  EXPECT_FALSE(v.inertia_stopped);
}

TEST_F(ZoomScrollsTest, AReversalAfterTheLiftEndsTheInteraction) {
  Vista v;
  // Released quickly after the finger turned back: the last sample, taken on the next tick, is
  // against the glide.
  bool r = Corre(v, {Down(1000, 20, 50), Move(1020, 30, 50, true), Tick(1020), Move(1040, 40, 50, true),
                     Tick(1040), Move(1060, 30, 50, true), Up(1060, 30, 50, 0, true)});
  // The glide began during the drag and simply continues, so the release returns false although
  // the finger had already turned back; no tick has sampled that move yet.
  EXPECT_FALSE(r);
  ASSERT_TRUE(v.inertia_running);
  v.log.clear();
  v.Inertial_Step(1080, 10);
  EXPECT_FALSE(v.inertia_running);
  // With the finger lifted no later event could close the gesture, so here the stop itself has to
  // report the end, unlike a stop while the finger is down.
  EXPECT_EQ(v.log, std::vector<std::string>{"End_Interaction 1"});
  EXPECT_EQ(v.drag_start.x, TZoomScrolls::kSinArrastre);
}

TEST_F(ZoomScrollsTest, DragStateAndMouseDownResetTheGesture) {
  Vista v;
  Corre(v, {Down(500, 7, 9), Move(530, 12, 15, true)});
  bool pressed = false;
  TPointIG last;
  uint32_t tick = 0;
  v.Get_Drag_State(pressed, last, tick);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(last, TPointIG(12, 15));
  EXPECT_EQ(tick, 530u);
  EXPECT_TRUE(v.inertia_running);
  // The first move that permits inertia sets the start marker and records its own tick, 530, not
  // the press at 500. The next step replaces the marker with the time since then, 560 - 530 = 30.
  EXPECT_EQ(v.inertia_phase, TZoomScrolls::kFaseInicio);
  EXPECT_EQ(v.gesture_start_tick, 530u);
  v.Inertial_Step(560, 10);
  EXPECT_EQ(v.inertia_phase, 30);
  // A press in the middle of a gesture discards it: speed and velocity go to zero and the samples
  // restart at the new point.
  Corre(v, {Down(600, 40, 40)});
  EXPECT_FALSE(v.inertia_running);
  EXPECT_EQ(v.speed, 0.0f);
  EXPECT_EQ(v.velocity.x, 0.0);
  EXPECT_EQ(v.drag_start.x, 40.0);
  EXPECT_EQ(v.last_sample_point, TPointIG(40, 40));
  EXPECT_EQ(v.last_sample_tick, 600u);
  EXPECT_EQ(v.move_count, 0);
}

TEST_F(ZoomScrollsTest, ZoomInAndOutKeepThePointOnItsPixel) {
  // Besides points inside the rectangle, the corners and a point outside it, (-40, 130), must keep
  // their place.
  TPointIG const puntos[] = {{50, 30}, {150, 80}, {100, 50}, {0, 0}, {199, 99}, {-40, 130}};
  for (bool acerca : {true, false}) {
    for (TPointIG const& p : puntos) {
      Vista v;
      vector2D w;
      // The world point is taken before the zoom and projected again afterwards. One pixel of
      // tolerance covers the integer rectangles the zoom works with.
      v.Pantalla_A_Mundo(vector2D(p.x, p.y), w);
      double const escala = v.scale;
      ASSERT_TRUE(acerca ? v.ZoomIn(&p) : v.ZoomOut(&p));
      vector2D const s = v.A_Pantalla(w);
      std::string const caso = std::to_string(p.x) + "," + std::to_string(p.y) + (acerca ? " in" : " out");
      EXPECT_NEAR(s.x, p.x, 1.0) << caso;
      EXPECT_NEAR(s.y, p.y, 1.0) << caso;
      // The two factors are inverses, 1.25 x 0.8 = 1, so a zoom in followed by a zoom out returns
      // to the same scale.
      EXPECT_NEAR(v.scale / escala, acerca ? 1.25 : 0.8, 0.01) << caso;
      EXPECT_EQ(v.log.front(), "On_Begin_Zoom") << caso;
      EXPECT_EQ(v.Cuenta("On_Zoom_Rect"), 0) << caso;
    }
  }
  // Exact where the halves divide evenly.
  Vista v;
  TPointIG const p(50, 30);
  ASSERT_TRUE(v.ZoomIn(&p));
  // The visible part becomes 160 x 80. Keeping (50, 30) in place makes it 10 to 170 by 6 to 86,
  // with its centre at (90, 46), which is world (-5, -2). At scale 2.5 the offset becomes (112.5,
  // 55), and the point lands on (50, 30) again.
  EXPECT_EQ(v.log, std::vector<std::string>({"On_Begin_Zoom", "Scale_View 1.25 -", "PlacePointAt -5 -2 0 centre -1 -"}));
}

TEST_F(ZoomScrollsTest, ZoomWithoutAPointScalesAboutTheCentre) {
  Vista v;
  // The factor measures the visible area, not the magnification: 2.0 shows twice as much in each
  // direction and so scales by 0.5. With false as the last argument no On_Begin_Zoom is sent.
  EXPECT_TRUE(v.Zoom(2.0, nullptr, false));
  EXPECT_TRUE(v.ZoomIn(nullptr));
  EXPECT_TRUE(v.ZoomOut(nullptr));
  EXPECT_EQ(v.log, std::vector<std::string>({"Scale_View 0.5 -", "On_Begin_Zoom", "Scale_View 1.25 -", "On_Begin_Zoom",
                                             "Scale_View 0.8 -"}));
}

TEST_F(ZoomScrollsTest, BadFactorsAndAnEmptyMapRectangleZoomNothing) {
  TPointIG const p(50, 30);
  double const nan = std::numeric_limits<double>::quiet_NaN();
  double const inf = std::numeric_limits<double>::infinity();
  for (double f : {0.0, -1.0, -0.8, nan, inf, -inf}) {
    Vista v;
    EXPECT_FALSE(v.Zoom(f, &p, true)) << f;
    EXPECT_FALSE(v.Zoom(f, nullptr, true)) << f;
    // The factor has to be checked before the first notification, so a refused zoom leaves no
    // trace in the log.
    EXPECT_TRUE(v.log.empty()) << f;
  }
  // Zero width, zero height, reversed sides and an entirely empty rectangle: none of them has an
  // aspect or size to scale to.
  for (TRectIG const& r : {TRectIG(0, 0, 0, 100), TRectIG(0, 0, 200, 0), TRectIG(10, 10, 5, 50), TRectIG(0, 0, 0, 0)}) {
    Vista v;
    v.rect = r;
    EXPECT_FALSE(v.ZoomIn(&p)) << R(r);
    EXPECT_FALSE(v.ZoomOut(nullptr)) << R(r);
    EXPECT_FALSE(v.ZoomToScreenRect(TRectIG(0, 0, 50, 50), false, true, nullptr, true)) << R(r);
    EXPECT_TRUE(v.log.empty()) << R(r);
  }
  // Huge factors stay within the screen arithmetic instead of overflowing it.
  Vista v;
  EXPECT_FALSE(v.Zoom(1e300, &p, true));
  EXPECT_FALSE(v.Zoom(1e-300, &p, true));
}

TEST_F(ZoomScrollsTest, ZoomToScreenRectChecksItsSize) {
  // With the check on, both sides must reach 20 pixels: 19 is refused and 20 accepted. What passes
  // grows to the map's 2:1 shape about its centre. The 19 x 100 rectangle needs a width of 200,
  // from -80.5 to 119.5, and the fractions are dropped, giving -80 to 119. Empty and reversed
  // rectangles are refused even without the check.
  struct Caso {
    TRectIG rect;
    bool check;
    bool zoom;
    TRectIG crecido;
  } casos[] = {
      {{10, 0, 29, 100}, true, false, {}},
      {{10, 0, 29, 100}, false, true, {-80, 0, 119, 100}},
      {{0, 10, 100, 29}, true, false, {}},
      {{40, 40, 60, 60}, true, true, {30, 40, 70, 60}},
      {{50, 50, 51, 51}, false, true, {49, 50, 51, 51}},
      {{50, 50, 50, 50}, false, false, {}},
      {{60, 60, 40, 40}, false, false, {}},
  };
  for (Caso const& c : casos) {
    Vista v;
    EXPECT_EQ(v.ZoomToScreenRect(c.rect, c.check, true, nullptr, true), c.zoom) << R(c.rect) << " " << c.check;
    if (!c.zoom) {
      EXPECT_TRUE(v.log.empty()) << R(c.rect);
      continue;
    }
    // The order is fixed: the start, the grown rectangle, the change of scale, then the placing of
    // its centre, which uses the scale just set.
    ASSERT_EQ(v.log.size(), 4u) << R(c.rect);
    EXPECT_EQ(v.log[0], "On_Begin_Zoom");
    EXPECT_EQ(v.log[1], "On_Zoom_Rect " + R(c.crecido));
    EXPECT_EQ(v.log[2], "Scale_View " + F(200.0f / c.crecido.Width()) + " -") << R(c.rect);
    EXPECT_EQ(v.log[3].rfind("PlacePointAt ", 0), 0u);
    // The grown rectangle now fills the map rectangle's width.
    vector2D a, b;
    // Under the initial view pixel x is world (x - 100) / 2. The grown sides are turned into world
    // points that way and projected through the new view.
    v.World_To_Screen(vector2D((c.crecido.left - 100) / 2.0, 0), a);
    v.World_To_Screen(vector2D((c.crecido.right - 100) / 2.0, 0), b);
    EXPECT_NEAR(b.x - a.x, 200.0, 1e-3) << R(c.rect);
  }
  // Without notification flags nothing is announced.
  Vista v;
  ASSERT_TRUE(v.ZoomToScreenRect(TRectIG(40, 40, 60, 60), true, false, nullptr, false));
  EXPECT_EQ(v.Cuenta("On_"), 0);
  // The world centre is the rectangle's centre.
  EXPECT_EQ(v.world_centre.x, (50 - 100) / 2.0);
  EXPECT_EQ(v.world_centre.y, (50 - 50) / 2.0);
  TRepaintOptions const ahora{0, 1, 0};
  v.log.clear();
  ASSERT_TRUE(v.ZoomToScreenRect(TRectIG(40, 40, 60, 60), true, false, &ahora, false));
  // The rectangle grows to a width of 40 and 200 / 40 is 5. The caller's options have to reach
  // both calls, the scaling and the placing.
  EXPECT_EQ(v.log[0], "Scale_View 5 010");
  EXPECT_EQ(v.log[1].substr(v.log[1].size() - 4), " 010");
}

TEST_F(ZoomScrollsTest, KeyScrollsMoveByAFractionOfTheMap) {
  using Fn = void (TZoomScrolls::*)(double);
  // Any negative fraction, even -0.001, means the default of a quarter: 50 of 200 across, 25 of
  // 100 down. Other fractions are taken of the matching side and cut to whole pixels, so 0.333 of
  // 100 gives 33. Up and left give negative vectors.
  struct Caso {
    Fn fn;
    double fraccion;
    int x, y;
  } casos[] = {{&TZoomScrolls::ScrollUp, -1.0, 0, -25},   {&TZoomScrolls::ScrollDown, -1.0, 0, 25},
               {&TZoomScrolls::ScrollLeft, -1.0, -50, 0},  {&TZoomScrolls::ScrollRight, -1.0, 50, 0},
               {&TZoomScrolls::ScrollUp, 0.1, 0, -10},     {&TZoomScrolls::ScrollRight, 0.5, 100, 0},
               {&TZoomScrolls::ScrollLeft, -0.001, -50, 0}, {&TZoomScrolls::ScrollDown, 0.333, 0, 33}};
  for (Caso const& c : casos) {
    Vista v;
    v.scroll_extent = TRectIG(0, 0, 400, 300);
    (v.*c.fn)(c.fraccion);
    std::string const vec = std::to_string(c.x) + " " + std::to_string(c.y);
    // A key has no release, so the interaction is closed right after its single step.
    EXPECT_EQ(v.log, std::vector<std::string>({"Scroll_By_Vector " + vec + " 1 -", "Move_View " + vec + " 0 1 -",
                                               "End_Interaction 1"}))
        << vec;
    // The data area moves with the map, as it does under a drag.
    EXPECT_EQ(v.scroll_extent, TRectIG(c.x, c.y, 400 + c.x, 300 + c.y)) << vec;
    EXPECT_EQ(v.scroll_offset.x, -c.x) << vec;
    EXPECT_EQ(v.scroll_offset.y, -c.y) << vec;
  }
  Vista v;
  v.ScrollByPixels(TPointIG(7, -3));
  EXPECT_EQ(v.log, std::vector<std::string>({"Scroll_By_Vector 7 -3 1 -", "Move_View 7 -3 0 1 -", "End_Interaction 1"}));
  // Both corners of the initially empty extent shift by the vector, so it stays empty at its new
  // place.
  EXPECT_EQ(v.scroll_extent, TRectIG(7, -3, 7, -3));
}

TEST_F(ZoomScrollsTest, ResetScrollByFlags) {
  // The flags are bits: 1 resets x, 2 resets y, and 3 does both with x first. Bit 4 selects
  // neither.
  struct Caso {
    int flags;
    std::vector<std::string> llamadas;
  } casos[] = {{0, {}},
               {1, {"Reset_Scroll_X 000 -1"}},
               {2, {"Reset_Scroll_Y 000 -1"}},
               {3, {"Reset_Scroll_X 000 -1", "Reset_Scroll_Y 000 -1"}},
               {4, {}}};
  for (Caso const& c : casos) {
    Vista v;
    v.ResetScroll(c.flags);
    EXPECT_EQ(v.log, c.llamadas) << c.flags;
  }
}

TEST_F(ZoomScrollsTest, TwoFingersPinchAndTurn) {
  Vista v;
  Corre(v, {Down(1000, 100, 50), Move(1010, 100, 50), Down(1020, 110, 50, 1)});
  EXPECT_EQ(v.current_mode, TZoomScrolls::kModoDosDedos);
  // The first finger is taken from the last move, and the second from the press with index 1.
  EXPECT_EQ(v.first_finger.x, 100.0);
  EXPECT_EQ(v.second_finger.x, 110.0);
  v.log.clear();
  // Doubling the span zooms by 2 about the moved midpoint.
  EXPECT_TRUE(Corre(v, {Move(1030, 120, 50, false, 1)}));
  // The span goes from 10 to 20, hence factor 2. The midpoint moves from 105 to 110, hence the
  // shift of 5. Angles are unchanged, yet Rotate_View is still called, with zeros.
  EXPECT_EQ(v.log, std::vector<std::string>({"Zoom_View 2 5 0 0", "Rotate_View 0 0 1"}));
  // Turning the second finger a quarter round the first.
  v.log.clear();
  EXPECT_TRUE(Corre(v, {Move(1040, 100, 70, false, 1)}));
  ASSERT_EQ(v.log.size(), 2u);
  // The vector between the fingers turns from (20, 0) to (0, 20). With y downwards that is a
  // positive quarter turn, and the span stays at 20.
  EXPECT_NEAR(v.rotacion, std::numbers::pi / 2, 1e-6);
  EXPECT_EQ(v.log[1], "Rotate_View " + F(std::numbers::pi / 2) + " 0 1");
  // The first finger moves too.
  v.log.clear();
  EXPECT_TRUE(Corre(v, {Move(1050, 100, 30, false, 0)}));
  // The span goes from 20 to 40 and the midpoint from y = 60 to 50. The angle stays the same
  // because the fingers remain on one vertical line.
  EXPECT_EQ(v.log[0], "Zoom_View 2 0 -10 0");
  // Release: the mode returns to 0.
  v.log.clear();
  EXPECT_FALSE(Corre(v, {Up(1060, 100, 70)}));
  EXPECT_EQ(v.current_mode, 0);
  EXPECT_EQ(v.log, std::vector<std::string>{"End_Interaction 1"});
}

TEST_F(ZoomScrollsTest, TwoFingersAcrossTheHalfTurnAndTooClose) {
  {
    // Just above and just below the negative x axis: the turn is the small angle between them.
    Vista v;
    Corre(v, {Down(1000, 100, 50), Move(1010, 100, 50), Down(1020, 90, 51, 1)});
    Corre(v, {Move(1030, 90, 49, false, 1)});
    // The second finger goes from (-10, 1) to (-10, -1) relative to the first. The raw difference
    // of the two angles is nearly a full turn, about -6.08, and has to be brought to the short way
    // round, about 0.199.
    double const esperado = 2 * std::atan2(1.0, 10.0);
    EXPECT_NEAR(v.rotacion, esperado, 1e-6);
    Corre(v, {Move(1040, 90, 51, false, 1)});
    EXPECT_NEAR(v.rotacion, -esperado, 1e-6);
  }
  {
    // Fingers under a pixel apart: ignored.
    Vista v;
    Corre(v, {Down(1000, 100, 50), Move(1010, 100, 50), Down(1020, 100, 50, 1)});
    v.log.clear();
    // The starting span is 0 and gives no ratio to zoom by. The move is consumed, returning true,
    // but the stored finger stays at 100, so a later move is still measured from there.
    EXPECT_TRUE(Corre(v, {Move(1030, 140, 50, false, 1)}));
    EXPECT_TRUE(v.log.empty());
    EXPECT_EQ(v.second_finger.x, 100.0);
  }
  {
    // A second finger that arrives as a move enters the pinch and stops a glide.
    Vista v;
    Corre(v, {Down(1000, 100, 50), Move(1010, 110, 50, true)});
    ASSERT_TRUE(v.inertia_running);
    // No press with index 1 came before, so the move itself has to switch the mode. The first
    // finger keeps its last dragged position, 110.
    EXPECT_TRUE(Corre(v, {Move(1020, 150, 50, false, 1)}));
    EXPECT_EQ(v.current_mode, TZoomScrolls::kModoDosDedos);
    EXPECT_FALSE(v.inertia_running);
    EXPECT_EQ(v.first_finger.x, 110.0);
    EXPECT_EQ(v.second_finger.x, 150.0);
  }
}

TEST_F(ZoomScrollsTest, RotateAndTiltDrags) {
  Vista v;
  // Each move carries the gesture's mode, as the viewer passes it.
  Corre(v, {Down(1000, 100, 50, 0, TZoomScrolls::kModoRotar)});
  EXPECT_TRUE(v.MouseMove(0, TPointIG(130, 40), true, TZoomScrolls::kModoRotar, false));
  // The delta is the plain pixel difference, (130 - 100, 40 - 50). The last flag is 0 here and 1
  // when the turn comes from a pinch.
  EXPECT_EQ(v.log, std::vector<std::string>{"Rotate_View 30 -10 0"});
  v.log.clear();
  Corre(v, {Down(2000, 100, 50, 0, TZoomScrolls::kModoInclinar)});
  v.MouseMove(0, TPointIG(100, 70), true, TZoomScrolls::kModoInclinar, false);
  // Tilting goes through the z of Move_View with the sign reversed: 20 pixels down give -20, and x
  // and y stay 0.
  EXPECT_EQ(v.log, std::vector<std::string>{"Move_View 0 0 -20 1 -"});
  // Not pressed: nothing.
  v.log.clear();
  EXPECT_FALSE(v.MouseMove(0, TPointIG(100, 90), false, TZoomScrolls::kModoInclinar, false));
  EXPECT_TRUE(v.log.empty());
}

// A 16-bit surface with a context drawing on it through the rasterizer.
class Lienzo {
 public:
  // Starts with all bits set, so a changed pixel stands out and an inverted one becomes 0x0000.
  // The rasterizer keeps working on this buffer, so the vector must not be resized, and an
  // instance must not be copied because its context points at its own rasterizer.
  Lienzo(int w, int h) : w_(w), h_(h), pixels_(static_cast<size_t>(w) * h, 0xFFFF) {
    raster_.SetBuffer(w, h, 565, pixels_.data());
    dc.rasterizer = &raster_;
  }
  // There is no bounds check: x and y must lie on the surface. Rows follow one another without
  // padding.
  uint16_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * w_ + x]; }
  int Cuenta(uint16_t v) const { return static_cast<int>(std::count(pixels_.begin(), pixels_.end(), v)); }
  // Pixels of the value on column x from row y0 to y1 (excluded), and on row y from x0 to x1.
  int EnColumna(int x, int y0, int y1, uint16_t v) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += At(x, y) == v;
    return n;
  }
  int EnFila(int y, int x0, int x1, uint16_t v) const {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += At(x, y) == v;
    return n;
  }
  TRasterizerZKV16s const& Raster() const { return raster_; }
  int Ancho() const { return w_; }
  int Alto() const { return h_; }

 private:
  int w_;
  int h_;
  std::vector<uint16_t> pixels_;
  TRasterizerZKV16s raster_;

 public:
  // Made after the rasterizer it draws through and destroyed before it.
  IDC dc;
};

TEST_F(ZoomScrollsTest, ZoomBoxIsBigFrom20PixelsAndRefusedBelow) {
  // The press is at (10, 10), so 29 gives a side of 19 and 30 a side of 20. Both sides must reach
  // 20: a box of 50 x 19 is still refused.
  struct Caso {
    int x, y;
    bool grande;
  } casos[] = {{29, 29, false}, {30, 30, true}, {29, 60, false}, {60, 29, false}, {50, 40, true}};
  for (Caso const& c : casos) {
    Lienzo lienzo(64, 48);
    Vista v;
    v.default_mode = TZoomScrolls::kModoZoomBox;
    v.overlay_dc = &lienzo.dc;
    std::string const caja = "10 10 " + std::to_string(c.x) + " " + std::to_string(c.y);
    EXPECT_TRUE(Corre(v, {Down(1000, 10, 10), Move(1010, c.x, c.y)}));
    EXPECT_EQ(v.log, std::vector<std::string>{"On_Zoom_Box " + caja + " " + std::to_string(c.grande)});
    v.log.clear();
    EXPECT_EQ(Corre(v, {Up(1020, c.x, c.y)}), c.grande) << caja;
    ASSERT_FALSE(v.log.empty());
    // The end of the box is reported in either case, and its flag tells whether a zoom took place.
    EXPECT_EQ(v.log.back(), "On_Zoom_Box_Done " + std::to_string(c.grande)) << caja;
    EXPECT_EQ(v.Cuenta("Scale_View"), c.grande ? 1 : 0) << caja;
    if (c.grande) {
      EXPECT_EQ(v.log[0], "On_Begin_Zoom");
      EXPECT_EQ(v.log[1].rfind("On_Zoom_Rect ", 0), 0u);
    }
    // Nothing of the box is drawn unless asked for.
    EXPECT_EQ(lienzo.Cuenta(0xFFFF), lienzo.Ancho() * lienzo.Alto()) << caja;
  }
}

TEST_F(ZoomScrollsTest, ZoomBoxInTheOverlayAndWithoutAnOverlayContext) {
  Lienzo lienzo(64, 48);
  Vista v;
  v.default_mode = TZoomScrolls::kModoZoomBox;
  v.overlay_dc = &lienzo.dc;
  // Without this flag the box is followed and reported but not painted while it is dragged.
  v.draw_zoom_box = true;
  Corre(v, {Down(1000, 10, 10), Move(1010, 40, 30)});
  // The outline is inverted on the surface (an XOR with the pixels), the inside left alone.
  EXPECT_EQ(lienzo.At(25, 10), 0x0000);
  EXPECT_EQ(lienzo.At(10, 20), 0x0000);
  EXPECT_EQ(lienzo.At(25, 20), 0xFFFF);
  EXPECT_NE(lienzo.dc.overlay, nullptr);
  // The inverting mode must not outlast the outline, or later drawing through the same rasterizer
  // would be combined with the surface instead of replacing it.
  EXPECT_EQ(lienzo.Raster().raster_op, TRasterizerZKV16::kRopCopia);
  Corre(v, {Up(1020, 40, 30)});
  // The overlay belongs to the drag: it is attached to the context while the box is open and
  // detached by the release.
  EXPECT_EQ(lienzo.dc.overlay, nullptr);

  // Without an overlay context the zoom and selection boxes are not followed; the releases still
  // zoom and report.
  for (int modo : {TZoomScrolls::kModoZoomBox, TZoomScrolls::kModoSeleccion}) {
    Vista s;
    s.default_mode = modo;
    EXPECT_FALSE(Corre(s, {Down(1000, 10, 10), Move(1010, 40, 40)})) << modo;
    EXPECT_TRUE(s.log.empty()) << modo;
    // The release works out the box from the press and its own position, so it does not need the
    // moves that were ignored.
    Corre(s, {Up(1020, 40, 40)});
    EXPECT_EQ(s.log.back(), modo == TZoomScrolls::kModoZoomBox ? "On_Zoom_Box_Done 1" : "On_Select_Done 10 10 40 40 40 40");
  }
}

TEST_F(ZoomScrollsTest, SelectionBoxEndsWithOnSelectDone) {
  Lienzo lienzo(64, 48);
  Vista v;
  v.default_mode = TZoomScrolls::kModoSeleccion;
  v.overlay_dc = &lienzo.dc;
  Corre(v, {Down(1000, 30, 20)});
  // The press already sets an empty box at its point, so a box left from an earlier selection
  // cannot show through.
  EXPECT_EQ(v.select_box, TRectIG(30, 20, 30, 20));
  // Dragged up and left: the box is the rectangle between the two corners.
  EXPECT_TRUE(Corre(v, {Move(1010, 5, 8), Move(1020, 4, 6)}));
  EXPECT_FALSE(Corre(v, {Up(1030, 4, 6)}));
  // The corners are sorted, whatever the direction of the drag. The last two numbers of the final
  // line are the release point, which here is the box's top-left corner.
  EXPECT_EQ(v.log, std::vector<std::string>({"On_Select_Box 5 8 30 20", "On_Select_Box 4 6 30 20",
                                             "On_Select_Done 4 6 30 20 4 6"}));
  EXPECT_EQ(v.select_box, TRectIG(4, 6, 30, 20));
  EXPECT_EQ(v.Cuenta("Scale_View"), 0);
}

TEST_F(ZoomScrollsTest, DrawZoomBoxTintsBigBoxesWithTheAdvancedRenderer) {
  uint16_t const rojo = Color565(TColorIG(255, 0, 0));
  TBlend565 tinte;
  tinte.Set(Color565(TColoresIG::F_LtBlue()), 51);
  // The expected colour comes from the same blend applied to the blank pixel. The assertion below
  // makes sure that it differs from blank, since otherwise the tint check would pass with nothing
  // painted.
  uint16_t const azulado = tinte.Apply(0xFFFF);
  ASSERT_NE(azulado, 0xFFFF);
  struct Caso {
    int x, y;
    bool grande;
  } casos[] = {{40, 40, true}, {30, 30, true}, {25, 25, false}, {29, 45, false}};
  for (Caso const& c : casos) {
    Lienzo lienzo(64, 48);
    Vista v;
    v.default_mode = TZoomScrolls::kModoZoomBox;
    v.overlay_dc = &lienzo.dc;
    Corre(v, {Down(1000, 10, 10), Move(1010, c.x, c.y)});
    // draw_zoom_box is off here, so the drag itself painted nothing and the pixels read below come
    // from this call.
    v.DrawZoomBox(TColorIG(255, 0, 0));
    std::string const caja = std::to_string(c.x) + "," + std::to_string(c.y);
    int const medio_x = (10 + c.x) / 2;
    int const medio_y = (10 + c.y) / 2;
    EXPECT_EQ(lienzo.At(medio_x, medio_y), c.grande ? azulado : 0xFFFF) << caja;
    // The outline: 2 pixels wide across each edge when big, else 1.
    int const ancho = c.grande ? 2 : 1;
    // Counting from row 0 to the middle crosses only the top edge. The next line does the same for
    // the left edge, and the one after that for the bottom edge.
    EXPECT_EQ(lienzo.EnColumna(medio_x, 0, medio_y, rojo), ancho) << caja;
    EXPECT_EQ(lienzo.EnFila(medio_y, 0, medio_x, rojo), ancho) << caja;
    EXPECT_EQ(lienzo.EnColumna(medio_x, medio_y, lienzo.Alto(), rojo), c.y < lienzo.Alto() ? ancho : 0) << caja;
    // Nothing outside the box.
    EXPECT_EQ(lienzo.At(2, 2), 0xFFFF) << caja;
    EXPECT_EQ(lienzo.At(63, 47), 0xFFFF) << caja;
  }
}

TEST_F(ZoomScrollsTest, DrawZoomBoxOnlyWhileAZoomBoxIsDragged) {
  {
    // Without the advanced renderer no tint is asked for; the outline still is.
    IDC dc;
    Vista v;
    v.default_mode = TZoomScrolls::kModoZoomBox;
    v.overlay_dc = &dc;
    Corre(v, {Down(1000, 10, 10), Move(1010, 40, 40)});
    v.DrawZoomBox(TColorIG(255, 0, 0));
    // No brush was set, which shows that the fill was skipped, while the pen has the width of a
    // big box's outline.
    EXPECT_EQ(dc.brush_color, -1);
    EXPECT_EQ(dc.pen_width, 2);
    EXPECT_EQ(dc.pen_color, static_cast<int32_t>(TColorIG(255, 0, 0).color));
  }
  struct Caso {
    int modo;
    bool soltado;
  } casos[] = {{TZoomScrolls::kModoZoomBox, true}, {TZoomScrolls::kModoArrastre, false},
               {TZoomScrolls::kModoSeleccion, false}};
  for (Caso const& c : casos) {
    Lienzo lienzo(64, 48);
    Vista v;
    v.default_mode = c.modo;
    v.overlay_dc = &lienzo.dc;
    // A box big enough to draw is put in place by hand, so that a blank surface results from the
    // mode or the release and not from an empty box.
    v.zoom_box = TRectIG(10, 10, 40, 40);
    Corre(v, {Down(1000, 10, 10), Move(1010, 40, 40)});
    if (c.soltado) Corre(v, {Up(1020, 40, 40)});
    v.DrawZoomBox(TColorIG(255, 0, 0));
    EXPECT_EQ(lienzo.Cuenta(0xFFFF), 64 * 48) << c.modo;
  }
  // No overlay context: nothing to draw on.
  Vista v;
  v.default_mode = TZoomScrolls::kModoZoomBox;
  Corre(v, {Down(1000, 10, 10), Move(1010, 40, 40)});
  // There is nothing to compare here: the test passes if the call returns without using the null
  // context.
  v.DrawZoomBox(TColorIG(255, 0, 0));
}

}  // namespace
