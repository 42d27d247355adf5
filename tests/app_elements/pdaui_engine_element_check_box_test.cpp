/*
 * Tests how a check box reacts to taps and keys, places and paints its parts, measures itself and
 * reads its skin and node, then how a canvas element paints and is created. The tests build a
 * WidgetScene, whose engine and page stand behind the widget, and attach the widget before calling
 * it. Input tests call the handlers directly and read the listener's log; drawing tests paint on a
 * small Lienzo and count pixels, or read the text calls recorded by the scene's font. Measuring
 * and drawing set boxSize, so the hit test, which does neither, writes it by hand. Table rows get
 * a new scene, so no log, focus or flag passes from one case to the next.
 */
#include "app/elements/pdaui_engine_element_check_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_canvas.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "tests/app_elements/widget_scene.h"

using widget_test::WidgetScene;
using E = TPDAUIEngineElement;

namespace {

// Expected colours go through the same 16-bit reduction as the pixels they are compared with, so
// rounding cannot make equal colours differ.
uint16_t C(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

}  // namespace

// Where a tap toggles: anywhere, except that a checked box with "onlyUncheckOnImageClick" unchecks
// only on the strip of its box, at the side the box is drawn (edges included).
TEST(CheckBoxEvents, HitZone) {
  // A row gives the state before the tap, the tap's x and whether the release must flip checked;
  // the y is fixed at 5, inside the height of 20.
  struct Case {
    char const* name;
    bool checked, only;
    int align;
    bool rightToLeft;
    int x;
    bool toggles;
  };
  // 100 x 20, box 16, paddings 2, inner 4: the left strip is 0..22, the right one 78..100.
  std::vector<Case> const cases = {
      {"checked, on the text", true, true, E::kStart, false, 50, false},
      {"checked, on the box", true, true, E::kStart, false, 5, true},
      {"checked, at the strip's right edge", true, true, E::kStart, false, 22, true},
      {"checked, just past the strip", true, true, E::kStart, false, 23, false},
      {"checked, centre aligned", true, true, E::kCenter, false, 22, true},
      {"checked, stretch as start", true, true, E::kStretch, false, 22, true},
      {"checked, stretch, at the right", true, true, E::kStretch, false, 90, false},
      {"checked, end, on the box", true, true, E::kEnd, false, 78, true},
      {"checked, end, just before the strip", true, true, E::kEnd, false, 77, false},
      {"checked, end, at x = width", true, true, E::kEnd, false, 100, true},
      {"checked, end, on the left", true, true, E::kEnd, false, 5, false},
      {"checked, auto right to left", true, true, E::kAuto, true, 80, true},
      {"checked, auto right to left, at the left", true, true, E::kAuto, true, 5, false},
      {"checked, auto left to right", true, true, E::kAuto, false, 5, true},
      {"checked, anywhere without the rule", true, false, E::kStart, false, 50, true},
      {"unchecked, anywhere", false, true, E::kStart, false, 90, true},
      {"unchecked, at x = width", false, true, E::kStart, false, 100, true},
      {"unchecked, past the width", false, true, E::kStart, false, 101, false},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    // kAuto takes its side from this setting, so the rows that turn it on are kAuto rows.
    s.engine.skinSettings.rightToLeft = c.rightToLeft;
    TPDAUIEngineElementCheckBox box;
    s.Put(box);
    box.SetBounds(0, 0, 100, 20);
    // Nothing is drawn or measured here, so the size is written directly: 2 + 16 + 4 = 22 ends the
    // left strip and 100 - 22 = 78 starts the right one.
    box.boxSize = 16;
    box.onCommand = "tap";
    box.onCommandSound = "click";
    box.checked = c.checked;
    box.onlyUncheckOnImageClick = c.only;
    box.align = c.align;
    // The press arms the box whatever the x, even at 101, which is past the width; the release
    // alone decides whether the tap counts.
    box.OnMouseDown(c.x, 5, 0, 0, 0);
    EXPECT_TRUE(box.pressed) << c.name;
    bool handled = false;
    box.OnMouseUp(c.x, 5, 0, handled);
    EXPECT_FALSE(box.pressed) << c.name;
    // A refused tap must still clear pressed but leave checked as it was, so the expectation is
    // the starting value, flipped only when the row says so.
    EXPECT_EQ(box.checked, c.toggles ? !c.checked : c.checked) << c.name;
    // One toggle gives exactly one command, and a refused tap gives none, so the whole log is
    // compared and not just its last entry.
    EXPECT_EQ(s.listener.log, c.toggles ? std::vector<std::string>{"tap +"} : std::vector<std::string>{}) << c.name;
  }
}

// Enter and Space toggle on release; a disabled box and other keys pass them on; a secondary button
// neither presses nor toggles.
TEST(CheckBoxEvents, KeysAndOtherButtons) {
  for (int key : {13, 32}) {
    WidgetScene s;
    TPDAUIEngineElementCheckBox box;
    s.Put(box);
    box.onCommand = "tap";
    box.onCommandSound = "click";
    bool handled = false;
    box.OnKeyDown(key, handled);
    EXPECT_TRUE(handled && box.pressed) << key;
    // The key going down only arms the box; toggling here as well would flip it twice for one
    // keystroke.
    EXPECT_FALSE(box.checked) << key;
    // The handlers report through this flag, so it is cleared before the next call; a true left
    // from OnKeyDown would hide an OnKeyUp that did not take the key.
    handled = false;
    box.OnKeyUp(key, handled, 0);
    EXPECT_TRUE(handled && box.checked && !box.pressed) << key;
    EXPECT_EQ(s.listener.log, std::vector<std::string>{"tap +"}) << key;
    // The box is still checked from the toggle above, so a disabled box that wrongly reacted would
    // show up as unchecked.
    box.enabled = false;
    handled = false;
    box.OnKeyUp(key, handled, 0);
    EXPECT_FALSE(handled) << key;
    EXPECT_TRUE(box.checked) << key;
  }
  WidgetScene s;
  TPDAUIEngineElementCheckBox box;
  s.Put(box);
  box.SetBounds(0, 0, 100, 20);
  box.onCommand = "tap";
  bool handled = false;
  box.OnKeyDown('A', handled);
  EXPECT_FALSE(handled || box.pressed);
  // The third argument is the button: 0 is the one that toggles in the other taps, and 1 must not
  // arm the box.
  box.OnMouseDown(5, 5, 1, 0, 0);
  EXPECT_FALSE(box.pressed);
  box.OnMouseUp(5, 5, 1, handled);
  EXPECT_FALSE(box.checked);
  // A disabled box ignores even the primary button inside its bounds, for both the press and the
  // release.
  box.enabled = false;
  box.OnMouseDown(5, 5, 0, 0, 0);
  box.OnMouseUp(5, 5, 0, handled);
  EXPECT_FALSE(box.checked || box.pressed);
  // This covers the key, the secondary button and the disabled tap together, since they share this
  // scene and none of them may raise the command.
  EXPECT_TRUE(s.listener.log.empty());
}

// Every cell of pack by box side, with and without word break: the box's and the text's rectangles
// and the text's flags. 100 x 40, paddings 2, inner 4, font 10 without images: box 10, content
// (2, 2, 98, 38), h = 36.
TEST(CheckBoxDrawing, PlacementAndFlags) {
  // A row holds the two rectangles for content (2, 2, 98, 38) and the text flags without ellipsis,
  // because the loop adds the ellipsis bit itself.
  struct Case {
    int align, pack;
    bool wordBreak;
    TRectIG box, text;
    int flags;
  };
  // On the left the text starts after padding, box and inner gap, 2 + 10 + 4 = 16; on the right it
  // stops at 98 - 10 - 4 = 84.
  TRectIG const leftText(16, 2, 98, 38), rightText(2, 2, 84, 38);
  // The box goes to the top at 2, the centre at 2 + (36 - 10) / 2 = 15 or the bottom at 38 - 10 =
  // 28. On the left it starts one pixel in, at 3; on the right it ends at 98. Centred text with
  // word break on the left is placed by its measured height: one line of 10 moves the whole text
  // rectangle down by 13, to 15..51. The left rows pack their text with 0x10 when it breaks and
  // 0x20 when it does not; the right rows always carry 0x02 and never 0x20.
  std::vector<Case> const cases = {
      {E::kStart, E::kStart, true, TRectIG(3, 2, 13, 12), leftText, 0x10},
      {E::kStart, E::kStart, false, TRectIG(3, 2, 13, 12), leftText, 0x20},
      {E::kStart, E::kCenter, true, TRectIG(3, 15, 13, 25), TRectIG(16, 15, 98, 51), 0x10},
      {E::kStart, E::kCenter, false, TRectIG(3, 15, 13, 25), leftText, 0x24},
      {E::kStart, E::kEnd, true, TRectIG(3, 28, 13, 38), leftText, 0x18},
      {E::kStart, E::kEnd, false, TRectIG(3, 28, 13, 38), leftText, 0x28},
      {E::kStart, E::kStretch, true, TRectIG(3, 2, 13, 12), leftText, 0},
      {E::kStart, E::kAuto, false, TRectIG(3, 2, 13, 12), leftText, 0},
      {E::kCenter, E::kStart, false, TRectIG(3, 2, 13, 12), leftText, 0x20},
      {E::kStretch, E::kStart, false, TRectIG(3, 2, 13, 12), leftText, 0x20},
      {E::kEnd, E::kStart, true, TRectIG(88, 2, 98, 12), rightText, 0x12},
      {E::kEnd, E::kStart, false, TRectIG(88, 2, 98, 12), rightText, 0x02},
      {E::kEnd, E::kCenter, true, TRectIG(88, 15, 98, 25), rightText, 0x16},
      {E::kEnd, E::kCenter, false, TRectIG(88, 15, 98, 25), rightText, 0x06},
      {E::kEnd, E::kEnd, true, TRectIG(88, 28, 98, 38), rightText, 0x1A},
      {E::kEnd, E::kEnd, false, TRectIG(88, 28, 98, 38), rightText, 0x0A},
      {E::kEnd, E::kStretch, true, TRectIG(88, 2, 98, 12), rightText, 0x02},
      {E::kEnd, E::kAuto, false, TRectIG(88, 2, 98, 12), rightText, 0x02},
  };
  for (bool ellipsis : {false, true}) {
    for (Case const& c : cases) {
      WidgetScene s;
      TPDAUIEngineElementCheckBox box;
      s.Put(box);
      // With no box picture the size comes from the font, which is why font.size = 10 gives a box
      // of 10.
      box.image = nullptr;
      box.label = "Yes";
      box.font.size = 10;
      box.align = c.align;
      box.pack = c.pack;
      box.wordBreak = c.wordBreak;
      box.wordEllipsis = ellipsis;
      box.SetBounds(0, 0, 100, 40);
      // No rasterizer is attached, so what can be checked after Draw is what the font recorded,
      // not pixels.
      IDCdir dc;
      box.Draw(dc, 0, 0);
      std::string const name = std::to_string(c.align) + "/" + std::to_string(c.pack) + "/" +
                               std::to_string(c.wordBreak) + "/" + std::to_string(ellipsis);
      EXPECT_EQ(box.boxSize, 10) << name;
      // Fatal on purpose, because the next lines index drawn[0].
      ASSERT_EQ(s.font->drawn.size(), 1u) << name;
      EXPECT_EQ(s.font->drawn[0].rect, c.text) << name;
      // Ellipsis adds one bit and changes nothing else, so the same table serves both passes of
      // the outer loop.
      EXPECT_EQ(s.font->drawn[0].flags, c.flags | (ellipsis ? 0x40000 : 0)) << name;
      TRectIG placed, text;
      int flags = 0;
      // Drawing without a rasterizer leaves no trace of the box's rectangle, so Place is asked for
      // it with the content rectangle: the bounds less the paddings of 2.
      box.Place(TRectIG(2, 2, 98, 38), placed, text, flags);
      EXPECT_EQ(placed, c.box) << name;
    }
  }
}

// A content rectangle across the whole int range (a compiled page can hold one): the word-break text is
// measured at the widest width an int holds, not at an overflowed one.
TEST(CheckBoxPlacement, ARectangleAcrossTheIntRange) {
  WidgetScene s;
  TPDAUIEngineElementCheckBox box;
  s.Put(box);
  box.image = nullptr;
  box.label = "Yes";
  box.font.size = 10;
  box.align = TPDAUIEngineElement::kStart;
  // Centre pack with word break on the start side is the combination whose text position depends
  // on a measured height, so it is the one that reaches the measuring width.
  box.pack = TPDAUIEngineElement::kCenter;
  box.wordBreak = true;
  TRectIG placed, text;
  int flags = 0;
  // From -216 to INT32_MAX the width is 216 more than an int can hold, so a plain right minus left
  // would overflow.
  box.Place(TRectIG(-216, 0, INT32_MAX, 40), placed, text, flags);
  EXPECT_EQ(flags, 0x10);
  // The right edge must come through unchanged, with no wrap to a negative value.
  EXPECT_EQ(text.right, INT32_MAX);
}

// The pictures: the box image (its focus image when focused or hovered), the check image over it when
// checked, stretched into the box; at scale 2 the box sits two pixels in.
TEST(CheckBoxDrawing, Images) {
  // These pictures outlive the boxes of all the cases, which borrow them by raw pointer.
  auto plain = widget_test::Solid(8, 8, TColorIG(0, 255, 0));
  auto focus = widget_test::Solid(8, 8, TColorIG(255, 0, 0));
  auto mark = widget_test::Solid(8, 8, TColorIG(0, 0, 255));
  struct Case {
    char const* name;
    bool focused, hover, checked, withFocusImage;
    uint16_t want;
  };
  // The plain row also has a check picture set, so its 64 green pixels show that the mark stays
  // hidden until the box is checked. In the last row the mark covers the whole box, leaving 64
  // blue ones.
  std::vector<Case> const cases = {
      {"plain", false, false, false, true, C(0, 255, 0)},
      {"focused", true, false, false, true, C(255, 0, 0)},
      {"hover", false, true, false, true, C(255, 0, 0)},
      {"focused without a focus image", true, false, false, false, C(0, 255, 0)},
      {"checked", false, false, true, true, C(0, 0, 255)},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementCheckBox box;
    s.Put(box);
    box.image = plain.get();
    // Without a focus picture a focused box falls back to its normal one and is not left empty.
    box.imageFocus = c.withFocusImage ? focus.get() : nullptr;
    box.imageCheck = mark.get();
    box.checked = c.checked;
    box.hover = c.hover;
    // Focus is held by the page, not by the element, while hover is a field of the box itself.
    if (c.focused) s.page.focused = &box;
    box.pack = E::kStart;
    box.SetBounds(0, 0, 30, 12);
    Lienzo l(30, 12);
    widget_test::DrawOn(l, box);
    // The picture, not the font, sets the size here: 8 pixels wide gives a box of 8.
    EXPECT_EQ(box.boxSize, 8) << c.name;
    // Content (2, 2, 28, 10): the box from 2 + 1.
    EXPECT_EQ(l.Cuenta(c.want), 64) << c.name;
    // The box runs from 2 + 1 = 3 to 3 + 8 = 11 across and from 2 to 10 down.
    EXPECT_TRUE(l.SoloDentro(TRectIG(3, 2, 11, 10))) << c.name;
  }
  // At scale 2 the image is drawn at twice its size and the box starts two pixels in.
  WidgetScene s(2.0f);
  TPDAUIEngineElementCheckBox box;
  s.Put(box);
  box.image = plain.get();
  box.imageFocus = box.imageCheck = nullptr;
  box.pack = E::kStart;
  // With paddings of 4 above and below, a height of 24 leaves exactly the 16 that the doubled
  // picture needs.
  box.SetBounds(0, 0, 40, 24);
  Lienzo l(40, 24);
  widget_test::DrawOn(l, box);
  // Paddings 4: content from (4, 4).
  EXPECT_EQ(l.Cuenta(C(0, 255, 0)), 256);
  // Across, 4 + 2 = 6 to 6 + 16 = 22; down, 4 to 20; together 16 x 16 = 256 pixels.
  EXPECT_TRUE(l.SoloDentro(TRectIG(6, 4, 22, 20)));
}

// Without images: a rounded rectangle in the pen's colour and, when checked, its two diagonals.
TEST(CheckBoxDrawing, DrawnBoxAndDiagonals) {
  for (float scale : {1.0f, 2.0f}) {
    for (bool checked : {false, true}) {
      WidgetScene s(scale);
      TPDAUIEngineElementCheckBox box;
      s.Put(box);
      box.image = box.imageCheck = box.imageFocus = nullptr;
      box.foregrounds[E::kNormal] = TColorIG(255, 255, 255);
      box.checked = checked;
      box.pack = E::kStart;
      // The size is written after the box is attached and is not scaled again, so the box is 12
      // pixels at both scales; just its offset and the pen width change.
      box.font.size = 12;
      box.SetBounds(0, 0, 40, 24);
      Lienzo l(40, 24);
      IDCdir dc;
      // The dc borrows the rasterizer that belongs to l, and it is taken back after the drawing.
      dc.rasterizer = &l.r;
      // The box is filled with the brush the caller has selected, so the test picks a colour that
      // differs from the pen and the background.
      dc.SetBrush(TColorIG(0, 0, 64), 0);
      box.Draw(dc, 0, 0);
      dc.rasterizer = nullptr;
      uint16_t const pen = C(255, 255, 255), brush = C(0, 0, 64);
      // The box: (content left + scale, content top) sized by the font.
      int const s1 = static_cast<int>(scale);
      // Scale 1 gives (3, 2, 15, 14) and scale 2 gives (6, 4, 18, 16).
      TRectIG const r(2 * s1 + s1, 2 * s1, 2 * s1 + s1 + 12, 2 * s1 + 12);
      std::string const name = std::to_string(scale) + " " + std::to_string(checked);
      // A wide pen's line ends stand out by up to the pen's width.
      EXPECT_TRUE(l.SoloDentro(TRectIG(r.left - s1, r.top - s1, r.right + s1, r.bottom + s1))) << name;
      // This point is off both diagonals, which cross row 2 near x = 2 and x = 10, so it shows the
      // fill in a checked box too.
      EXPECT_EQ(l.At(r.left + 6, r.top + 2), brush) << name;
      // Rounded corners.
      if (!checked) {
        EXPECT_EQ(l.At(r.left, r.top), Lienzo::kFondo) << name;
        EXPECT_EQ(l.At(r.right - 1, r.top), Lienzo::kFondo) << name;
        // An unchecked box has no pixel in the foreground colour, so the pen pixels found below
        // can come only from the diagonals.
        EXPECT_EQ(l.Cuenta(pen), 0) << name;
        continue;
      }
      // The ends of the diagonals are left out, because there they meet the rounded corners.
      for (int k = 1; k < 10; ++k) {
        EXPECT_EQ(l.At(r.left + k, r.top + k), pen) << name << " " << k;
        EXPECT_EQ(l.At(r.right - k, r.top + k), pen) << name << " " << k;
        // The pen is as wide as the scale.
        EXPECT_EQ(l.At(r.left + k + 1, r.top + k), s1 == 2 ? pen : brush) << name << " " << k;
      }
    }
  }
}

// Preferred sizes: the box is the font's size; an empty label measures "a".
TEST(CheckBoxSizes, PreferredHeightAndWidth) {
  // The width is what GetPreferredHeight gets to wrap the label in; preferredWidth does not depend
  // on it, so "abc def" expects 53 in both of its rows.
  struct Case {
    char const* label;
    int width;
    int height;
    int preferredWidth;
  };
  // Font 10 (characters 5 wide), paddings 2, inner 4.
  std::vector<Case> const cases = {
      {"", 100, 14, 18},
      {"abcd", 100, 14, 38},
      // 30 - 10 - 4 leaves 16: the words go on two lines.
      {"abc def", 30, 24, 53},
      {"abc def", 100, 14, 53},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementCheckBox box;
    s.Put(box);
    box.font.size = 10;
    box.label = c.label;
    EXPECT_EQ(box.GetPreferredHeight(c.width), c.height) << c.label << " " << c.width;
    EXPECT_EQ(box.GetPreferredWidth(0), c.preferredWidth) << c.label;
    // Measuring alone sets boxSize, without a Draw before it.
    EXPECT_EQ(box.boxSize, 10);
  }
  WidgetScene s;
  TPDAUIEngineElementCheckBox box;
  s.Put(box);
  box.font.size = 10;
  // The limits win over the measured sizes: a single line of 14 is raised to 30, and a width of at
  // least 18 is cut to 9, less than the box itself.
  box.minimumHeight = 30;
  box.maximumWidth = 9;
  EXPECT_EQ(box.GetPreferredHeight(100), 30);
  EXPECT_EQ(box.GetPreferredWidth(0), 9);
}

// Defaults from the skin, node attributes, and the off-road pictures when the skin has them.
TEST(CheckBoxCreate, DefaultsNodeAndOffRoadImages) {
  // The colours tell which picture was picked: the bright pair is the normal one and the
  // half-bright pair the off-road one.
  struct Case {
    int themeMode;
    bool offRoadInSkin;
    uint16_t check, focus;
  };
  // Modes 2 and 3 take the off-road pictures, and mode 2 falls back to the normal ones when the
  // skin has none; mode 0 ignores them even when they are there.
  std::vector<Case> const cases = {
      {0, true, C(0, 0, 255), C(255, 0, 0)},
      {2, true, C(0, 0, 128), C(128, 0, 0)},
      {2, false, C(0, 0, 255), C(255, 0, 0)},
      {3, true, C(0, 0, 128), C(128, 0, 0)},
  };
  for (Case const& c : cases) {
    WidgetScene s(1.5f);
    s.engine.skinSettings.themeMode = c.themeMode;
    s.engine.skinSettings.soundClick = "tick";
    s.engine.skinSettings.commonImages[TPDAUIEngineSkinSettings::kCommonCheck] = "mark";
    s.engine.skinSettings.commonImages[TPDAUIEngineSkinSettings::kCommonCheckBox] = "square";
    // Puts a picture in the page's cache under its name, so a lookup finds it without a skin file.
    // release() gives the bitmap up to the new resource, so it must not be freed here too.
    auto put = [&s](char const* name, TColorIG colour) {
      s.page.resources.cache.Insert(new TPDAUIEngineResource(DString(name), widget_test::Solid(8, 8, colour).release()));
    };
    put("square", TColorIG(0, 255, 0));
    put("mark", TColorIG(0, 0, 255));
    // The skin names no focus picture; its name is the box picture's with "Focus" added, so it has
    // to be cached under exactly this name.
    put("squareFocus", TColorIG(255, 0, 0));
    if (c.offRoadInSkin) {
      put("markOffRoad", TColorIG(0, 0, 128));
      put("squareFocusOffRoad", TColorIG(128, 0, 0));
    }
    std::unique_ptr<TPDAUIEngineElement> made(s.engine.CreateElement("checkbox"));
    auto* box = dynamic_cast<TPDAUIEngineElementCheckBox*>(made.get());
    ASSERT_NE(box, nullptr);
    s.FromXml(*box, R"(<checkbox checked="true" wordBreak="false" wordEllipsis="true" onlyUncheckOnImageClick="true"/>)");
    // The names stay without the off-road ending in every mode; what changes is the picture behind
    // them.
    EXPECT_STREQ(box->imageName.c_str(), "square");
    EXPECT_STREQ(box->imageCheckName.c_str(), "mark");
    EXPECT_STREQ(box->imageFocusName.c_str(), "squareFocus");
    ASSERT_NE(box->image, nullptr);
    ASSERT_NE(box->imageCheck, nullptr);
    ASSERT_NE(box->imageFocus, nullptr);
    EXPECT_EQ(box->imageCheck->GetPixel(0, 0).Col16bits_565(), c.check) << c.themeMode;
    EXPECT_EQ(box->imageFocus->GetPixel(0, 0).Col16bits_565(), c.focus) << c.themeMode;
    EXPECT_STREQ(box->onCommandSound.c_str(), "tick");
    EXPECT_TRUE(box->isFocusable);
    EXPECT_EQ(box->pack, E::kCenter);
    EXPECT_EQ(box->align, E::kAuto);
    // The paddings are scaled when the box is created: 2 x 1.5 = 3 and 4 x 1.5 = 6.
    EXPECT_EQ(box->padding.left, 3);
    EXPECT_EQ(box->padding.top, 3);
    EXPECT_EQ(box->padding.inner, 6);
    EXPECT_TRUE(box->checked);
    EXPECT_FALSE(box->wordBreak);
    EXPECT_TRUE(box->wordEllipsis);
    EXPECT_TRUE(box->onlyUncheckOnImageClick);
  }
  // Named pictures and the focus name following a named box picture.
  WidgetScene s;
  // Just the names are checked here, so no pictures are cached: the focus name is built from the
  // node's own picture, "b" giving "bFocus", unless the node names one, as the next box does.
  TPDAUIEngineElementCheckBox box;
  s.FromXml(box, R"(<checkbox image="b" imageCheck="c"/>)");
  EXPECT_STREQ(box.imageFocusName.c_str(), "bFocus");
  EXPECT_STREQ(box.imageCheckName.c_str(), "c");
  TPDAUIEngineElementCheckBox own;
  s.FromXml(own, R"(<checkbox image="b" imageFocus="f"/>)");
  EXPECT_STREQ(own.imageFocusName.c_str(), "f");
  EXPECT_TRUE(own.wordBreak);
}

// The canvas shows the look of its first state of disabled, pressed, focused, hover, else the normal
// one, and nothing else.
TEST(CanvasDrawing, StateLookInOrder) {
  struct Case {
    char const* name;
    bool disabled, pressed, focused, hover;
    uint16_t want;
  };
  // Each row drops the strongest state of the row before and keeps the weaker ones, so a wrong
  // order shows the colour of another state.
  std::vector<Case> const cases = {
      {"all", true, true, true, true, C(128, 0, 128)},
      {"pressed", false, true, true, true, C(0, 255, 0)},
      {"focused", false, false, true, true, C(255, 255, 0)},
      {"hover", false, false, false, true, C(0, 128, 255)},
      {"normal", false, false, false, false, C(255, 0, 0)},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementCanvas canvas;
    s.Put(canvas);
    // The label is there to prove that it is ignored: the font must have recorded nothing at the
    // end.
    canvas.label = "not drawn";
    canvas.backgrounds[E::kNormal].Parse("#FF0000", nullptr);
    canvas.backgrounds[E::kPressed].Parse("#00FF00", nullptr);
    canvas.backgrounds[E::kFocus].Parse("#FFFF00", nullptr);
    canvas.backgrounds[E::kHover].Parse("#0080FF", nullptr);
    canvas.backgrounds[E::kDisabled].Parse("#800080", nullptr);
    canvas.borders[E::kNormal].Parse("Solid 1 #FFFFFF");
    // All states share one border, so the count of white pixels is the same in every row and the
    // fill alone tells the states apart.
    for (int st : {E::kPressed, E::kDisabled, E::kFocus, E::kHover}) canvas.borders[st] = canvas.borders[E::kNormal];
    canvas.enabled = !c.disabled;
    canvas.pressed = c.pressed;
    canvas.hover = c.hover;
    if (c.focused) s.page.focused = &canvas;
    canvas.SetBounds(1, 1, 5, 4);
    Lienzo l(8, 6);
    widget_test::DrawOn(l, canvas);
    // A 5 x 4 element with a border of 1 has 2 x 5 + 2 x 4 - 4 = 14 border pixels, which leaves 3
    // x 2 = 6 for the background.
    EXPECT_EQ(l.Cuenta(C(255, 255, 255)), 14) << c.name;
    EXPECT_EQ(l.Cuenta(c.want), 6) << c.name;
    EXPECT_TRUE(l.SoloDentro(TRectIG(1, 1, 6, 5))) << c.name;
    EXPECT_TRUE(s.font->drawn.empty()) << c.name;
  }
  // The scene is a temporary that ends with this statement, so the element is used for nothing
  // that needs its engine, just for a check of its type.
  std::unique_ptr<TPDAUIEngineElement> made(WidgetScene().engine.CreateElement("canvas"));
  EXPECT_NE(dynamic_cast<TPDAUIEngineElementCanvas*>(made.get()), nullptr);
}
