/*
 * Drives a button element through scripted events, drawings, measurements and XML nodes, and
 * compares the results with tables of expected values. Each case gets a new scene and a new
 * button, so no log entry, pressed state or focus carries over to the next. The event tests send
 * mouse, key and timer calls and read what the scene's listener logged. The drawing tests render
 * onto a small pixel canvas or read the calls recorded by the scene's font. The scene is declared
 * before the button, so it is destroyed after it. Per-case changes come after the common setup,
 * which would otherwise overwrite them.
 */
#include "app/elements/pdaui_engine_element_button.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "tests/app_elements/widget_scene.h"

using widget_test::Listener;
using widget_test::WidgetScene;
using E = TPDAUIEngineElement;

namespace {

// Chooses which of two flags a script's button gets: kAutoPress sets autoPress, kRepeating sets
// raiseMultipleCommandsWhenPressed, and kNormalButton leaves both false.
enum Kind { kNormalButton, kAutoPress, kRepeating };

// One step of a script and what it leaves: the commands it raised ("+" where a sound played), the
// pressed state (P) and whether the button's timer runs (T).
struct Step {
  std::string action;
  // Log entries of this step alone, joined by commas in the order raised: "go +,end" is the
  // command with its sound, followed by the end command.
  std::string raised;
  // Two characters, pressed first and timer second, with "-" for off: "P-" is pressed with no
  // timer running.
  std::string state;
};

// A named sequence run on one button, so each step starts from the state the previous one left.
struct Script {
  std::string name;
  Kind kind;
  std::vector<Step> steps;
};

// Turns an action name into calls on the button or the scene's engine. The names are compared one
// by one, and a name that matches none does nothing, so a new action in a script needs its own
// branch here.
void Act(WidgetScene& s, TPDAUIEngineElementButton& b, std::string const& action) {
  bool handled = false;
  if (action == "down") b.OnMouseDown(5, 5, 0, 0, 0);
  if (action == "down right") b.OnMouseDown(5, 5, 1, 0, 0);
  if (action == "up") b.OnMouseUp(5, 5, 0, handled);
  if (action == "up right") b.OnMouseUp(5, 5, 1, handled);
  // The far edge still counts as inside: on the 20 by 10 button of the scripts this is the point
  // (20, 10), and the command is expected. One pixel further, x = 21 in the next branch, is
  // outside.
  if (action == "up at the far corner") b.OnMouseUp(b.width, b.height, 0, handled);
  if (action == "up outside") b.OnMouseUp(b.width + 1, 5, 0, handled);
  if (action == "up above") b.OnMouseUp(5, -1, 0, handled);
  // The clock has to move before the tick is delivered, because the button's interval is measured
  // against it.
  if (action == "tick") {
    // The engine's 50 ms tick: a firing at every tick past the 50 ms interval.
    s.engine.now += 51;
    s.engine.OnTimerTick();
  }
  // Only the field changes, with no notification. A held repeating button therefore still shows
  // "PT" after this step, and drops the press and the timer at the next tick without raising a
  // command.
  if (action == "disable") b.enabled = false;
  if (action == "click") b.PerformClick();
  if (action == "release") b.ReleasePress();
  // Enter is 13 and Space is 32. Both go through the same two branches, so the scripts can name
  // either key by its number.
  for (int key : {13, 32}) {
    if (action == "key down " + std::to_string(key)) b.OnKeyDown(key, handled);
    if (action == "key up " + std::to_string(key)) b.OnKeyUp(key, handled, 0);
  }
}

}  // namespace

// Every script step raises what the button's rules say and leaves the pressed state and timer as they
// say.
TEST(ButtonEvents, ScriptsOfPressesTicksAndKeys) {
  // For a repeating button the firings decide what the release raises. Once a tick has raised
  // "go", letting go raises only "end"; with no firing since the last press, letting go raises
  // "go" with its sound and then "end". Pressing again while held starts that count anew, which is
  // why tick, down, up finishes with "go +,end". An auto press button stays down after the first
  // release, and its second press lets it up, with the command raised even when the pointer is
  // released outside.
  std::vector<Script> const scripts = {
      {"repeat held over firings", kRepeating,
       {{"down", "", "PT"}, {"tick", "go", "PT"}, {"tick", "go", "PT"}, {"up", "end", "--"}, {"tick", "", "--"}}},
      {"repeat let go before firing", kRepeating, {{"down", "", "PT"}, {"up", "go +,end", "--"}}},
      {"repeat pressed again while held", kRepeating,
       {{"down", "", "PT"}, {"tick", "go", "PT"}, {"down", "", "PT"}, {"up", "go +,end", "--"}}},
      {"repeat disabled while held", kRepeating,
       {{"down", "", "PT"}, {"tick", "go", "PT"}, {"disable", "", "PT"}, {"tick", "", "--"}, {"tick", "", "--"},
        {"up", "", "--"}}},
      {"repeat by click", kRepeating, {{"click", "", "PT"}, {"release", "go +,end", "--"}}},
      {"auto press twice", kAutoPress,
       {{"down", "", "P-"}, {"up", "go +", "P-"}, {"down", "", "--"}, {"up outside", "go +", "--"}}},
      {"normal inside", kNormalButton, {{"down", "", "P-"}, {"up", "go +", "--"}}},
      {"normal at x = width, y = height", kNormalButton, {{"down", "", "P-"}, {"up at the far corner", "go +", "--"}}},
      {"normal outside", kNormalButton, {{"down", "", "P-"}, {"up outside", "", "--"}}},
      {"normal above", kNormalButton, {{"down", "", "P-"}, {"up above", "", "--"}}},
      {"disabled", kNormalButton, {{"disable", "", "--"}, {"down", "", "--"}, {"up", "", "--"}}},
      {"disabled repeat", kRepeating, {{"disable", "", "--"}, {"down", "", "--"}, {"tick", "", "--"}}},
      {"right button", kNormalButton, {{"down right", "", "--"}, {"up right", "", "--"}}},
      {"right button on a pressed one", kNormalButton,
       {{"down", "", "P-"}, {"up right", "", "P-"}, {"up", "go +", "--"}}},
      {"enter", kNormalButton, {{"key down 13", "", "P-"}, {"key up 13", "go +", "--"}}},
      {"space", kNormalButton, {{"key down 32", "", "P-"}, {"key up 32", "go +", "--"}}},
      {"click and release", kNormalButton, {{"click", "", "P-"}, {"release", "go +", "--"}}},
  };
  for (Script const& script : scripts) {
    WidgetScene s;
    TPDAUIEngineElementButton b;
    s.Put(b);
    // The scripts press at (5, 5), which has to lie inside these bounds.
    b.SetBounds(0, 0, 20, 10);
    b.onCommand = "go";
    b.onCommandSound = "beep";
    // Set for every kind, so the normal and auto press scripts also prove that "end" is not raised
    // for them.
    b.onMultipleCommandEnd = "end";
    b.autoPress = script.kind == kAutoPress;
    b.raiseMultipleCommandsWhenPressed = script.kind == kRepeating;
    for (Step const& step : script.steps) {
      // The log grows through the whole script. Remembering its length here lets the step be
      // judged by the entries it added.
      size_t const before = s.listener.log.size();
      Act(s, b, step.action);
      std::string raised;
      // The separator goes in only when something is already there, so a step that raises nothing
      // gives an empty string, as the tables expect.
      for (size_t i = before; i < s.listener.log.size(); ++i) raised += (raised.empty() ? "" : ",") + s.listener.log[i];
      std::string const state = std::string(b.pressed ? "P" : "-") + (b.timerRunning ? "T" : "-");
      EXPECT_EQ(raised, step.raised) << script.name << " / " << step.action;
      EXPECT_EQ(state, step.state) << script.name << " / " << step.action;
    }
  }
}

// Enter and Space are taken down and up, and their characters go no further; other keys and
// characters pass to the parent untaken.
TEST(ButtonEvents, EnterAndSpaceAreSwallowed) {
  WidgetScene s;
  TPDAUIEngineElementButton b;
  s.Put(b);
  // The letter is the counterexample: it is sent as 'a' to OnChar but as 'A' to the key calls,
  // since key codes of letters are the upper case ones.
  for (int c : {13, 32, int{'a'}}) {
    bool handled = false;
    b.OnChar(c, handled, 0, 0);
    EXPECT_EQ(handled, c != 'a') << c;
    // Cleared before each call, otherwise a true left by the previous one would hide a call that
    // did not take its key.
    handled = false;
    b.OnKeyDown(c == 'a' ? 'A' : c, handled);
    EXPECT_EQ(handled, c != 'a') << c;
    handled = false;
    b.OnKeyUp(c == 'a' ? 'A' : c, handled, 0);
    EXPECT_EQ(handled, c != 'a') << c;
  }
  // Enter and Space each went down and up again, and the letter must not have pressed the button
  // either.
  EXPECT_FALSE(b.pressed);
}

namespace {

// Expected colours go through the same 16-bit conversion as drawn ones, so the bits lost from a
// channel such as 128 are lost on both sides and exact comparison works.
uint16_t C(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

}  // namespace

// Each state shows its background inside and its border around, a pressed button with the focus the
// focus background under a see-through pressed one.
TEST(ButtonDrawing, StateLooks) {
  // Expected look of one state: "inside" is the background colour within the border, "ring" the
  // colour of the border itself. The two differ in every case, so a pixel can be told to belong to
  // one or the other.
  struct Case {
    char const* name;
    std::function<void(TPDAUIEngineElementButton&, WidgetScene&)> set;
    uint16_t inside;
    uint16_t ring;
  };
  std::vector<Case> const cases = {
      {"normal", [](TPDAUIEngineElementButton&, WidgetScene&) {}, C(255, 0, 0), C(255, 255, 255)},
      {"pressed", [](TPDAUIEngineElementButton& b, WidgetScene&) { b.pressed = true; }, C(0, 255, 0), C(0, 0, 255)},
      {"pressed and focused",
       [](TPDAUIEngineElementButton& b, WidgetScene& s) {
         // With the pressed background removed, the focus one must show through while the border
         // stays the pressed one. The next case keeps the pressed background, which then covers
         // the focus one.
         b.pressed = true;
         s.page.focused = &b;
         b.backgrounds[E::kPressed].kind = TPDAUIEngineBackground::kNone;
       },
       C(255, 255, 0), C(0, 0, 255)},
      {"pressed and focused, opaque", [](TPDAUIEngineElementButton& b, WidgetScene& s) {
         b.pressed = true;
         s.page.focused = &b;
       },
       C(0, 255, 0), C(0, 0, 255)},
      {"focused", [](TPDAUIEngineElementButton&, WidgetScene& s) { s.page.focused = s.page.tree.back(); },
       C(255, 255, 0), C(0, 255, 255)},
      {"hover", [](TPDAUIEngineElementButton& b, WidgetScene&) { b.hover = true; }, C(0, 128, 255), C(0, 255, 255)},
      {"disabled", [](TPDAUIEngineElementButton& b, WidgetScene&) {
         // Being pressed as well must make no difference: the disabled background and border win.
         b.enabled = false;
         b.pressed = true;
       },
       C(128, 0, 128), C(255, 255, 255)},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementButton b;
    s.Put(b);
    b.SetBounds(1, 1, 6, 4);
    b.borders[E::kNormal].Parse("Solid 1 #FFFFFF");
    // Every state starts with the white border, and pressed, focus and hover are replaced below.
    // Disabled keeps the white one, which is the ring its case expects.
    for (int st : {E::kPressed, E::kDisabled, E::kFocus, E::kHover}) b.borders[st] = b.borders[E::kNormal];
    b.borders[E::kPressed].Parse("Solid 1 #0000FF");
    b.borders[E::kFocus].Parse("Solid 1 #00FFFF");
    // Copied after the focus border has been parsed, so that hover gets the cyan ring and not the
    // white one.
    b.borders[E::kHover] = b.borders[E::kFocus];
    b.backgrounds[E::kNormal].Parse("#FF0000", nullptr);
    b.backgrounds[E::kPressed].Parse("#00FF00", nullptr);
    b.backgrounds[E::kFocus].Parse("#FFFF00", nullptr);
    b.backgrounds[E::kHover].Parse("#0080FF", nullptr);
    b.backgrounds[E::kDisabled].Parse("#800080", nullptr);
    // Runs after all the styling, because one case removes the pressed background and a later
    // Parse would bring it back.
    c.set(b, s);
    Lienzo l(9, 7);
    // The offset (1, 1) adds to the button's own position (1, 1), so its 6 by 4 pixels cover x 2
    // to 7 and y 2 to 5.
    widget_test::DrawOn(l, b, 1, 1);
    // The picture as text: two empty rows, the border's top, two rows of inside four pixels wide,
    // the border's bottom, and an empty row.
    std::vector<std::string> want = {"........."};
    want.push_back("........."), want.push_back("..RRRRRR."), want.push_back("..RIIIIR."), want.push_back("..RIIIIR.");
    want.push_back("..RRRRRR."), want.push_back(".........");
    std::vector<std::string> got;
    for (int y = 0; y < 7; ++y) {
      std::string row;
      for (int x = 0; x < 9; ++x) {
        uint16_t const p = l.At(x, y);
        // Any colour that is neither inside, ring nor canvas background becomes '?', so a failure
        // shows where the stray pixel is.
        row += p == c.inside ? 'I' : (p == c.ring ? 'R' : (p == Lienzo::kFondo ? '.' : '?'));
      }
      got.push_back(row);
    }
    EXPECT_EQ(got, want) << c.name;
  }
}

// The picture of each state, centred: the state's own image, else the normal one; disabled without its
// image the normal one in grey (or the pressed one while pressed).
TEST(ButtonDrawing, ImageChoice) {
  // The pictures are owned here and the buttons get plain pointers to them, so they have to
  // outlive every button below.
  auto normal = widget_test::Solid(4, 2, TColorIG(255, 0, 0));
  auto pressed = widget_test::Solid(4, 2, TColorIG(0, 255, 0));
  auto focus = widget_test::Solid(4, 2, TColorIG(0, 0, 255));
  auto disabled = widget_test::Solid(4, 2, TColorIG(255, 255, 255));
  TDibIG grey;
  // The expected grey comes from the library's own conversion, not from a number written here. The
  // check after it makes sure that grey and the original red still differ in 16 bits; without that
  // the disabled case could not tell them apart.
  ASSERT_TRUE(normal->ConvertDIB_Grises(grey));
  uint16_t const greyPixel = grey.GetPixel(0, 0).Col16bits_565();
  ASSERT_NE(greyPixel, C(255, 0, 0));
  struct Case {
    char const* name;
    // "withOwn" gives the button its pressed, focus and disabled pictures; without it only the
    // normal one is there to fall back on.
    bool pressed, focused, hover, enabled, withOwn;
    uint16_t want;
  };
  std::vector<Case> const cases = {
      {"normal", false, false, false, true, true, C(255, 0, 0)},
      {"hover", false, false, true, true, true, C(255, 0, 0)},
      {"pressed", true, false, false, true, true, C(0, 255, 0)},
      {"pressed, none of its own", true, false, false, true, false, C(255, 0, 0)},
      {"focused", false, true, false, true, true, C(0, 0, 255)},
      {"focused, none of its own", false, true, false, true, false, C(255, 0, 0)},
      {"disabled", false, false, false, false, true, C(255, 255, 255)},
      {"disabled, none of its own", false, false, false, false, false, greyPixel},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementButton b;
    s.Put(b);
    b.SetBounds(0, 0, 10, 8);
    b.image = normal.get();
    if (c.withOwn) {
      b.imagePressed = pressed.get();
      b.imageFocus = focus.get();
      b.imageDisabled = disabled.get();
    }
    b.pressed = c.pressed;
    b.hover = c.hover;
    b.enabled = c.enabled;
    if (c.focused) s.page.focused = &b;
    Lienzo l(10, 8);
    widget_test::DrawOn(l, b);
    // A 4 by 2 picture has 8 pixels. Centred in 10 by 8 it starts at (10 - 4) / 2 = 3 and (8 - 2)
    // / 2 = 3, hence the rectangle (3, 3, 7, 5) in the next check.
    EXPECT_EQ(l.Cuenta(c.want), 8) << c.name;
    EXPECT_TRUE(l.SoloDentro(TRectIG(3, 3, 7, 5))) << c.name;
  }
  // Disabled and pressed without a disabled image: the pressed one.
  WidgetScene s;
  TPDAUIEngineElementButton b;
  s.Put(b);
  b.SetBounds(0, 0, 10, 8);
  b.image = normal.get();
  b.imagePressed = pressed.get();
  b.enabled = false;
  b.pressed = true;
  Lienzo l(10, 8);
  widget_test::DrawOn(l, b);
  EXPECT_EQ(l.Cuenta(C(0, 255, 0)), 8);
}

// The grey copy is made once for many drawings and made again from a new normal image; without a
// normal image nothing is drawn.
TEST(ButtonDrawing, GreyCopyMadeOnceAndRenewedWithItsImage) {
  auto red = widget_test::Solid(4, 2, TColorIG(255, 0, 0));
  auto blue = widget_test::Solid(4, 2, TColorIG(0, 0, 255));
  WidgetScene s;
  TPDAUIEngineElementButton b;
  s.Put(b);
  b.SetBounds(0, 0, 10, 8);
  b.enabled = false;
  b.image = red.get();
  Lienzo first(10, 8);
  widget_test::DrawOn(first, b);
  // Kept to compare with the pointer after the second drawing: the same address means that the
  // copy was reused.
  TDibIG* const made = b.GreyImage();
  ASSERT_NE(made, nullptr);
  Lienzo second(10, 8);
  widget_test::DrawOn(second, b);
  EXPECT_EQ(b.GreyImage(), made);
  uint16_t const redGrey = first.At(3, 3);
  EXPECT_EQ(second.At(3, 3), redGrey);
  b.image = blue.get();
  Lienzo third(10, 8);
  widget_test::DrawOn(third, b);
  // Compares pixels, not pointers, because a new copy may be allocated at the old one's address.
  // This relies on the conversion weighing red and blue differently; a plain average would give 85
  // for both.
  EXPECT_NE(third.At(3, 3), redGrey);
  TDibIG grey;
  ASSERT_TRUE(blue->ConvertDIB_Grises(grey));
  EXPECT_EQ(third.At(3, 3), grey.GetPixel(0, 0).Col16bits_565());
  b.image = nullptr;
  EXPECT_EQ(b.GreyImage(), nullptr);
  Lienzo none(10, 8);
  widget_test::DrawOn(none, b);
  // All 10 * 8 = 80 pixels are still canvas background.
  EXPECT_EQ(none.Cuenta(Lienzo::kFondo), 80);
}

// The image is drawn at its size times "imageScale" at skin scale 1, and times the skin scale above
// 1.9 whatever "imageScale" says.
TEST(ButtonDrawing, ImageScale) {
  struct Case {
    float skinScale;
    char const* xml;
    TRectIG want;
  };
  // The picture is 4 by 2. Times 1.5 it is 6 by 3, placed at x = 2 and at y = 2 since half of the
  // 5 spare rows is rounded down. At skin scale 2 it is 8 by 4 at (1, 2), and the 1.5 of the node
  // plays no part.
  std::vector<Case> const cases = {
      {1.0f, R"(<button image="pic" imageScale="1.5"/>)", TRectIG(2, 2, 8, 5)},
      {1.0f, R"(<button image="pic"/>)", TRectIG(3, 3, 7, 5)},
      {2.0f, R"(<button image="pic" imageScale="1.5"/>)", TRectIG(1, 2, 9, 6)},
  };
  for (Case const& c : cases) {
    WidgetScene s(c.skinScale);
    // Has to be in the cache before the node is read, since b.image is expected to be set right
    // after FromXml. The release() keeps the picture alive once the temporary that owned it is
    // gone.
    s.page.resources.cache.Insert(new TPDAUIEngineResource(DString("pic"), widget_test::Solid(4, 2, TColorIG(255, 0, 0)).release()));
    TPDAUIEngineElementButton b;
    s.FromXml(b, c.xml);
    // Zero stands for no scale of its own: the attribute is missing, or the skin scale is above
    // 1.9 and the value from the node is dropped.
    EXPECT_EQ(b.imageScale, c.skinScale > 1.9f ? 0.0f : (std::string(c.xml).find("1.5") != std::string::npos ? 1.5f : 0.0f));
    ASSERT_NE(b.image, nullptr);
    b.SetBounds(0, 0, 10, 8);
    Lienzo l(10, 8);
    widget_test::DrawOn(l, b);
    EXPECT_EQ(l.Cuenta(C(255, 0, 0)), c.want.Width() * c.want.Height()) << c.xml << " " << c.skinScale;
    EXPECT_TRUE(l.SoloDentro(c.want)) << c.xml << " " << c.skinScale;
  }
}

// The text's rectangle, flags, colour and case as the renderer is asked for them.
TEST(ButtonDrawing, Text) {
  // What the recording font should have been asked for: the text after any change of case, the
  // flags and the colour. The rectangle is the same in every case and is checked in the loop.
  struct Case {
    char const* name;
    std::function<void(TPDAUIEngineElementButton&, WidgetScene&)> set;
    std::string text;
    int flags;
    TColorIG colour;
  };
  TColorIG const ink(1, 2, 3), pressedInk(4, 5, 6), focusInk(7, 8, 9);
  // Automatic alignment follows the skin's reading direction: its two cases differ only in the bit
  // of value 2, 0x24 against 0x26.
  std::vector<Case> const cases = {
      {"centre, centre", [](TPDAUIEngineElementButton&, WidgetScene&) {}, "Ok", 0x25, ink},
      {"end, end", [](TPDAUIEngineElementButton& b, WidgetScene&) { b.align = b.pack = E::kEnd; }, "Ok", 0x2A, ink},
      {"start, start", [](TPDAUIEngineElementButton& b, WidgetScene&) { b.align = b.pack = E::kStart; }, "Ok", 0, ink},
      {"auto, left to right", [](TPDAUIEngineElementButton& b, WidgetScene&) { b.align = E::kAuto; }, "Ok", 0x24, ink},
      {"auto, right to left",
       [](TPDAUIEngineElementButton& b, WidgetScene& s) {
         b.align = E::kAuto;
         s.engine.skinSettings.rightToLeft = true;
       },
       "Ok", 0x26, ink},
      {"upper case", [](TPDAUIEngineElementButton& b, WidgetScene&) { b.font.upperCase = true; }, "OK", 0x25, ink},
      {"lower case", [](TPDAUIEngineElementButton& b, WidgetScene&) { b.font.lowerCase = true; }, "ok", 0x25, ink},
      {"pressed", [](TPDAUIEngineElementButton& b, WidgetScene&) { b.pressed = true; }, "Ok", 0x25, pressedInk},
      {"focused", [](TPDAUIEngineElementButton& b, WidgetScene& s) { s.page.focused = &b; }, "Ok", 0x25, focusInk},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementButton b;
    s.Put(b);
    b.label = "Ok";
    b.font.size = 10;
    b.foregrounds[E::kNormal] = ink;
    b.foregrounds[E::kPressed] = pressedInk;
    b.foregrounds[E::kFocus] = focusInk;
    // Only the normal border is given a width, yet the pressed and focused cases expect the same
    // rectangle, so the text does not move when the state changes.
    b.borders[E::kNormal].Parse("Solid 3 #FFFFFF");
    b.SetBounds(5, 6, 40, 30);
    c.set(b, s);
    IDCdir dc;
    b.Draw(dc, 100, 200);
    // Stops the test when nothing was drawn, because the next line takes the first entry.
    ASSERT_EQ(s.font->drawn.size(), 1u) << c.name;
    auto const& d = s.font->drawn[0];
    EXPECT_EQ(d.text, c.text) << c.name;
    EXPECT_EQ(d.flags, c.flags) << c.name;
    // Outer (105, 206, 145, 236) less the border of 3 and the paddings 2 at the sides, 4 above and below.
    EXPECT_EQ(d.rect, TRectIG(110, 213, 140, 229)) << c.name;
    EXPECT_EQ(d.colour.color, c.colour.color) << c.name;
    EXPECT_EQ(d.maxLines, -1) << c.name;
  }
  // A font of 2 pixels or an empty label draws no text.
  for (int size : {2, 10}) {
    WidgetScene s;
    TPDAUIEngineElementButton b;
    s.Put(b);
    b.label = size == 2 ? "Ok" : "";
    b.font.size = size;
    b.SetBounds(0, 0, 40, 30);
    IDCdir dc;
    b.Draw(dc, 0, 0);
    EXPECT_TRUE(s.font->drawn.empty()) << size;
  }
}

// Preferred sizes: the plain background image at the skin scale, else the image times s, else the
// text with border and paddings; raised to the minimum, capped at the maximum.
TEST(ButtonSizes, PreferredHeightAndWidth) {
  auto back = widget_test::Solid(6, 5, TColorIG(1, 1, 1));
  auto pic = widget_test::Solid(4, 3, TColorIG(1, 1, 1));
  struct Case {
    char const* name;
    std::function<void(TPDAUIEngineElementButton&)> set;
    int height, width;
  };
  // The lambdas capture plain pointers because std::function needs something it can copy, which an
  // owning unique pointer is not.
  TDibIG* backImage = back.get();
  TDibIG* picImage = pic.get();
  // At font size 10 "abcd" measures 20 by 10, and the default paddings add 4 to the width and 8 to
  // the height. In "image narrower than the text" the height is the picture's 3, while the width
  // is the larger of 4 and 20 + 4. The minimum and maximum cases start from that same 24 by 18.
  std::vector<Case> const cases = {
      {"plain background image",
       [backImage](TPDAUIEngineElementButton& b) {
         b.backgrounds[E::kNormal].kind = TPDAUIEngineBackground::kImage;
         b.backgrounds[E::kNormal].image = backImage;
       },
       5, 6},
      {"framed background image is not measured",
       [backImage](TPDAUIEngineElementButton& b) {
         b.backgrounds[E::kNormal].kind = TPDAUIEngineBackground::kFrame;
         b.backgrounds[E::kNormal].image = backImage;
         b.label = "abcd";
       },
       10 + 8, 20 + 4},
      {"image times s", [picImage](TPDAUIEngineElementButton& b) { b.image = picImage, b.imageScale = 2.0f; }, 6, 8},
      {"image narrower than the text",
       [picImage](TPDAUIEngineElementButton& b) { b.image = picImage, b.label = "abcd"; }, 3, 24},
      {"text", [](TPDAUIEngineElementButton& b) { b.label = "abcd", b.borders[E::kNormal].Parse("Solid 1 #FFFFFF"); },
       10 + 2 + 8, 20 + 2 + 4},
      {"minimums",
       [](TPDAUIEngineElementButton& b) { b.label = "abcd", b.minimumHeight = 30, b.minimumWidth = 31; }, 30, 31},
      {"maximums",
       [](TPDAUIEngineElementButton& b) { b.label = "abcd", b.maximumHeight = 11, b.maximumWidth = 12; }, 11, 12},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementButton b;
    s.Put(b);
    b.font.size = 10;
    c.set(b);
    EXPECT_EQ(b.GetPreferredHeight(100), c.height) << c.name;
    EXPECT_EQ(b.GetPreferredWidth(100), c.width) << c.name;
  }
  // The background image at skin scale 2.
  WidgetScene s(2.0f);
  TPDAUIEngineElementButton b;
  s.Put(b);
  b.backgrounds[E::kNormal].kind = TPDAUIEngineBackground::kImage;
  b.backgrounds[E::kNormal].image = backImage;
  // The 6 by 5 background doubles to 12 by 10, with no padding added.
  EXPECT_EQ(b.GetPreferredHeight(100), 10);
  EXPECT_EQ(b.GetPreferredWidth(100), 12);
}

// Defaults of a button made by the factory, from a node, at scale 1.5 (sizes truncated).
TEST(ButtonCreate, DefaultsAndNode) {
  WidgetScene s(1.5f);
  s.engine.skinSettings.soundButton = "tock";
  std::unique_ptr<TPDAUIEngineElement> made(s.engine.CreateElement("button"));
  // Checks that the factory makes this very class for the name "button"; the checks below need its
  // own fields.
  auto* b = dynamic_cast<TPDAUIEngineElementButton*>(made.get());
  ASSERT_NE(b, nullptr);
  s.FromXml(*b, R"(<button imagePressed="p,pn" imageFocus="f" imageDisabled="d" onMultipleCommandEnd="e")"
                R"( autoPress="false,true" raiseMultipleCommandsWhenPressed="true" imageScale="1.25"/>)");
  EXPECT_TRUE(b->isFocusable);
  EXPECT_TRUE(b->font.bold);
  EXPECT_EQ(b->pack, E::kCenter);
  EXPECT_EQ(b->align, E::kCenter);
  EXPECT_EQ(b->timerInterval, 50u);
  // The node names no sound, so the skin's button sound is used. The night button below names its
  // own and keeps it.
  EXPECT_STREQ(b->onCommandSound.c_str(), "tock");
  // The default paddings are scaled by 1.5: 4 above and below become 6, and 2 at the sides become
  // 3.
  EXPECT_EQ(b->padding.top, 6);
  EXPECT_EQ(b->padding.bottom, 6);
  EXPECT_EQ(b->padding.left, 3);
  EXPECT_EQ(b->padding.right, 3);
  EXPECT_EQ(b->borders[E::kNormal].style, TPDAUIEngineBorder::kNone);
  EXPECT_EQ(b->backgrounds[E::kNormal].kind, TPDAUIEngineBackground::kNone);
  // From a pair such as "p,pn" the first value is taken here, and likewise "false" from the
  // autoPress pair.
  EXPECT_STREQ(b->imagePressedName.c_str(), "p");
  EXPECT_STREQ(b->imageFocusName.c_str(), "f");
  EXPECT_STREQ(b->imageDisabledName.c_str(), "d");
  EXPECT_STREQ(b->onMultipleCommandEnd.c_str(), "e");
  EXPECT_FALSE(b->autoPress);
  EXPECT_TRUE(b->raiseMultipleCommandsWhenPressed);
  // The node's value is kept because a skin scale of 1.5 is not above 1.9.
  EXPECT_FLOAT_EQ(b->imageScale, 1.25f);
  // In the night theme the second values.
  s.engine.skinSettings.themeMode = 1;
  // A second button, filled after the theme has changed, because the choice between the two values
  // is made while the node is read.
  TPDAUIEngineElementButton night;
  s.FromXml(night, R"(<button imagePressed="p,pn" autoPress="false,true" onCommandSound="own"/>)");
  EXPECT_STREQ(night.imagePressedName.c_str(), "pn");
  EXPECT_TRUE(night.autoPress);
  EXPECT_STREQ(night.onCommandSound.c_str(), "own");
}
