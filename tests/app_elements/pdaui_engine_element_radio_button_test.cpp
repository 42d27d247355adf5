#include "app/elements/pdaui_engine_element_radio_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_label.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "engine/graphics/idc_dir.h"
#include "tests/app_elements/widget_scene.h"
#include "tests/support/lienzo.h"

using widget_test::WidgetScene;
using R = TPDAUIEngineElementRadioButton;
using E = TPDAUIEngineElement;

namespace {

uint16_t C(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

// A box under the listener holding three radio buttons and a label between them.
struct Group {
  explicit Group(WidgetScene& s) {
    s.Put(box);
    for (int i = 0; i < 3; ++i) {
      radios[i] = new R;
      radios[i]->onCommand = ("pick" + std::to_string(i)).c_str();
      box.AddChild(radios[i], nullptr, nullptr);
      if (i == 0) {
        label = new TPDAUIEngineElementLabel;
        box.AddChild(label, nullptr, nullptr);
      }
    }
  }
  TPDAUIEngineElementBox box;
  R* radios[3] = {};
  TPDAUIEngineElementLabel* label = nullptr;
};

}  // namespace

// Taps select whatever the state (a checked button repeats its command); Enter and Space select only an
// unchecked one; a disabled button passes the release on.
TEST(RadioButtonGroup, SelectionByTapAndKey) {
  WidgetScene s;
  s.engine.skinSettings.soundClick = "tick";
  Group g(s);
  g.radios[0]->checked = true;
  g.radios[2]->checked = true;
  bool handled = false;
  g.radios[1]->OnMouseUp(500, -3, 1, handled);
  std::vector<bool> states = {g.radios[0]->checked, g.radios[1]->checked, g.radios[2]->checked};
  EXPECT_EQ(states, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(g.box.children[1], g.label);
  g.radios[1]->OnMouseUp(0, 0, 0, handled);
  handled = false;
  g.radios[1]->OnKeyDown(13, handled);
  EXPECT_FALSE(handled);
  g.radios[2]->OnKeyDown(32, handled);
  EXPECT_TRUE(handled);
  handled = false;
  g.radios[0]->OnKeyDown(13, handled);
  EXPECT_TRUE(handled);
  g.radios[1]->enabled = false;
  g.radios[1]->OnMouseUp(0, 0, 0, handled);
  EXPECT_EQ(s.listener.log, (std::vector<std::string>{"pick1 +", "pick1 +", "pick2 +", "pick0 +"}));
  states = {g.radios[0]->checked, g.radios[1]->checked, g.radios[2]->checked};
  EXPECT_EQ(states, (std::vector<bool>{true, false, false}));
  // Without a box parent only the command comes.
  R alone;
  s.Put(alone);
  alone.onCommand = "solo";
  alone.Select();
  EXPECT_FALSE(alone.checked);
  EXPECT_EQ(s.listener.log.back(), "solo +");
}

// The skin's radio images, the "OffRoad" forms first in the off-road themes; the focus image over the
// mark when focused.
TEST(RadioButtonLook, ImagesByTheme) {
  struct Case {
    int themeMode;
    bool offRoadInSkin;
    uint16_t checkedColour;
  };
  std::vector<Case> const cases = {
      {0, true, C(0, 0, 255)}, {2, true, C(0, 0, 128)}, {2, false, C(0, 0, 255)}, {3, true, C(0, 0, 128)}};
  for (Case const& c : cases) {
    WidgetScene s;
    s.engine.skinSettings.themeMode = c.themeMode;
    s.engine.skinSettings.soundClick = "tick";
    s.engine.skinSettings.commonImages[TPDAUIEngineSkinSettings::kCommonRadioButton] = "ring";
    s.engine.skinSettings.commonImages[TPDAUIEngineSkinSettings::kCommonRadioButtonChecked] = "dot";
    s.engine.skinSettings.commonImages[TPDAUIEngineSkinSettings::kCommonRadioButtonFocus] = "halo";
    auto put = [&s](char const* name, int w, TColorIG colour) {
      s.page.resources.cache.Insert(new TPDAUIEngineResource(DString(name), widget_test::Solid(w, w, colour).release()));
    };
    put("ring", 8, TColorIG(0, 255, 0));
    put("dot", 8, TColorIG(0, 0, 255));
    put("halo", 12, TColorIG(255, 0, 0));
    if (c.offRoadInSkin) put("dotOffRoad", 8, TColorIG(0, 0, 128));
    R radio;
    s.FromXml(radio, R"(<radiobutton checked="true"/>)");
    EXPECT_TRUE(radio.checked);
    EXPECT_STREQ(radio.onCommandSound.c_str(), "tick");
    ASSERT_NE(radio.checkedImage, nullptr);
    ASSERT_NE(radio.uncheckedImage, nullptr);
    ASSERT_NE(radio.focusImage, nullptr);
    radio.SetBounds(0, 0, 40, 12);
    Lienzo l(40, 12);
    widget_test::DrawOn(l, radio);
    // Centre (4, 6): the 8 x 8 mark from (0, 2).
    EXPECT_EQ(l.Cuenta(c.checkedColour), 64) << c.themeMode;
    EXPECT_EQ(l.At(0, 2), c.checkedColour) << c.themeMode;
    s.page.focused = &radio;
    Lienzo f(40, 12);
    widget_test::DrawOn(f, radio);
    // The 12 x 12 halo centred at (4, 6) is cut at the left: columns 0..9, the mark over it.
    EXPECT_EQ(f.Cuenta(C(255, 0, 0)), 10 * 12 - 64) << c.themeMode;
  }
}

// Mark and text placement: Start, End, pack End, Stretch as Start, Auto by reading direction; the
// drawn circles without images.
TEST(RadioButtonLook, PlacementOfMarkAndText) {
  struct Case {
    char const* name;
    int align, pack;
    bool rtl;
    TRectIG text;
    int flags;
    // The solid mark's centre column and row.
    int cx, cy;
  };
  // 60 x 20, no padding but the inner 4: mark 20, radius 10, dot radius 7.
  std::vector<Case> const cases = {
      {"start", E::kStart, E::kCenter, false, TRectIG(24, 0, 60, 20), 0x24, 10, 10},
      {"center", E::kCenter, E::kCenter, false, TRectIG(24, 0, 60, 20), 0x24, 10, 10},
      {"stretch", E::kStretch, E::kCenter, false, TRectIG(24, 0, 60, 20), 0x24, 10, 10},
      {"auto", E::kAuto, E::kCenter, false, TRectIG(24, 0, 60, 20), 0x24, 10, 10},
      {"start pack start", E::kStart, E::kStart, false, TRectIG(24, 0, 60, 20), 0, 10, 10},
      {"end", E::kEnd, E::kCenter, false, TRectIG(0, 0, 36, 20), 0x26, 50, 10},
      {"auto right to left", E::kAuto, E::kCenter, true, TRectIG(0, 0, 36, 20), 0x26, 50, 10},
      {"end pack start", E::kEnd, E::kStart, false, TRectIG(0, 0, 36, 20), 0x02, 50, 10},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    s.engine.skinSettings.rightToLeft = c.rtl;
    R radio;
    s.Put(radio);
    radio.padding = TPDAUIEnginePadding{};
    radio.padding.inner = 4;
    radio.align = c.align;
    radio.pack = c.pack;
    radio.label = "abc";
    radio.checked = true;
    radio.foregrounds[E::kNormal] = TColorIG(255, 255, 255);
    radio.SetBounds(0, 0, 60, 20);
    Lienzo l(60, 40);
    widget_test::DrawOn(l, radio);
    ASSERT_FALSE(s.font->drawn.empty()) << c.name;
    TRectIG const& r = s.font->drawn.back().rect;
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({c.text.left, c.text.top, c.text.right, c.text.bottom}))
        << c.name;
    EXPECT_EQ(s.font->drawn.back().flags, c.flags | 0x40000) << c.name;
    uint16_t const white = C(255, 255, 255);
    // The dot fills its centre and the ring's outline lies 10 away; between them nothing.
    EXPECT_EQ(l.At(c.cx, c.cy), white) << c.name;
    EXPECT_EQ(l.At(c.cx + 8, c.cy), 0) << c.name;
    EXPECT_EQ(l.At(c.cx, c.cy - 10), white) << c.name;
    EXPECT_TRUE(l.GuardaIntacta());
  }
  // Pack End: the bottom flag and the mark moved down by the height less the mark.
  WidgetScene s;
  R radio;
  s.Put(radio);
  radio.padding = TPDAUIEnginePadding{};
  radio.padding.inner = 4;
  radio.align = E::kStart;
  radio.pack = E::kEnd;
  radio.label = "abc";
  radio.SetBounds(0, 0, 60, 20);
  Lienzo l(60, 40);
  widget_test::DrawOn(l, radio);
  EXPECT_EQ(s.font->drawn.back().flags, 0x08 | 0x40000);
  // A mark smaller than the button ends at its bottom edge, with the text, and stays inside it.
  auto ring = widget_test::Solid(8, 8, TColorIG(255, 0, 0));
  radio.uncheckedImage = ring.get();
  radio.checked = false;
  radio.imageScale = 1.0f;
  Lienzo small(60, 40);
  widget_test::DrawOn(small, radio);
  EXPECT_EQ(small.Extension(11, C(255, 0, 0)).first, -1);
  EXPECT_EQ(small.Extension(12, C(255, 0, 0)), std::make_pair(0, 7));
  EXPECT_EQ(small.Extension(19, C(255, 0, 0)), std::make_pair(0, 7));
  EXPECT_EQ(small.Extension(20, C(255, 0, 0)).first, -1);
  radio.uncheckedImage = nullptr;
}

// Preferred sizes, copies and the record.
TEST(RadioButtonRecord, SizesCopyAndStream) {
  WidgetScene s(1.5f);
  R made;
  s.Put(made);
  EXPECT_EQ(made.padding.inner, 6);
  EXPECT_TRUE(made.isFocusable);
  R radio;
  s.FromXml(radio, R"(<radiobutton checked="true" imageScale="1.25" label="abcd"/>)");
  radio.font.name = "Mono";
  radio.font.size = 12;
  radio.padding = TPDAUIEnginePadding{1, 2, 3, 4, 0};
  EXPECT_EQ(radio.GetPreferredHeight(100), 12 + 2 + 4);
  EXPECT_EQ(radio.GetPreferredWidth(0), 24 + 12 + 1 + 3);
  std::unique_ptr<E> copy(radio.Clone());
  auto* c = dynamic_cast<R*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->checked);
  EXPECT_FLOAT_EQ(c->imageScale, 1.25f);
  std::string const bytes = widget_test::Written(radio);
  R back;
  EXPECT_TRUE(widget_test::ReadBack(s, bytes, back));
  EXPECT_TRUE(back.checked);
  EXPECT_FLOAT_EQ(back.imageScale, 1.25f);
  R cut;
  EXPECT_FALSE(widget_test::ReadBack(s, bytes.substr(0, bytes.size() - 1), cut));
}
