#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_image_box.h"
#include "engine/base/fichero_zkv_datos.h"
#include "tests/app_elements/widget_scene.h"
#include "tests/support/app/element_bytes.h"

using widget_test::WidgetScene;

namespace {

uint16_t C(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

// The smallest rectangle holding every pixel of that value, and whether the pixels fill it.
struct Painted {
  TRectIG box;
  bool solid;
};
Painted Where(Lienzo const& l, int w, int h, uint16_t v) {
  int l0 = w, t0 = h, r0 = 0, b0 = 0, n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (l.At(x, y) != v) continue;
      ++n;
      l0 = std::min(l0, x), t0 = std::min(t0, y), r0 = std::max(r0, x + 1), b0 = std::max(b0, y + 1);
    }
  }
  if (n == 0) return {TRectIG(0, 0, 0, 0), true};
  return {TRectIG(l0, t0, r0, b0), n == (r0 - l0) * (b0 - t0)};
}

std::string Text(TRectIG const& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A strip whose every column has its own colour (red steps of 8, exact in 16 bits).
std::unique_ptr<TDibIG> Columns(int w, int h) {
  auto d = std::make_unique<TDibIG>();
  d->Crea(w, -h, 16);
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) d->SetPixel(x, y, TColorIG(8 * (x + 1), 0, 0), 255);
  }
  return d;
}
uint16_t Column(int x) { return C(8 * (x + 1), 0, 0); }

using E = TPDAUIEngineElement;

}  // namespace

// Where the picture lands: its scaled size from the content's top-left corner, shrunk to fit with or
// without its proportions, then placed by align and pack.
TEST(ImageBoxDrawing, ShrinkingAndPlacement) {
  struct Case {
    char const* name;
    int boxW, boxH, picW, picH;
    float imageScale;
    bool maintainAspect;
    int align, pack;
    int pad;
    char const* want;
  };
  std::vector<Case> const cases = {
      {"larger, kept in proportion, centred across", 100, 50, 200, 200, 0, true, E::kStretch, E::kStretch, 0,
       "25,0,75,50"},
      {"larger, squeezed", 100, 50, 200, 200, 0, false, E::kStretch, E::kStretch, 0, "0,0,100,50"},
      {"tall and thin, width truncated from 12.5", 100, 50, 50, 200, 0, true, E::kStretch, E::kStretch, 0,
       "44,0,56,50"},
      {"wide, height from the width", 100, 50, 200, 20, 0, true, E::kStretch, E::kStretch, 0, "0,20,100,30"},
      {"end and end", 100, 100, 40, 40, 0, false, E::kEnd, E::kEnd, 0, "60,60,100,100"},
      {"centre and centre", 100, 100, 40, 40, 0, false, E::kCenter, E::kCenter, 0, "30,30,70,70"},
      {"start and start", 100, 100, 40, 40, 0, false, E::kStart, E::kStart, 0, "0,0,40,40"},
      {"stretch without aspect stays top-left", 100, 100, 40, 40, 0, false, E::kStretch, E::kStretch, 0,
       "0,0,40,40"},
      {"odd remainder halves down", 100, 100, 41, 41, 0, false, E::kCenter, E::kCenter, 0, "29,29,70,70"},
      {"own scale 1.5", 100, 100, 20, 20, 1.5f, false, E::kStart, E::kStart, 0, "0,0,30,30"},
      {"own scale truncated", 100, 100, 3, 3, 1.5f, false, E::kStart, E::kStart, 0, "0,0,4,4"},
      {"scale at most 0.1 is the skin's", 100, 100, 20, 20, 0.1f, false, E::kStart, E::kStart, 0, "0,0,20,20"},
      {"paddings move the content", 100, 100, 40, 40, 0, false, E::kEnd, E::kEnd, 5, "55,55,95,95"},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementImageBox b;
    s.Put(b);
    auto pic = widget_test::Solid(c.picW, c.picH, TColorIG(0, 0, 255));
    b.image = pic.get();
    b.imageScale = c.imageScale;
    b.maintainAspect = c.maintainAspect;
    b.align = c.align;
    b.pack = c.pack;
    b.padding.left = b.padding.top = b.padding.right = b.padding.bottom = c.pad;
    b.SetBounds(0, 0, c.boxW, c.boxH);
    Lienzo l(c.boxW, c.boxH);
    widget_test::DrawOn(l, b);
    Painted const p = Where(l, c.boxW, c.boxH, C(0, 0, 255));
    EXPECT_EQ(Text(p.box), c.want) << c.name;
    EXPECT_TRUE(p.solid) << c.name;
    EXPECT_TRUE(l.GuardaIntacta()) << c.name;
  }
}

// The image scale read from a skin is the element's up to skin scale 1.9 and dropped above it.
TEST(ImageBoxDrawing, SkinScaleAboveOnePointNineIgnoresTheOwnScale) {
  struct Case {
    float skin;
    int side;
  };
  for (Case const& c : {Case{1.0f, 30}, Case{2.0f, 40}}) {
    WidgetScene s(c.skin);
    TPDAUIEngineElementImageBox b;
    s.FromXml(b, "<imagebox imageScale=\"1.5\" pack=\"start\" align=\"start\"/>");
    auto pic = widget_test::Solid(20, 20, TColorIG(0, 0, 255));
    b.image = pic.get();
    b.padding = TPDAUIEnginePadding();
    b.borders[E::kNormal].width = 0;
    b.SetBounds(0, 0, 100, 100);
    Lienzo l(100, 100);
    widget_test::DrawOn(l, b);
    EXPECT_EQ(Text(Where(l, 100, 100, C(0, 0, 255)).box), "0,0," + std::to_string(c.side) + "," +
                                                              std::to_string(c.side))
        << c.skin;
  }
}

// The disabled look always; pressed, focus and hover only when the box takes the focus.
TEST(ImageBoxDrawing, StateLooks) {
  struct Case {
    char const* name;
    bool focusable, enabled, pressed, focused, hover;
    int look;
  };
  std::vector<Case> const cases = {
      {"plain normal", false, true, false, false, false, E::kNormal},
      {"plain disabled", false, false, true, true, true, E::kDisabled},
      {"plain pressed", false, true, true, false, false, E::kNormal},
      {"plain focused", false, true, false, true, false, E::kNormal},
      {"plain hover", false, true, false, false, true, E::kNormal},
      {"focusable pressed", true, true, true, true, true, E::kPressed},
      {"focusable focused", true, true, false, true, true, E::kFocus},
      {"focusable hover", true, true, false, false, true, E::kHover},
      {"focusable disabled", true, false, true, true, true, E::kDisabled},
  };
  uint16_t const colours[] = {C(255, 0, 0), C(0, 255, 0), C(0, 0, 255), C(255, 255, 0), C(0, 255, 255)};
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementImageBox b;
    s.Put(b);
    b.isFocusable = c.focusable;
    b.enabled = c.enabled;
    b.pressed = c.pressed;
    b.hover = c.hover;
    if (c.focused) s.page.focused = &b;
    TColorIG const rgb[] = {TColorIG(255, 0, 0), TColorIG(0, 255, 0), TColorIG(0, 0, 255), TColorIG(255, 255, 0),
                            TColorIG(0, 255, 255)};
    for (int k = 0; k < E::kNumStates; ++k) {
      b.backgrounds[k].kind = TPDAUIEngineBackground::kColour;
      b.backgrounds[k].colour = rgb[k];
      b.borders[k].width = 0;
    }
    b.SetBounds(0, 0, 8, 8);
    Lienzo l(8, 8);
    widget_test::DrawOn(l, b);
    EXPECT_EQ(l.Cuenta(colours[c.look]), 64) << c.name;
  }
}

// A picture with no pixels in one direction draws nothing (its proportions divide by zero).
TEST(ImageBoxDrawing, PictureWithoutAreaDrawsNothing) {
  WidgetScene s;
  TPDAUIEngineElementImageBox b;
  s.Put(b);
  TDibIG empty;
  b.image = &empty;
  b.maintainAspect = true;
  b.SetBounds(0, 0, 10, 10);
  Lienzo l(10, 10);
  widget_test::DrawOn(l, b);
  EXPECT_EQ(l.Cuenta(Lienzo::kFondo), 100);
}

// Preferred sizes: border, paddings and the picture times s, truncated once, between the minimum and
// the maximum; the strips measure the frame side across; without a picture the paddings and borders.
TEST(ImageBoxSizes, PreferredHeightAndWidth) {
  struct Case {
    char const* name;
    int kind;  // 0 box, 1 animated, 2 list
    bool withImage;
    float scale;
    int minimum, maximum;
    int wantH, wantW;
  };
  // Picture 30 x 10; paddings 1, 2 (top, bottom) and 3, 4 (left, right); border 2.
  std::vector<Case> const cases = {
      {"box", 0, true, 1.5f, 0, 5000, 2 + 1 + 15 + 2 + 2, 2 + 3 + 45 + 2 + 4},
      {"box truncated", 0, true, 1.25f, 0, 5000, 2 + 1 + 12 + 2 + 2, 2 + 3 + 37 + 2 + 4},
      {"animated, frame side across", 1, true, 1.5f, 0, 5000, 22, 2 + 3 + 15 + 2 + 4},
      {"list, frame side across", 2, true, 1.5f, 0, 5000, 22, 26},
      {"no picture", 0, false, 1.5f, 0, 5000, 1 + 4 + 2, 3 + 4 + 4},
      {"minimum", 0, true, 1.5f, 60, 5000, 60, 60},
      {"maximum", 0, true, 1.5f, 0, 20, 20, 20},
      {"no picture, maximum", 1, false, 1.5f, 0, 5, 5, 5},
  };
  auto pic = widget_test::Solid(30, 10, TColorIG(0, 0, 255));
  for (Case const& c : cases) {
    WidgetScene s;
    std::unique_ptr<TPDAUIEngineElementImageBox> b;
    if (c.kind == 0) b = std::make_unique<TPDAUIEngineElementImageBox>();
    if (c.kind == 1) b = std::make_unique<TPDAUIEngineElementImageAnimatedBox>();
    if (c.kind == 2) b = std::make_unique<TPDAUIEngineElementImageList>();
    s.Put(*b);
    b->image = c.withImage ? pic.get() : nullptr;
    b->imageScale = c.scale;
    if (auto* a = dynamic_cast<TPDAUIEngineElementImageAnimatedBox*>(b.get())) a->animatedImageScale = c.scale;
    if (auto* li = dynamic_cast<TPDAUIEngineElementImageList*>(b.get())) li->listImageScale = c.scale;
    b->padding.top = 1, b->padding.bottom = 2, b->padding.left = 3, b->padding.right = 4;
    b->borders[E::kNormal].width = 2;
    b->minimumHeight = b->minimumWidth = c.minimum;
    b->maximumHeight = b->maximumWidth = c.maximum;
    EXPECT_EQ(b->GetPreferredHeight(100), c.wantH) << c.name;
    EXPECT_EQ(b->GetPreferredWidth(100), c.wantW) << c.name;
  }
}

// The animation on the 50 ms tick: frames 0, 1, 2, 3, 0, each read one column right of its own; the
// timer starts at the first drawing with a picture, never without one or with no interval, and stops
// when the element leaves the page.
TEST(ImageAnimatedBox, FramesTimerAndSource) {
  WidgetScene s;
  TPDAUIEngineElementImageAnimatedBox a;
  s.Put(a);
  a.frames = 4;
  a.padding = TPDAUIEnginePadding();
  a.borders[E::kNormal].width = 0;
  a.SetBounds(1, 1, 4, 4);
  auto strip = Columns(16, 4);

  Lienzo l(6, 6);
  widget_test::DrawOn(l, a);
  EXPECT_FALSE(a.timerRunning) << "no picture";
  a.image = strip.get();
  a.timerInterval = 0;
  widget_test::DrawOn(l, a);
  EXPECT_FALSE(a.timerRunning) << "no interval";
  a.timerInterval = 50;

  std::vector<int> shown;
  std::vector<uint16_t> firstColumn;
  for (int step = 0; step < 5; ++step) {
    Lienzo f(6, 6);
    widget_test::DrawOn(f, a);
    EXPECT_TRUE(a.timerRunning);
    shown.push_back(a.currentFrame);
    firstColumn.push_back(f.At(0, 0));
    s.engine.now += 51;
    s.engine.OnTimerTick();
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_EQ(firstColumn, (std::vector<uint16_t>{Column(1), Column(5), Column(9), Column(13), Column(1)}));
  EXPECT_FALSE(s.engine.invalidatedElements.empty());

  a.Detach();
  EXPECT_FALSE(a.timerRunning);
  int const frame = a.currentFrame;
  s.engine.now += 500;
  s.engine.OnTimerTick();
  EXPECT_EQ(a.currentFrame, frame);
}

// A frame count below 1 plays frame 0 alone; a frame past the strip draws nothing.
TEST(ImageAnimatedBox, FrameCountBelowOneAndFramesPastTheStrip) {
  for (int frames : {0, -3}) {
    WidgetScene s;
    TPDAUIEngineElementImageAnimatedBox a;
    s.Put(a);
    a.frames = frames;
    for (int i = 0; i < 3; ++i) a.OnTimer(0, 0);
    EXPECT_EQ(a.currentFrame, 0) << frames;
  }
  WidgetScene s;
  TPDAUIEngineElementImageAnimatedBox a;
  s.Put(a);
  a.padding = TPDAUIEnginePadding();
  a.borders[E::kNormal].width = 0;
  a.SetBounds(1, 1, 4, 4);
  auto strip = Columns(8, 4);
  a.image = strip.get();
  a.currentFrame = 2;
  Lienzo l(6, 6);
  widget_test::DrawOn(l, a);
  EXPECT_EQ(l.Cuenta(Lienzo::kFondo), 36);
  EXPECT_TRUE(l.GuardaIntacta());
}

// The chosen frame, centred whatever align and pack say; a negative index shows frame 0, the same
// index again asks for no redraw, an index past the strip draws nothing.
TEST(ImageList, SelectedFrameCentred) {
  for (int placement : {E::kStart, E::kEnd, E::kStretch}) {
    WidgetScene s;
    TPDAUIEngineElementImageList li;
    s.Put(li);
    li.align = li.pack = placement;
    li.padding = TPDAUIEnginePadding();
    li.borders[E::kNormal].width = 0;
    li.SetBounds(0, 0, 31, 21);
    auto strip = Columns(30, 10);
    li.image = strip.get();

    li.SetSelectedIndex(1);
    Lienzo l(31, 21);
    widget_test::DrawOn(l, li);
    EXPECT_EQ(l.At(10, 5), Column(10)) << placement;
    EXPECT_EQ(l.At(19, 14), Column(19)) << placement;
    EXPECT_EQ(l.At(9, 5), Lienzo::kFondo) << placement;
    EXPECT_EQ(l.At(20, 15), Lienzo::kFondo) << placement;

    size_t const before = s.engine.invalidatedElements.size();
    li.SetSelectedIndex(-3);
    EXPECT_EQ(li.selectedIndex, 0);
    EXPECT_EQ(s.engine.invalidatedElements.size(), before + 1);
    li.SetSelectedIndex(0);
    EXPECT_EQ(s.engine.invalidatedElements.size(), before + 1);
    Lienzo zero(31, 21);
    widget_test::DrawOn(zero, li);
    EXPECT_EQ(zero.At(10, 5), Column(0));

    li.SetSelectedIndex(3);
    Lienzo past(31, 21);
    widget_test::DrawOn(past, li);
    EXPECT_EQ(past.Cuenta(Lienzo::kFondo), 31 * 21);
  }
}

namespace {

using namespace quorv_test::record_bytes;
using quorv_test::BaseBytes;

struct Picture {
  char const* tag;
  std::unique_ptr<TPDAUIEngineElementImageBox> (*make)();
  // Sets every own field away from its default.
  void (*set)(TPDAUIEngineElementImageBox&);
  // The own fields' bytes after the element base's, in record order.
  std::string tail;
};

std::vector<Picture> Pictures() {
  return {
      {"imagebox", [] { return std::make_unique<TPDAUIEngineElementImageBox>(); },
       [](TPDAUIEngineElementImageBox& b) { b.maintainAspect = true, b.imageScale = 1.25f; },
       B(true) + F(1.25f)},
      {"imageanimatedbox",
       []() -> std::unique_ptr<TPDAUIEngineElementImageBox> {
         return std::make_unique<TPDAUIEngineElementImageAnimatedBox>();
       },
       [](TPDAUIEngineElementImageBox& b) {
         auto& a = dynamic_cast<TPDAUIEngineElementImageAnimatedBox&>(b);
         a.maintainAspect = true, a.imageScale = 1.25f, a.repeat = true, a.frames = 7;
         a.animatedImageScale = 0.75f, a.currentFrame = 3;
       },
       B(true) + F(1.25f) + B(true) + I(7) + F(0.75f)},
      {"imagelist",
       []() -> std::unique_ptr<TPDAUIEngineElementImageBox> {
         return std::make_unique<TPDAUIEngineElementImageList>();
       },
       [](TPDAUIEngineElementImageBox& b) {
         auto& li = dynamic_cast<TPDAUIEngineElementImageList&>(b);
         li.imageScale = 1.25f, li.selectedIndex = 5, li.listImageScale = 0.75f;
       },
       B(false) + F(1.25f) + I(5) + F(0.75f)},
  };
}

// The own fields, as text (not the current frame, which a copy does not carry). Each number goes on
// by itself: GCC 12 warns falsely about a literal joined to a number.
void Anyade(std::string& o, double v) {
  o += ' ';
  o += std::to_string(v);
}

std::string Own(TPDAUIEngineElement const& e) {
  std::string o = e.tag.c_str();
  if (auto const* b = dynamic_cast<TPDAUIEngineElementImageBox const*>(&e)) {
    Anyade(o, b->maintainAspect);
    Anyade(o, b->imageScale);
  }
  if (auto const* a = dynamic_cast<TPDAUIEngineElementImageAnimatedBox const*>(&e)) {
    Anyade(o, a->repeat);
    Anyade(o, a->frames);
    Anyade(o, a->animatedImageScale);
  }
  if (auto const* li = dynamic_cast<TPDAUIEngineElementImageList const*>(&e)) {
    Anyade(o, li->selectedIndex);
    Anyade(o, li->listImageScale);
  }
  return o;
}

}  // namespace

// Each record's own bytes follow the element base's; read back it writes the same bytes, and above skin
// scale 1.9 every image scale read is dropped for the skin's. A record cut short in the own fields is
// refused.
TEST(ImageBoxStreams, RecordsReadBackAndCutShort) {
  for (float scale : {1.0f, 2.0f}) {
    for (Picture const& p : Pictures()) {
      WidgetScene s(scale);
      auto e = p.make();
      s.Put(*e);
      p.set(*e);
      std::string const bytes = widget_test::Written(*e);
      std::string const base = BaseBytes(*e);
      ASSERT_EQ(bytes.substr(0, base.size()), base) << p.tag;
      EXPECT_EQ(bytes.substr(base.size()), p.tail) << p.tag;
      auto back = p.make();
      ASSERT_TRUE(widget_test::ReadBack(s, bytes, *back)) << p.tag;
      std::string want = bytes;
      if (scale > 1.9f) {
        // The image box's scale sits at base + 1, the derived one in the last four bytes.
        want.replace(base.size() + 1, 4, F(0.0f));
        if (p.tail.size() > 5) want.replace(want.size() - 4, 4, F(0.0f));
      }
      EXPECT_EQ(widget_test::Written(*back), want) << p.tag << " " << scale;
      for (size_t cut = 1; cut <= p.tail.size(); ++cut) {
        auto part = p.make();
        EXPECT_FALSE(widget_test::ReadBack(s, bytes.substr(0, bytes.size() - cut), *part)) << p.tag << " " << cut;
      }
    }
  }
}

// A clone carries the own fields, an animated box's clone starts again at frame 0; the factory knows
// the three tags.
TEST(ImageBoxCopies, CloneCarriesTheFieldsButNotTheFrame) {
  for (Picture const& p : Pictures()) {
    WidgetScene s;
    auto e = p.make();
    s.Put(*e);
    p.set(*e);
    std::unique_ptr<TPDAUIEngineElement> copy(e->Clone());
    ASSERT_NE(copy, nullptr) << p.tag;
    EXPECT_EQ(Own(*copy), Own(*e));
    if (auto* a = dynamic_cast<TPDAUIEngineElementImageAnimatedBox*>(copy.get())) {
      EXPECT_EQ(a->currentFrame, 0);
    }
    std::unique_ptr<TPDAUIEngineElement> made(s.engine.CreateElement(p.tag));
    ASSERT_NE(made, nullptr) << p.tag;
    EXPECT_STREQ(made->tag.c_str(), p.tag);
  }
}

// The skin's attributes: "frames" and "selectedIndex" as they stand, "repeat" and "maintainAspect" plain,
// and each class's defaults of placement and interval.
TEST(ImageBoxSkin, AttributesAndDefaults) {
  WidgetScene s;
  TPDAUIEngineElementImageAnimatedBox a;
  s.FromXml(a, "<imageanimatedbox frames=\"6\" repeat=\"true\" maintainAspect=\"true\" imageScale=\"1.5\"/>");
  EXPECT_EQ(a.frames, 6);
  EXPECT_TRUE(a.repeat);
  EXPECT_TRUE(a.maintainAspect);
  EXPECT_EQ(a.imageScale, 1.5f);
  EXPECT_EQ(a.animatedImageScale, 1.5f);
  TPDAUIEngineElementImageList li;
  s.FromXml(li, "<imagelist selectedIndex=\"4\"/>");
  EXPECT_EQ(li.selectedIndex, 4);
  TPDAUIEngineElementImageBox b;
  struct Defaults {
    TPDAUIEngineElement const* e;
    int pack, align;
    unsigned interval;
  };
  TPDAUIEngineElementImageAnimatedBox fresh;
  for (Defaults const& d : {Defaults{&b, E::kStretch, E::kStretch, 0u}, Defaults{&fresh, E::kCenter, E::kCenter, 50u},
                            Defaults{&li, E::kCenter, E::kCenter, 50u}}) {
    EXPECT_EQ(d.e->pack, d.pack) << d.e->tag.c_str();
    EXPECT_EQ(d.e->align, d.align) << d.e->tag.c_str();
    EXPECT_EQ(d.e->timerInterval, d.interval) << d.e->tag.c_str();
  }
  EXPECT_EQ(fresh.frames, 2);
}
