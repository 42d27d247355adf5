/*
 * Drives the slider box through its card changes and checks both its state and the pixels it
 * draws. Fill builds a box of solid-coloured children, SetCurrentIndex, ShowNext or ShowPrevious
 * begins a change, and DrawAt paints one pass at a chosen time onto a fresh canvas. Two clocks in
 * the scene's engine matter: now stands for the moment a change begins and lastDrawTime for the
 * moment of the pass, so now is set before the change and the draw time after it. The last test
 * builds boxes from skin nodes and takes them through a saved record and back.
 */
#include "app/elements/pdaui_engine_element_slider_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/lienzo.h"

using element_test::Scene;

namespace {

uint16_t const kRed = TColorIG(255, 0, 0).Col16bits_565();
uint16_t const kGreen = TColorIG(0, 255, 0).Col16bits_565();
uint16_t const kBlue = TColorIG(0, 0, 255).Col16bits_565();
// Indexed by child number in the same order as the 565 values above, so a pixel's colour tells
// which child painted it.
char const* const kColours[] = {"#FF0000", "#00FF00", "#0000FF"};

// A slider box of `count` solid children (red, green, blue) at the page's origin.
void Fill(Scene& s, TPDAUIEngineElementSliderBox& box, int count, int w, int h) {
  s.Attach(box);
  box.layout = box.sliderKind == TPDAUIEngineElementSliderBox::kHorizontal ||
                       box.sliderKind == TPDAUIEngineElementSliderBox::kHorizontalInverted
                   ? TPDAUIEngineElementBox::kCardHorizontal
                   : TPDAUIEngineElementBox::kCardVertical;
  for (int i = 0; i < count; ++i) {
    auto* child = new TPDAUIEngineElementBox;
    child->backgrounds[TPDAUIEngineElement::kNormal].Parse(kColours[i], nullptr);
    child->flex = 1;
    box.AddChild(child, nullptr, nullptr);
  }
  box.SetBounds(0, 0, w, h);
}

struct Drawn {
  explicit Drawn(int w, int h) : l(w, h) {}
  Lienzo l;
};

std::unique_ptr<Drawn> DrawAt(Scene& s, TPDAUIEngineElementSliderBox& box, uint32_t time, int w, int h) {
  // The slide's position is worked out from this value, so it must be in place before Draw.
  s.engine.lastDrawTime = time;
  auto d = std::make_unique<Drawn>(w, h);
  IDCdir dc;
  dc.rasterizer = &d->l.r;
  box.Draw(dc, 0, 0);
  // The rasterizer is a member of the canvas, so the context lets go of it before it is destroyed
  // on return.
  dc.rasterizer = nullptr;
  return d;
}

}  // namespace

// The slide's position follows the drawing pass's time; the pass that finds it ended draws the new
// child alone next time.
TEST(SliderBoxSlide, PositionFromTheDrawingPassTime) {
  Scene s;
  TPDAUIEngineElementSliderBox box;
  Fill(s, box, 2, 200, 4);
  // The slide counts from this moment. At scale 1 the default velocity is 500 pixels a second, so
  // the pass at 1100 finds 100 ms gone and 50 pixels covered: the border between the children lies
  // at 200 - 50 = 150.
  s.engine.now = 1000;
  box.SetCurrentIndex(1);
  EXPECT_TRUE(box.timerRunning);
  EXPECT_EQ(box.previousIndex, 0);
  auto d = DrawAt(s, box, 1100, 200, 4);
  EXPECT_EQ(d->l.At(149, 1), kRed);
  EXPECT_EQ(d->l.At(150, 1), kGreen);
  EXPECT_EQ(d->l.At(199, 1), kGreen);
  EXPECT_TRUE(box.timerRunning);
  // After 400 ms the slide has covered 400 * 500 / 1000 = 200 pixels, the full width, so this pass
  // clears the timer and the previous index.
  d = DrawAt(s, box, 1400, 200, 4);
  EXPECT_FALSE(box.timerRunning);
  EXPECT_EQ(box.previousIndex, -1);
  d = DrawAt(s, box, 1450, 200, 4);
  EXPECT_EQ(d->l.Fila(1, kGreen), std::string(200, '#'));
}

// Each kind and direction places the outgoing (red) and incoming (green) child on its side.
TEST(SliderBoxSlide, PlacementsByKindAndDirection) {
  struct Case {
    int kind;
    bool backwards;
    // The colours at (5, 5) and (15, 15) with 10 of 20 pixels still to go.
    uint16_t nearSide;
    uint16_t farSide;
  };
  using K = TPDAUIEngineElementSliderBox;
  // Going backwards swaps the two sides within each kind. Fade expects the same sides as
  // VerticalInverted.
  Case const cases[] = {
      {K::kHorizontal, false, kRed, kGreen},         {K::kHorizontal, true, kGreen, kRed},
      {K::kHorizontalInverted, false, kGreen, kRed}, {K::kHorizontalInverted, true, kRed, kGreen},
      {K::kVertical, false, kRed, kGreen},           {K::kVertical, true, kGreen, kRed},
      {K::kVerticalInverted, false, kGreen, kRed},   {K::kVerticalInverted, true, kRed, kGreen},
      {K::kFade, false, kGreen, kRed},               {K::kFade, true, kRed, kGreen},
  };
  for (Case const& c : cases) {
    Scene s;
    TPDAUIEngineElementSliderBox box;
    box.sliderKind = c.kind;
    // 100 pixels a second from 500 to 600 ms makes 10 of the 20 pixels, so positions 5 and 15 fall
    // on either side of the border.
    box.sliderVelocity = 100;
    Fill(s, box, 2, 20, 20);
    s.engine.now = 500;
    // With two children both calls lead from 0 to 1, ShowPrevious by wrapping round, so only the
    // direction differs between the paired cases.
    if (c.backwards) {
      box.ShowPrevious();
    } else {
      box.ShowNext();
    }
    ASSERT_EQ(box.cardIndex, 1);
    EXPECT_EQ(box.backwards, c.backwards);
    auto d = DrawAt(s, box, 600, 20, 20);
    // Horizontal kinds are probed along a row and the others, Fade included, down a column.
    bool const across = c.kind == K::kHorizontal || c.kind == K::kHorizontalInverted;
    EXPECT_EQ(across ? d->l.At(5, 12) : d->l.At(12, 5), c.nearSide) << c.kind << c.backwards;
    EXPECT_EQ(across ? d->l.At(15, 12) : d->l.At(12, 15), c.farSide) << c.kind << c.backwards;
    EXPECT_TRUE(d->l.GuardaIntacta());
  }
}

// The cyclic search: wraps forwards over three views, backwards over two; skips hidden children and
// those without content; finding none changes nothing.
TEST(SliderBoxCycle, NextAndPreviousSearch) {
  {
    Scene s;
    TPDAUIEngineElementSliderBox box;
    Fill(s, box, 3, 20, 20);
    box.SetCurrentIndex(2);
    // Each change is ended before the next begins, so the state checked afterwards comes from one
    // change alone.
    box.StopAnimation();
    box.ShowNext();
    EXPECT_EQ(box.cardIndex, 0);
    EXPECT_FALSE(box.backwards);
    EXPECT_EQ(box.previousIndex, 2);
    box.StopAnimation();
    // Two visible children remain. ShowNext from 1 passes over the hidden 2 and wraps to 0, and
    // this wrap counts as backwards, unlike the one from 2 to 0 among three above.
    box.children[2]->visible = false;
    box.SetCurrentIndex(1);
    box.StopAnimation();
    box.ShowNext();
    EXPECT_EQ(box.cardIndex, 0);
    EXPECT_TRUE(box.backwards);
    box.StopAnimation();
    box.ShowPrevious();
    EXPECT_EQ(box.cardIndex, 1);
    EXPECT_TRUE(box.backwards);
  }
  {
    Scene s;
    TPDAUIEngineElementSliderBox box;
    Fill(s, box, 3, 20, 20);
    box.StopAnimation();
    box.children[1]->visible = false;
    box.children[2]->visible = false;
    box.ShowNext();
    box.ShowPrevious();
    EXPECT_EQ(box.cardIndex, 0);
    EXPECT_EQ(box.previousIndex, -1);
    EXPECT_FALSE(box.timerRunning);
  }
  {
    Scene s;
    TPDAUIEngineElementSliderBox box;
    Fill(s, box, 2, 20, 20);
    box.StopAnimation();
    // Child 0 is already the current one, so no change starts.
    box.SetCurrentIndex(0);
    EXPECT_FALSE(box.timerRunning);
  }
}

// Velocity 0 or below and kind None end a change at the first pass; a hidden box stops at its tick.
TEST(SliderBoxCycle, ChangesThatEndAtOnce) {
  for (int velocity : {0, -100}) {
    Scene s;
    TPDAUIEngineElementSliderBox box;
    box.sliderVelocity = velocity;
    Fill(s, box, 2, 20, 4);
    box.SetCurrentIndex(1);
    // The timer never starts, but the previous index is checked only after a drawing pass has run.
    EXPECT_FALSE(box.timerRunning);
    auto d = DrawAt(s, box, 100, 20, 4);
    EXPECT_EQ(d->l.Fila(1, kGreen), std::string(20, '#')) << velocity;
    EXPECT_EQ(box.previousIndex, -1);
  }
  Scene s;
  TPDAUIEngineElementSliderBox box;
  Fill(s, box, 2, 20, 4);
  box.SetCurrentIndex(1);
  ASSERT_TRUE(box.timerRunning);
  box.visible = false;
  // No drawing pass runs here, so the tick alone has to end the change.
  box.OnTimer(0, 50);
  EXPECT_FALSE(box.timerRunning);
  EXPECT_EQ(box.previousIndex, -1);
}

// A tap hits the shown child only.
TEST(SliderBoxCycle, TapHitsTheShownChild) {
  Scene s;
  TPDAUIEngineElementSliderBox box;
  Fill(s, box, 2, 20, 20);
  // Moves the box to cover 10 to 30 on both axes, which leaves (5, 5) outside it.
  box.SetBounds(10, 10, 20, 20);
  box.children[1]->isClickable = true;
  // The slide has not been stopped, yet the hit already goes to the incoming child.
  box.SetCurrentIndex(1);
  EXPECT_EQ(box.HitTest(15, 15), box.children[1]);
  EXPECT_EQ(box.HitTest(5, 5), nullptr);
  box.children[1]->visible = false;
  EXPECT_EQ(box.HitTest(15, 15), nullptr);
}

// Kind and velocity from a skin node at scale 1.5; the record keeps the stored values.
TEST(SliderBoxRecord, NodeAndStream) {
  struct Case {
    char const* attributes;
    int kind;
    int velocity;
    int layout;
  };
  // Velocities are scaled on reading: the default 500 becomes 750 and 100 becomes 150. Unreadable
  // values fall back to the defaults, and the layout follows the kind even where the node asks for
  // Flow.
  Case const cases[] = {
      {"", 1, 750, TPDAUIEngineElementBox::kCardHorizontal},
      {"sliderVelocity=\"100\" sliderKind=\"Vertical\"", 3, 150, TPDAUIEngineElementBox::kCardVertical},
      {"sliderVelocity=\"fast\" sliderKind=\"Sideways\" layout=\"Flow\"", 1, 750,
       TPDAUIEngineElementBox::kCardHorizontal},
      {"sliderKind=\"HorizontalInverted\"", 2, 750, TPDAUIEngineElementBox::kCardHorizontal},
      {"sliderKind=\"Fade\"", 5, 750, TPDAUIEngineElementBox::kCardVertical},
  };
  for (Case const& c : cases) {
    Scene s(1.5f);
    std::string text = std::string("<sliderbox ") + c.attributes + "><box/></sliderbox>";
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(&text[0]));
    TPDAUIEngineElementSliderBox box;
    EXPECT_TRUE(box.Create(&s.engine, &s.page, &s.page, &node, nullptr));
    EXPECT_EQ(box.sliderKind, c.kind) << c.attributes;
    EXPECT_EQ(box.sliderVelocity, c.velocity) << c.attributes;
    EXPECT_EQ(box.layout, c.layout) << c.attributes;

    TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
    box.Save(out);
    int n = 0;
    char* p = out.Vacia_Retornando_Ptr(n);
    std::string const bytes(p, static_cast<size_t>(n));
    TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
    // Create expects the stream just past the marker and the tag, so both are read off first, here
    // and for the shortened record.
    char marker = 0;
    DString tag;
    in >> marker >> tag;
    EXPECT_STREQ(tag.c_str(), "sliderbox");
    TPDAUIEngineElementSliderBox back;
    EXPECT_TRUE(back.Create(&s.engine, &s.page, &s.page, nullptr, &in));
    EXPECT_EQ(back.sliderKind, c.kind);
    // The reading scene also has scale 1.5, so a velocity of 150 coming back as 150 and not 225
    // shows that records are not scaled again.
    EXPECT_EQ(back.sliderVelocity, c.velocity);
    EXPECT_EQ(back.children.size(), 1u);
    // Cut short: the record ends before its velocity.
    TFicheroZKVdatos cut(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()) - 2);
    cut >> marker >> tag;
    TPDAUIEngineElementSliderBox shortened;
    EXPECT_FALSE(shortened.Create(&s.engine, &s.page, &s.page, nullptr, &cut));
  }
  Scene s;
  std::unique_ptr<TPDAUIEngineElement> made(s.engine.CreateElement("sliderbox"));
  EXPECT_NE(dynamic_cast<TPDAUIEngineElementSliderBox*>(made.get()), nullptr);
}
