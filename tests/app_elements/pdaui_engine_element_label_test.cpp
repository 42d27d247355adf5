/*
 * Exercises a text label and its auto-fitting variant against a test scene that supplies the
 * engine, the page, a command listener and a font that records its calls. Table-driven tests build
 * a fresh scene and label for each case, so no focus, command log or recorded text carries over to
 * the next. The usual order is to attach the label, set its fields and bounds, draw it or send it
 * an event, then read back pixels, recorded font calls, the focus or the log. The auto-fit tests
 * swap in a font that also counts fittings.
 */
#include "app/elements/pdaui_engine_element_label.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_auto_fit_label.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "tests/app_elements/widget_scene.h"

using widget_test::WidgetScene;
using E = TPDAUIEngineElement;

namespace {

// Packs a colour into the 16-bit 5-6-5 form that Lienzo counts by, so a wanted colour can be
// compared with drawn pixels.
uint16_t C(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

}  // namespace

// Preferred sizes by their steps: the measuring width, the line limit, "A" for an empty label, the
// icon's share of the width. Font 12: characters 6 wide, lines 12 high.
TEST(LabelSizes, PreferredHeightAndWidth) {
  struct Case {
    char const* name;
    char const* label;
    bool wordBreak;
    // -1 sets no limit; a limit above the real number of lines changes nothing.
    int maxLines;
    bool framed;
    bool icon;
    int width;
    int height;
    int preferredWidth;
  };
  // At width 20 a line holds three characters (18), so each pair of letters gets its own line: 4 x
  // 12 = 48, or 2 x 12 = 24 under a limit of two. The unbroken text has 11 characters, hence 11 x
  // 6 = 66. An empty label still takes one line's height, 12, but its width is 0.
  std::vector<Case> const cases = {
      {"two lines of four", "aa bb cc dd", true, 2, false, false, 20, 24, 66},
      {"four lines", "aa bb cc dd", true, -1, false, false, 20, 48, 66},
      {"limit above the lines", "aa bb cc dd", true, 9, false, false, 20, 48, 66},
      {"empty measures A", "", false, -1, false, false, 20, 12, 0},
      {"empty and word broken", "", true, -1, false, false, 20, 12, 0},
      {"one line without word break", "aa bb cc dd", false, -1, false, false, 10, 12, 66},
      // 40 - 2 x 1 - 3 - 3 leaves 32: "aa bb" and "cc dd".
      {"border and paddings", "aa bb cc dd", true, -1, true, false, 40, 24 + 6 + 2, 66 + 6 + 2},
      {"icon", "abcd", false, -1, false, true, 100, 12, 24 + 12 + 1},
  };
  // Lives outside the loop because the labels are given only a plain pointer to it.
  auto icon = widget_test::Solid(2, 2, TColorIG(1, 1, 1));
  for (Case const& c : cases) {
    // The scene is declared before the label so that the label is destroyed first, while the page
    // and engine it was attached to still exist.
    WidgetScene s;
    TPDAUIEngineElementLabel label;
    s.Put(label);
    label.font.size = 12;
    label.label = c.label;
    label.wordBreak = c.wordBreak;
    label.maxLines = c.maxLines;
    // Border and padding take 1 + 3 on each side, so they add 8 to the height and 8 to the width.
    if (c.framed) {
      label.borders[E::kNormal].Parse("Solid 1 #FFFFFF");
      label.padding.left = label.padding.right = label.padding.top = label.padding.bottom = 3;
    }
    if (c.icon) label.image = icon.get();
    // The height depends on the width offered, but the preferred width is asked for with 0 in
    // every case, so it comes from the content alone.
    EXPECT_EQ(label.GetPreferredHeight(c.width), c.height) << c.name;
    EXPECT_EQ(label.GetPreferredWidth(0), c.preferredWidth) << c.name;
  }
  // The explicit limits win over the measured text: "abcd" would be 12 high and 24 wide, but is
  // raised to 20 and cut to 10.
  WidgetScene s;
  TPDAUIEngineElementLabel label;
  s.Put(label);
  label.font.size = 12;
  label.label = "abcd";
  label.minimumHeight = 20;
  label.maximumWidth = 10;
  EXPECT_EQ(label.GetPreferredHeight(100), 20);
  EXPECT_EQ(label.GetPreferredWidth(0), 10);
}

// Only the focus changes the look; the pressed, hover and disabled states draw the normal one.
TEST(LabelDrawing, FocusLookOnly) {
  struct Case {
    char const* name;
    // Receives the scene as well as the label because the focus is kept on the page, not in the
    // label.
    std::function<void(TPDAUIEngineElementLabel&, WidgetScene&)> set;
    uint16_t want;
    TColorIG ink;
  };
  TColorIG const ink(1, 2, 3), focusInk(4, 5, 6);
  std::vector<Case> const cases = {
      {"normal", [](TPDAUIEngineElementLabel&, WidgetScene&) {}, C(255, 0, 0), ink},
      {"pressed", [](TPDAUIEngineElementLabel& l, WidgetScene&) { l.pressed = true; }, C(255, 0, 0), ink},
      {"hover", [](TPDAUIEngineElementLabel& l, WidgetScene&) { l.hover = true; }, C(255, 0, 0), ink},
      {"disabled", [](TPDAUIEngineElementLabel& l, WidgetScene&) { l.enabled = false; }, C(255, 0, 0), ink},
      {"focused", [](TPDAUIEngineElementLabel& l, WidgetScene& s) { s.page.focused = &l; }, C(255, 255, 0), focusInk},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementLabel label;
    s.Put(label);
    label.label = "x";
    label.font.size = 10;
    // Every state first gets a green background and a foreground of its own, so a label that took
    // its look from the pressed, hover or disabled entry would fail both the pixel count and the
    // ink check.
    for (int st = 0; st < E::kNumStates; ++st) {
      label.backgrounds[st].Parse("#00FF00", nullptr);
      label.foregrounds[st] = TColorIG(9, 9, 9);
    }
    label.backgrounds[E::kNormal].Parse("#FF0000", nullptr);
    label.backgrounds[E::kFocus].Parse("#FFFF00", nullptr);
    label.foregrounds[E::kNormal] = ink;
    label.foregrounds[E::kFocus] = focusInk;
    // Covers 4 x 3 = 12 pixels and leaves a margin of one pixel around it on the 6 x 5 canvas,
    // where any stray painting would show.
    label.SetBounds(1, 1, 4, 3);
    c.set(label, s);
    Lienzo l(6, 5);
    widget_test::DrawOn(l, label);
    EXPECT_EQ(l.Cuenta(c.want), 12) << c.name;
    EXPECT_TRUE(l.SoloDentro(TRectIG(1, 1, 5, 4))) << c.name;
    // Must be an ASSERT: it leaves the test before drawn[0] is read from an empty list.
    ASSERT_EQ(s.font->drawn.size(), 1u) << c.name;
    EXPECT_EQ(s.font->drawn[0].colour.color, c.ink.color) << c.name;
  }
}

// The icon is a square of the content's height at the start or the end, or the whole content for
// other aligns, shrunk by a pixel on each side; the text makes room beside a square. "wordReverse"
// turns the text's side, not the icon's.
TEST(LabelDrawing, IconAndTextSides) {
  struct Case {
    char const* name;
    int align;
    bool reverse;
    bool rightToLeft;
    TRectIG icon;
    TRectIG text;
    int flags;
  };
  // 20 x 8 at (0, 0), paddings 1 and inner 2: content (1, 1, 19, 7), side 6.
  std::vector<Case> const cases = {
      {"start", E::kStart, false, false, TRectIG(2, 2, 6, 6), TRectIG(9, 1, 19, 7), 0x24},
      {"end", E::kEnd, false, false, TRectIG(14, 2, 18, 6), TRectIG(1, 1, 11, 7), 0x26},
      {"centre", E::kCenter, false, false, TRectIG(2, 2, 18, 6), TRectIG(1, 1, 19, 7), 0x25},
      {"stretch", E::kStretch, false, false, TRectIG(2, 2, 18, 6), TRectIG(1, 1, 19, 7), 0x24},
      {"auto, left to right", E::kAuto, false, false, TRectIG(2, 2, 6, 6), TRectIG(9, 1, 19, 7), 0x24},
      {"auto, right to left", E::kAuto, false, true, TRectIG(14, 2, 18, 6), TRectIG(1, 1, 11, 7), 0x26},
      {"start reversed", E::kStart, true, false, TRectIG(2, 2, 6, 6), TRectIG(9, 1, 19, 7), 0x26},
      {"end reversed", E::kEnd, true, false, TRectIG(14, 2, 18, 6), TRectIG(1, 1, 11, 7), 0x24},
      {"centre reversed", E::kCenter, true, false, TRectIG(2, 2, 18, 6), TRectIG(1, 1, 19, 7), 0x25},
  };
  auto icon = widget_test::Solid(3, 3, TColorIG(0, 255, 0));
  for (Case const& c : cases) {
    WidgetScene s;
    // Align Auto follows this setting: it behaves as start when false and as end when true.
    s.engine.skinSettings.rightToLeft = c.rightToLeft;
    TPDAUIEngineElementLabel label;
    s.Put(label);
    label.image = icon.get();
    label.label = "x";
    label.font.size = 10;
    label.align = c.align;
    label.wordReverse = c.reverse;
    label.padding.left = label.padding.right = label.padding.top = label.padding.bottom = 1;
    label.padding.inner = 2;
    label.SetBounds(0, 0, 20, 8);
    Lienzo l(20, 8);
    widget_test::DrawOn(l, label);
    // The two checks together prove an exact fill: the count equals the rectangle's area, 4 x 4 =
    // 16 for a square, and nothing lies outside it. The 3 x 3 bitmap is therefore stretched to the
    // rectangle.
    EXPECT_EQ(l.Cuenta(C(0, 255, 0)), c.icon.Width() * c.icon.Height()) << c.name;
    EXPECT_TRUE(l.SoloDentro(c.icon)) << c.name;
    ASSERT_EQ(s.font->drawn.size(), 1u) << c.name;
    EXPECT_EQ(s.font->drawn[0].rect, c.text) << c.name;
    EXPECT_EQ(s.font->drawn[0].flags, c.flags) << c.name;
  }
}

// The text's flags by word break, align, pack and ellipsis; the line limit and the font's case.
TEST(LabelDrawing, FlagsLinesAndCase) {
  struct Case {
    bool wordBreak;
    int align, pack;
    bool ellipsis;
    int flags;
  };
  // Ellipsis adds 0x40000 to what the other fields give, as 0x25 becomes 0x40025. With word break
  // the pack has no effect and centre gives the same flags as start. Without it, a pack of Stretch
  // or Auto drops the 0x20 that the other packs carry.
  std::vector<Case> const cases = {
      {true, E::kStart, E::kCenter, false, 0x10},   {true, E::kEnd, E::kEnd, false, 0x12},
      {true, E::kCenter, E::kCenter, false, 0x10},  {true, E::kStart, E::kStart, true, 0x40010},
      {false, E::kCenter, E::kCenter, false, 0x25}, {false, E::kStart, E::kStart, false, 0x20},
      {false, E::kEnd, E::kEnd, false, 0x2A},       {false, E::kStart, E::kStretch, false, 0},
      {false, E::kEnd, E::kAuto, false, 0x02},      {false, E::kCenter, E::kCenter, true, 0x40025},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementLabel label;
    s.Put(label);
    label.label = "Some Text";
    label.font.size = 10;
    label.wordBreak = c.wordBreak;
    label.align = c.align;
    label.pack = c.pack;
    label.wordEllipsis = c.ellipsis;
    label.maxLines = 3;
    label.SetBounds(0, 0, 50, 20);
    // No canvas is needed here, as the checks read only what the font recorded.
    IDCdir dc;
    label.Draw(dc, 0, 0);
    ASSERT_EQ(s.font->drawn.size(), 1u);
    EXPECT_EQ(s.font->drawn[0].flags, c.flags) << c.wordBreak << c.align << c.pack << c.ellipsis;
    EXPECT_EQ(s.font->drawn[0].maxLines, 3);
  }
  // 0 asks for upper case, 1 for lower case, and 2 is an empty label, which must not reach the
  // font at all.
  for (int kase : {0, 1, 2}) {
    WidgetScene s;
    TPDAUIEngineElementLabel label;
    s.Put(label);
    label.label = kase == 2 ? "" : "Some Text";
    label.font.upperCase = kase == 0;
    label.font.lowerCase = kase == 1;
    label.SetBounds(0, 0, 50, 20);
    IDCdir dc;
    label.Draw(dc, 0, 0);
    if (kase == 2) {
      EXPECT_TRUE(s.font->drawn.empty());
      continue;
    }
    ASSERT_EQ(s.font->drawn.size(), 1u);
    EXPECT_EQ(s.font->drawn[0].text, kase == 0 ? "SOME TEXT" : "some text");
    // The line limit was left at its default, which is passed on as -1.
    EXPECT_EQ(s.font->drawn[0].maxLines, -1);
  }
}

// A tap hands the focus to the element "for" names; a missing one raises the command when there is
// one; a label with a command raises it wherever the release falls; Enter released raises it.
TEST(LabelEvents, ForFocusAndCommands) {
  struct Case {
    char const* name;
    char const* forId;
    char const* command;
    bool enabled;
    int x;
    bool focusMoves;
    // The commands expected in the listener's log; the sound set below does not appear there.
    std::vector<std::string> raised;
  };
  std::vector<Case> const cases = {
      {"for a present element", "target", "go", true, 5, true, {}},
      {"for a missing element, with a command", "nobody", "go", true, 5, false, {"go"}},
      {"for a missing element, without a command", "nobody", "", true, 5, false, {}},
      {"command, released far away", "", "go", true, 500, false, {"go"}},
      {"disabled", "target", "go", false, 5, false, {}},
      {"nothing", "", "", true, 5, false, {}},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    // A plain element serves as the target. It is added to the page as a child and also listed in
    // page.tree, under the id that the first case names in forId.
    auto* target = new TPDAUIEngineElement;
    s.page.AddChild(target, nullptr, nullptr);
    target->id = "target";
    s.page.tree.push_back(target);
    TPDAUIEngineElementLabel label;
    s.Put(label);
    label.SetBounds(0, 0, 20, 10);
    label.forId = c.forId;
    label.onCommand = c.command;
    label.onCommandSound = "beep";
    label.enabled = c.enabled;
    // The press registers even on a disabled label; being disabled shows only at the release,
    // which then neither moves the focus nor raises anything.
    label.OnMouseDown(5, 5, 0, 0, 0);
    EXPECT_TRUE(label.pressed) << c.name;
    bool handled = false;
    // 500 lies far beyond the label's width of 20, yet the command is still raised, and the
    // pressed state is cleared in every case.
    label.OnMouseUp(c.x, 5, 0, handled);
    EXPECT_FALSE(label.pressed) << c.name;
    // Compared as a truth value, so the cases where the focus must stay away from the target are
    // checked too. In the first case "for" wins over the command, which is set but not raised.
    EXPECT_EQ(s.page.focused == target, c.focusMoves) << c.name;
    EXPECT_EQ(s.listener.log, c.raised) << c.name;
    // A "for" that names no element is not reported as an error.
    EXPECT_TRUE(s.engine.errors.empty()) << c.name;
  }
  WidgetScene s;
  TPDAUIEngineElementLabel label;
  s.Put(label);
  label.onCommand = "go";
  bool handled = false;
  label.OnKeyUp(32, handled, 0);
  EXPECT_TRUE(s.listener.log.empty());
  label.OnKeyUp(13, handled, 0);
  EXPECT_TRUE(handled);
  EXPECT_EQ(s.listener.log, std::vector<std::string>{"go"});
  // The log keeps its earlier entry, so a size still at 1 means the disabled label added nothing.
  label.enabled = false;
  label.OnKeyUp(13, handled, 0);
  EXPECT_EQ(s.listener.log.size(), 1u);
}

// Node attributes, defaults and the right-to-left exchange of side paddings for align Auto (not while
// skins are compiled, not for another align).
TEST(LabelCreate, NodeDefaultsAndRightToLeft) {
  WidgetScene s(2.0f);
  // The caller owns what CreateElement returns; the cast below is only a typed view of it.
  std::unique_ptr<TPDAUIEngineElement> made(s.engine.CreateElement("label"));
  auto* label = dynamic_cast<TPDAUIEngineElementLabel*>(made.get());
  ASSERT_NE(label, nullptr);
  // A comma list gives its first value for wordEllipsis and maxLines, while "for" keeps the whole
  // string. The line limit is a count, so the scale of 2 leaves it at 3.
  s.FromXml(*label, R"(<label wordBreak="true" wordEllipsis="true,false" wordReverse="true" for="a,b" maxLines="3,5"/>)");
  EXPECT_TRUE(label->wordBreak);
  EXPECT_TRUE(label->wordEllipsis);
  EXPECT_TRUE(label->wordReverse);
  EXPECT_STREQ(label->forId.c_str(), "a,b");
  EXPECT_EQ(label->maxLines, 3);
  EXPECT_EQ(label->pack, E::kCenter);
  EXPECT_EQ(label->align, E::kAuto);
  EXPECT_EQ(label->padding.inner, 2);
  TPDAUIEngineElementLabel plain;
  s.FromXml(plain, "<label/>");
  EXPECT_EQ(plain.maxLines, -1);
  EXPECT_FALSE(plain.wordBreak);

  struct Case {
    bool rightToLeft, compiling;
    char const* align;
    int left, right;
  };
  std::vector<Case> const cases = {
      {false, false, "Auto", 1, 3}, {true, false, "Auto", 3, 1}, {true, true, "Auto", 1, 3},
      {true, false, "Start", 1, 3}, {true, false, "End", 1, 3},
  };
  for (Case const& c : cases) {
    WidgetScene t;
    // Both settings must be in place before the node is read, because the paddings are checked
    // straight after it, without any layout or drawing. Only right-to-left, not compiling and Auto
    // together turn 1 and 3 into 3 and 1.
    t.engine.skinSettings.rightToLeft = c.rightToLeft;
    t.engine.compileSkins = c.compiling;
    TPDAUIEngineElementLabel l;
    t.FromXml(l, std::string(R"(<label paddingLeft="1" paddingRight="3" align=")") + c.align + "\"/>");
    EXPECT_EQ(l.padding.left, c.left) << c.rightToLeft << c.compiling << c.align;
    EXPECT_EQ(l.padding.right, c.right) << c.rightToLeft << c.compiling << c.align;
  }
}

namespace {

// The recording font, counting the fittings it is asked for.
class CountingFont : public quorv_test::RecordingFontRenderer {
 public:
  // Passes the request on after counting it, so the fitted size is the same as with the plain
  // recording font.
  int FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect, int flags) override {
    ++fits;
    return RecordingFontRenderer::FitFontSize(desc, text, rect, flags);
  }
  int fits = 0;
};

// Registers the counting font under the name "Fit" and points each label at that name, so fittings
// and drawn texts land in "counting" and not in the base scene's font.
struct FitScene : WidgetScene {
  explicit FitScene(float scale = 1.0f) : WidgetScene(scale) {
    counting = new CountingFont;
    counting->name = "Fit";
    engine.fontManager.AddRenderer(counting);
  }
  // Hides the base scene's Put, so the font name cannot be forgotten when an auto-fit label is
  // attached.
  void Put(TPDAUIEngineElementAutoFitLabel& l) {
    Attach(l, &listener);
    l.font.name = "Fit";
  }
  CountingFont* counting;
};

}  // namespace

// "--" draws only the frame; a new text is fitted once, drawn again without fitting, and fitted again
// after a relayout; the fitted size keeps within the two bounds.
TEST(AutoFitLabel, FitsOncePerTextAndLayout) {
  FitScene s;
  TPDAUIEngineElementAutoFitLabel label;
  s.Put(label);
  label.backgrounds[E::kNormal].Parse("#FF0000", nullptr);
  label.borders[E::kNormal].Parse("Solid 1 #FFFFFF");
  label.label = "--";
  label.font.size = 40;
  label.SetBounds(0, 0, 30, 12);
  Lienzo l(30, 12);
  widget_test::DrawOn(l, label);
  // 30 x 12 = 360: the border takes 80 pixels and the background the other 280, so the frame is
  // complete.
  EXPECT_EQ(l.Cuenta(C(255, 0, 0)) + l.Cuenta(C(255, 255, 255)), 360);
  EXPECT_TRUE(s.counting->drawn.empty());
  EXPECT_EQ(s.counting->fits, 0);

  label.label = "123";
  IDCdir dc;
  label.Draw(dc, 0, 0);
  EXPECT_EQ(s.counting->fits, 1);
  // Content 28 x 10: three characters fit at 10 at most (15 wide, 10 high), raised to the minimum 12.
  EXPECT_EQ(label.font.size, 12);
  ASSERT_EQ(s.counting->drawn.size(), 1u);
  EXPECT_EQ(s.counting->drawn[0].flags, 0x25);
  EXPECT_EQ(s.counting->adjusted.back(), 12);
  // Same text and same layout, so the earlier result is reused and the count stays at 1.
  label.Draw(dc, 0, 0);
  EXPECT_EQ(s.counting->fits, 1);
  label.Relayout();
  label.Draw(dc, 0, 0);
  EXPECT_EQ(s.counting->fits, 2);

  // A roomy label fits the starting size and is held to the maximum.
  label.maximumFontSize = 20;
  label.minimumFontSize = 1;
  // Fitting writes its result back into font.size, which now holds 12, so the large starting size
  // has to be set again to go past the maximum of 20.
  label.font.size = 40;
  label.label = "1";
  label.SetBounds(0, 0, 400, 400);
  label.Draw(dc, 0, 0);
  EXPECT_EQ(label.font.size, 20);
  EXPECT_EQ(s.counting->adjusted.back(), 20);
  // The empty text draws nothing.
  label.label = "";
  // Earlier draws are still in the list, so the check is that it does not grow.
  size_t const drawn = s.counting->drawn.size();
  label.Draw(dc, 0, 0);
  EXPECT_EQ(s.counting->drawn.size(), drawn);
}

// The flags: "\r" in the text gives word break and centre; otherwise align and pack; no case flags.
TEST(AutoFitLabel, FlagsAndNoCase) {
  struct Case {
    char const* text;
    int align, pack;
    int flags;
  };
  // With "\r" the align and pack are ignored: End with End still gives 0x11. Unlike the plain
  // label, a pack of Stretch keeps 0x20 here.
  std::vector<Case> const cases = {
      {"a\rb", E::kCenter, E::kCenter, 0x11}, {"a\rb", E::kEnd, E::kEnd, 0x11},
      {"ab", E::kCenter, E::kCenter, 0x25},   {"ab", E::kEnd, E::kEnd, 0x2A},
      {"ab", E::kStart, E::kStart, 0x20},     {"ab", E::kStart, E::kStretch, 0x20},
  };
  for (Case const& c : cases) {
    FitScene s;
    TPDAUIEngineElementAutoFitLabel label;
    s.Put(label);
    label.label = c.text;
    label.align = c.align;
    label.pack = c.pack;
    // Set to show that it is ignored: the recorded text must equal the given one unchanged.
    label.font.upperCase = true;
    label.SetBounds(0, 0, 100, 40);
    IDCdir dc;
    label.Draw(dc, 0, 0);
    ASSERT_EQ(s.counting->drawn.size(), 1u);
    EXPECT_EQ(s.counting->drawn[0].flags, c.flags) << c.text << c.align << c.pack;
    EXPECT_EQ(s.counting->drawn[0].text, c.text);
    EXPECT_EQ(s.counting->drawn[0].maxLines, -1);
  }
}

// Sizes from a node are times the skin scale, the defaults too.
TEST(AutoFitLabel, SizesFromANode) {
  FitScene s(2.0f);
  std::unique_ptr<TPDAUIEngineElement> made(s.engine.CreateElement("autofitlabel"));
  auto* label = dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(made.get());
  ASSERT_NE(label, nullptr);
  s.FromXml(*label, "<autofitlabel/>");
  // Twice the minimum of 12 that held at scale 1 in the fitting test.
  EXPECT_EQ(label->minimumFontSize, 24);
  EXPECT_EQ(label->maximumFontSize, 1998);
  EXPECT_EQ(label->align, E::kCenter);
  EXPECT_EQ(label->pack, E::kCenter);
  TPDAUIEngineElementAutoFitLabel given;
  s.FromXml(given, R"(<autofitlabel minimumFontSize="7,9" maximumFontSize="30"/>)");
  // The first value of the list counts, then the scale: 7 x 2 = 14.
  EXPECT_EQ(given.minimumFontSize, 14);
  EXPECT_EQ(given.maximumFontSize, 60);
}
