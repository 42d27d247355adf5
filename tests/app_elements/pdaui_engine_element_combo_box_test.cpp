/*
 * Tests a combo box and the list box it owns: creation, the binary record, opening and placing the
 * list, choosing with pointer and keys, drawing and sizes. ComboScene supplies the engine, a page,
 * a parent that records commands and a font that records text; Make creates a combo box in it and
 * Rows fills its list. The list counts as open while its pointer is among the page's popups, and
 * opening moves the page's focus to it. A choice travels from the list to the combo box as a
 * command, and the combo box then raises its own command to the parent. One test sends the same
 * taps and keys through the engine's input, where coordinates are the screen's and not the
 * element's.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_combo_box.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/lienzo.h"

using element_test::Recorder;
using element_test::Scene;
using Combo = TPDAUIEngineElementComboBox;
using List = TPDAUIEngineElementListBox;

namespace {

int const kEnter = 13, kEscape = 27, kSpace = 32, kEnd = 35, kHome = 36;

// Returns the bytes an element saves. The qualified call skips the override, so baseOnly gives the
// part written by the base class; the length is passed along because the record contains zero
// bytes.
std::string Written(TPDAUIEngineElement& e, bool baseOnly = false) {
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  if (baseOnly) {
    e.TPDAUIEngineElement::Save(out);
  } else {
    e.Save(out);
  }
  int n = 0;
  char* p = out.Vacia_Retornando_Ptr(n);
  return std::string(p, static_cast<size_t>(n));
}

// The expected form of a text in the record: a two-byte length, low byte first, the characters,
// then a zero that the length does not count. "ask" becomes 3, 0, 'a', 's', 'k', 0. The length has
// room for at most 65535.
std::string TextBytes(std::string const& s) {
  std::string b;
  b += static_cast<char>(s.size() & 0xFF);
  b += static_cast<char>(s.size() >> 8);
  b += s;
  b += '\0';
  return b;
}

// The expected form of an int: four bytes, lowest first, so 9 is 9, 0, 0, 0. The unsigned copy
// keeps the shifts well defined for negative values.
std::string IntBytes(int v) {
  auto const u = static_cast<uint32_t>(v);
  return std::string{static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
}

struct HookLog {
  std::vector<TPDAUIEngineElement*> combos;
};

// The engine passes its userData back as the first argument, so this hook works only while
// userData points to a HookLog.
int RecordChoice(void* user, TPDAUIEngineElement* combo, int /*flag*/) {
  static_cast<HookLog*>(user)->combos.push_back(combo);
  return 0;
}

// A combo box under a recording parent on a page 320 pixels high.
struct ComboScene {
  // The engine keeps the addresses of members of this object, so a ComboScene must not be copied
  // or moved after it is built.
  explicit ComboScene(float scale = 1.0f) : s(scale) {
    s.engine.skinSettings.screenHeight = 320;
    s.engine.skinSettings.screenWidth = 240;
    s.Attach(parent);
    font = quorv_test::RecordingFontRenderer::AddTo(s.engine, "Mono");
    s.engine.userData = &hooks;
    s.engine.ComboChoiceHook = &RecordChoice;
  }
  // Creates c from defaults or from a node. The text is taken by value because the parser gets a
  // writable pointer into it. The asserts leave just this function, so a bad node shows up again
  // in the caller's own checks.
  void Make(Combo& c, std::string xml = "") {
    if (xml.empty()) {
      c.Create(&s.engine, &s.page, &parent, nullptr, nullptr);
    } else {
      TPDAUIEngineXml node;
      ASSERT_TRUE(node.Parse(&xml[0])) << xml;
      ASSERT_TRUE(c.Create(&s.engine, &s.page, &parent, &node, nullptr));
    }
    // Replaces whatever size the creation chose, so that lines are 4 high and characters 2 wide at
    // any scale. The list has its own font by now and needs the copy.
    c.font.name = "Mono";
    c.font.size = 4;
    c.list->font = c.font;
    s.page.tree.push_back(&c);
    s.page.tree.push_back(c.list);
  }
  // The pitches used, 20 and 30, are far above the line height of 4, so the minimum height decides
  // the row height.
  void Rows(Combo& c, int n, int pitch) {
    for (int i = 0; i < n; ++i) c.list->AddItem(List::ListBoxItem((std::string("row") + std::to_string(i)).c_str(), nullptr, nullptr));
    c.list->minimumItemHeight = pitch;
  }
  // The bitmap is handed to a cached resource, and the returned pointer is a loan: callers may put
  // it in a row but must not delete it.
  TDibIG* AddImage(char const* name, int w, int h, TColorIG colour) {
    auto* dib = new TDibIG;
    dib->Crea(w, h, 16);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) dib->SetPixel(x, y, colour, -1);
    s.page.resources.cache.Insert(new TPDAUIEngineResource(DString(name), dib), -1);
    return dib;
  }
  bool Open(Combo& c) const {
    for (TPDAUIEngineElement* e : s.page.popups) {
      if (e == c.list) return true;
    }
    return false;
  }

  Scene s;
  Recorder parent;
  HookLog hooks;
  quorv_test::RecordingFontRenderer* font = nullptr;
};

// The marker and tag first, as a page's reading takes them.
bool ReadBack(ComboScene& cs, std::string const& bytes, Combo& c) {
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  // Marker and tag must be taken off the stream first, because Create expects to start at the
  // fields behind them.
  DString tag;
  in >> marker >> tag;
  return marker == '*' && c.Create(&cs.s.engine, &cs.s.page, &cs.parent, nullptr, &in);
}

}  // namespace

TEST(ComboBoxCreation, DefaultsAndTheListsLook) {
  ComboScene cs(1.5f);
  Combo c;
  EXPECT_STREQ(c.tag.c_str(), "combobox");
  EXPECT_EQ(c.pack, TPDAUIEngineElement::kCenter);
  EXPECT_EQ(c.align, TPDAUIEngineElement::kAuto);
  EXPECT_TRUE(c.isFocusable && c.hideImageInSelectedItem);
  EXPECT_EQ(c.mode, Combo::kModeDefault);
  // This is the command by which the list tells its combo box of a choice; the combo box's own
  // onCommand is separate.
  EXPECT_STREQ(c.list->onCommand.c_str(), "selectedIndexChanged");
  cs.s.Attach(c, &cs.parent);
  // 2 × 1.5, truncated.
  EXPECT_EQ(c.padding.left, 3);
  EXPECT_EQ(c.padding.top, 3);
  EXPECT_EQ(c.padding.inner, 0);
  EXPECT_EQ(c.borders[TPDAUIEngineElement::kNormal].style, TPDAUIEngineBorder::kSolid);
  EXPECT_EQ(c.borders[TPDAUIEngineElement::kNormal].width, 1);
  EXPECT_EQ(c.borders[TPDAUIEngineElement::kNormal].colour, TColorIG(255, 0, 0));

  Combo x;
  cs.Make(x, "<combobox id='pick' fontSize='10' fontName='Mono' fontListBoxSize='6' selectedindex='2' "
             "showImage='false' hideImageInSelectedItem='false' mode='Window' value='v' "
             "background='#102030' backgroundFocus='#405060' backgroundPressed='#708090' foreground='#010203' "
             "foregroundFocus='#040506' foregroundHover='#070809' border='2 solid #00FF00'/>");
  // The list's id is the combo box's with "__listbox" added.
  EXPECT_STREQ(x.list->id.c_str(), "pick__listbox");
  EXPECT_EQ(x.list->parent, &x);
  EXPECT_EQ(x.mode, Combo::kModeWindow);
  EXPECT_FALSE(x.hideImageInSelectedItem);
  // The selection and showImage are kept by the list, although the node sets them on the combo
  // box.
  EXPECT_EQ(x.list->selectedIndex, 2);
  EXPECT_FALSE(x.list->showImage);
  EXPECT_STREQ(x.value.c_str(), "v");
  auto const n = TPDAUIEngineElement::kNormal;
  EXPECT_EQ(x.list->borders[n].colour, x.borders[n].colour);
  EXPECT_EQ(x.list->borders[TPDAUIEngineElement::kFocus].width, x.borders[TPDAUIEngineElement::kFocus].width);
  EXPECT_EQ(x.list->backgrounds[n].colour, TColorIG(0x10, 0x20, 0x30));
  // The list itself keeps the normal background when focused; backgroundFocus goes to the focused
  // row instead, as the next checks show.
  EXPECT_EQ(x.list->backgrounds[TPDAUIEngineElement::kFocus].colour, TColorIG(0x10, 0x20, 0x30));
  EXPECT_EQ(x.list->itemBackgrounds[List::kItem].colour, TColorIG(0x10, 0x20, 0x30));
  EXPECT_EQ(x.list->itemBackgrounds[List::kItemFocus].colour, TColorIG(0x40, 0x50, 0x60));
  EXPECT_EQ(x.list->itemBackgrounds[List::kItemPressed].colour, TColorIG(0x70, 0x80, 0x90));
  EXPECT_EQ(x.list->itemForegrounds[List::kItem], TColorIG(1, 2, 3));
  EXPECT_EQ(x.list->itemForegrounds[List::kItemFocus], TColorIG(4, 5, 6));
  EXPECT_EQ(x.list->itemForegrounds[List::kItemHover], TColorIG(7, 8, 9));
}

// A size from fontListBoxSize is scaled once, 6 x 2 = 12. Without it the list starts from the
// combo box's scaled size, 10 x 2 = 20, and doubles that to 40.
TEST(ComboBoxCreation, ListFontIsTheCombosWithItsOwnSizeTimesTheScale) {
  struct Case {
    std::string xml;
    int size;
  };
  // The default is the combo box's own (already scaled) size, scaled once more.
  std::vector<Case> const cases = {{"<combobox fontName='Mono' fontSize='10' fontListBoxSize='6'/>", 12},
                                   {"<combobox fontName='Mono' fontSize='10'/>", 40}};
  for (Case const& k : cases) {
    ComboScene cs(2.0f);
    Combo c;
    // Make is not used here because it overwrites both fonts after creation.
    TPDAUIEngineXml node;
    std::string xml = k.xml;
    ASSERT_TRUE(node.Parse(&xml[0]));
    ASSERT_TRUE(c.Create(&cs.s.engine, &cs.s.page, &cs.parent, &node, nullptr));
    EXPECT_STREQ(c.list->font.name.c_str(), "Mono") << k.xml;
    EXPECT_EQ(c.list->font.size, k.size) << k.xml;
  }
}

TEST(ComboBoxStream, WrittenAndReadBackInTheRecordOrder) {
  ComboScene cs;
  Combo c;
  cs.Make(c);
  c.value = "Madrid";
  c.list->selectedIndex = 3;
  c.list->showImage = false;
  c.beforeShowListCommand = "ask";
  c.list->font.size = 9;
  c.mode = Combo::kModeWindow;
  c.hideImageInSelectedItem = false;
  std::string const whole = Written(c);
  std::string const base = Written(c, true);
  // The base fields come first, and the combo box's own follow with nothing in between; what is
  // compared below is the rest after this prefix.
  ASSERT_EQ(whole.compare(0, base.size(), base), 0);
  // The order is value, selected index, showImage, the command before showing, the list's font
  // size, mode and hideImageInSelectedItem. Flags take one byte and the mode four. Changing the
  // order or a width breaks reading of records already written.
  std::string const own = TextBytes("Madrid") + IntBytes(3) + std::string(1, '\0') + TextBytes("ask") +
                          IntBytes(9) + IntBytes(1) + std::string(1, '\0');
  EXPECT_EQ(whole.substr(base.size()), own);

  Combo back;
  ASSERT_TRUE(ReadBack(cs, whole, back));
  EXPECT_STREQ(back.value.c_str(), "Madrid");
  EXPECT_EQ(back.list->font.size, 9);
  // Writing the copy again and comparing all bytes covers every stored field, including those not
  // checked by name.
  EXPECT_EQ(Written(back), whole);

  // Cut anywhere in the combo box's own fields: false.
  for (size_t cut = base.size(); cut < whole.size(); ++cut) {
    // The own fields take 9 + 4 + 1 + 6 + 4 + 4 + 1 = 29 bytes, so there are 29 cuts, the first
    // leaving none of them. A new combo box is used for each, because a failed read may leave one
    // half filled.
    Combo shortOne;
    EXPECT_FALSE(ReadBack(cs, whole.substr(0, cut), shortOne)) << cut;
  }
}

TEST(ComboBoxShowList, BeforeShowGate) {
  ComboScene cs;
  Combo c;
  cs.Make(c);
  cs.Rows(c, 3, 30);
  c.beforeShowListCommand = "mayOpen";
  c.SetBounds(0, 0, 100, 30);
  // The parent answers this command alone: 0 keeps the list closed and 1 lets it open.
  cs.parent.takes = "mayOpen";
  cs.parent.answer = 0;
  c.ShowList();
  EXPECT_FALSE(cs.Open(c));
  cs.parent.answer = 1;
  c.ShowList();
  EXPECT_TRUE(cs.Open(c));
  // With the list already open, another ShowList neither asks the parent again nor adds the list
  // to the popups a second time.
  size_t const asked = cs.parent.commands.size();
  c.ShowList();
  EXPECT_EQ(cs.parent.commands.size(), asked);
  EXPECT_EQ(cs.s.page.popups.size(), 1u);
}

TEST(ComboBoxShowList, PlacedBelowAndShrunkToTheScreen) {
  struct Case {
    int rows;
    int contentBottom;
    int pitch;
    int inner;
    TRectIG expected;  // left, top, right, bottom of the list
  };
  // The element's content rectangle is its bounds; the list gets the combo box's border 1 and
  // paddings 2.
  std::vector<Case> const cases = {
      // 606 high: shrunk to 36, below 4 rows; 4 rows + 2 + 4 = 126, ending at the screen's bottom.
      {20, 280, 30, 0, TRectIG(0, 194, 100, 320)},
      // Shrunk by 13 rows to 216, still 4 rows or more.
      {20, 100, 30, 0, TRectIG(0, 101, 100, 317)},
      // Short list under a high box: its own height.
      {3, 100, 30, 0, TRectIG(0, 101, 100, 197)},
      // Two rows at the bottom: the minimum is 2 rows.
      {2, 300, 30, 0, TRectIG(0, 254, 100, 320)},
      // A pitch of 0 below the screen: the loop would never end; h becomes -10 at once, which is below
      // the minimum of no rows, so the list is its borders and paddings at the screen's bottom.
      {20, 330, 30, -30, TRectIG(0, 314, 100, 320)},
  };
  for (Case const& k : cases) {
    ComboScene cs;
    Combo c;
    cs.Make(c);
    cs.Rows(c, k.rows, k.pitch);
    // The inner padding is part of the pitch, so -30 cancels the row height of 30 and makes a
    // pitch of 0.
    c.padding.inner = k.inner;
    // The last row is selected because it is the one that a shortened list has to scroll to.
    c.list->selectedIndex = k.rows - 1;
    c.SetBounds(0, k.contentBottom - 30, 100, 30);
    c.ShowList();
    ASSERT_TRUE(cs.Open(c)) << k.rows << " " << k.contentBottom;
    TPDAUIEngineElement const& l = *c.list;
    EXPECT_EQ(TRectIG(l.left, l.top, l.left + l.width, l.top + l.height), k.expected)
        << k.rows << " " << k.contentBottom;
    // With a pitch of 0 the rows take up no height, so there is no position to compare.
    if (k.inner == 0) {
      // The selection is in view.
      int const visibleTop = c.list->scrollBar.scrollPosition;
      // For 20 rows of 30 the last row starts at 19 x 30 = 570, which must lie between the scroll
      // position and the end of the visible part.
      int const rowTop = (k.rows - 1) * k.pitch;
      EXPECT_LE(visibleTop, rowTop) << k.rows;
      EXPECT_GT(visibleTop + c.list->scrollBar.visibleHeight, rowTop) << k.rows;
    }
    EXPECT_EQ(cs.s.page.focused, c.list);
  }
}

TEST(ComboBoxPointer, WindowModeAsksTheApplicationOnRelease) {
  ComboScene cs;
  Combo c;
  cs.Make(c);
  // In this mode the combo box opens no list of its own; it calls the engine's ComboChoiceHook
  // with itself as argument.
  c.mode = Combo::kModeWindow;
  c.SetBounds(0, 0, 100, 30);
  c.OnMouseDown(5, 5, 0, 0, 0);
  EXPECT_TRUE(c.pressed);
  EXPECT_EQ(cs.s.page.focused, &c);
  EXPECT_TRUE(cs.s.page.popups.empty());
  EXPECT_TRUE(cs.hooks.combos.empty());
  bool handled = false;
  // The release counts up to and including the edges, so (100, 30) is still inside a box of 100 x
  // 30, while x = 101 below is not.
  c.OnMouseUp(100, 30, 0, handled);
  EXPECT_FALSE(c.pressed);
  ASSERT_EQ(cs.hooks.combos.size(), 1u);
  EXPECT_EQ(cs.hooks.combos[0], &c);
  // Outside: no second call.
  c.OnMouseDown(5, 5, 0, 0, 0);
  c.OnMouseUp(101, 5, 0, handled);
  EXPECT_EQ(cs.hooks.combos.size(), 1u);
}

TEST(ComboBoxChoice, ARowReleasedRaisesTheCombosCommandOnly) {
  ComboScene cs;
  int sounds = 0;
  // The sound hook gets the engine's userData, so that now points to the counter. RecordChoice
  // would read the same pointer as a HookLog, so this combo box must stay out of window mode.
  cs.s.engine.userData = &sounds;
  cs.s.engine.PlaySoundHook = [](void* u, char const*, int) { ++*static_cast<int*>(u); };
  Combo c;
  cs.Make(c);
  cs.Rows(c, 5, 20);
  c.onCommand = "picked";
  // The combo box has a sound and the list has none; the choice must still stay silent, which the
  // count of 0 checks.
  c.onCommandSound = "click";
  c.list->onCommandSound = "";
  c.list->onContextMenuCommand = "menu";
  c.SetBounds(0, 0, 100, 30);
  c.OnMouseDown(5, 5, 0, 0, 0);
  bool handled = false;
  c.OnMouseUp(5, 5, 0, handled);
  ASSERT_TRUE(cs.Open(c));
  // The third row: border 1, padding 2, two rows of 20.
  c.list->OnMouseDown(10, 3 + 40 + 5, 0, 0, 0);
  c.list->OnMouseUp(10, 3 + 40 + 5, 0, handled);
  EXPECT_FALSE(cs.Open(c));
  // Closing gives the focus back to the combo box, so the keys go on working on it.
  EXPECT_EQ(cs.s.page.focused, &c);
  ASSERT_EQ(cs.parent.commands, std::vector<std::string>{"picked"});
  EXPECT_EQ(cs.parent.lastCommand.lParam, 0);
  EXPECT_EQ(cs.parent.lastCommand.wParam, 0);
  EXPECT_EQ(sounds, 0);
  EXPECT_EQ(c.GetSelectedIndex(), 2);
  // Selecting the row that is already selected must leave value at that row's text.
  c.SetSelectedIndex(c.GetSelectedIndex());
  EXPECT_STREQ(c.value.c_str(), "row2");

  // The list's other commands stop at the combo box.
  bool taken = false;
  c.list->OnLongPress(10, 10, taken);
  TPDAUIEngineCommand other(c.list, "selectedIndexChanged");
  // The command has the name that reports a choice but comes from another sender; the combo box
  // has to check both, or it would raise "picked" again.
  other.sender = &cs.parent;
  c.OnCommand(&other);
  EXPECT_EQ(cs.parent.commands.size(), 1u);
}

TEST(ComboBoxKeys, SelectionTextsAndOpening) {
  ComboScene cs;
  Combo c;
  cs.Make(c);
  c.onCommand = "picked";
  c.SetBounds(0, 0, 100, 30);
  bool handled = false;
  // An empty list: End shows an empty text, Home nothing.
  c.value = "old";
  c.OnKeyDown(kEnd, handled);
  EXPECT_TRUE(handled);
  EXPECT_STREQ(c.value.c_str(), "");
  cs.Rows(c, 3, 20);
  struct Step {
    int index;  // to SetSelectedIndex, or a key below 0 as -key
    int selected;
    char const* text;
  };
  // With three rows, 3 and 4 lie outside: they are refused and the earlier selection and text
  // stay. -1 is accepted and empties the text.
  std::vector<Step> const steps = {{1, 1, "row1"}, {3, 1, "row1"}, {-1, -1, ""},   {-kEnd, 2, "row2"},
                                   {-kHome, 0, "row0"}, {2, 2, "row2"}, {4, 2, "row2"}};
  for (Step const& s : steps) {
    // -1 is a real index that clears the selection, so keys are recognised by being -35 or lower:
    // -35 is End and -36 is Home.
    if (s.index <= -kEnd) {
      handled = false;
      c.OnKeyDown(-s.index, handled);
      EXPECT_TRUE(handled);
    } else {
      c.SetSelectedIndex(s.index);
    }
    EXPECT_EQ(c.GetSelectedIndex(), s.selected) << s.index;
    EXPECT_STREQ(c.value.c_str(), s.text) << s.index;
  }
  // Changing the selection by code, Home or End raises no command; that is kept for a choice made
  // in the list.
  EXPECT_TRUE(cs.parent.commands.empty());

  for (int key : {kEnter, kSpace}) {
    handled = false;
    c.OnKeyDown(key, handled);
    EXPECT_TRUE(handled && c.pressed);
    // The key going down only marks the box as pressed; the list opens when the key is released.
    EXPECT_FALSE(cs.Open(c));
    c.OnKeyUp(key, handled, 0);
    EXPECT_FALSE(c.pressed);
    EXPECT_TRUE(cs.Open(c)) << key;
    // The wheel goes to the open list.
    c.list->scrollBar.scrollPosition = 0;
    // Three rows of 20 do not fit in a height of 30, so there is something to scroll when the
    // wheel event given to the combo box is passed to the list.
    c.list->SetBounds(0, 31, 100, 30);
    c.list->scrollBar.mode = TPDAUIEngineElementVScrollBar::kModeDefault;
    c.OnMouseWheel(5, 5, 120);
    EXPECT_GT(c.list->scrollBar.scrollPosition, 0) << key;
    // Escape closes and gives the combo box the focus.
    handled = false;
    c.OnKeyDown(kEscape, handled);
    EXPECT_TRUE(handled && c.pressed);
    c.OnKeyUp(kEscape, handled, 0);
    EXPECT_FALSE(c.pressed);
    EXPECT_FALSE(cs.Open(c));
    EXPECT_EQ(cs.s.page.focused, &c);
  }
  // A closed list does not take Escape.
  handled = false;
  c.OnKeyDown(kEscape, handled);
  EXPECT_FALSE(c.pressed);
}

namespace {

uint16_t C565(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

// A combo box 100 × 20 with a colour per state (background r = 40 × state, border g = 40 × state + 20),
// a pressed border 2 wide, the 12 × 8 arrows in two colours and three rows.
struct DrawnCombo {
  // The arrow names and pictures must be in place before Make, because creation looks them up. The
  // borders and rows come before SetBounds, which passes the border on to the list.
  explicit DrawnCombo(int align) {
    TPDAUIEngineSkinSettings& k = cs.s.engine.skinSettings;
    k.commonImages[TPDAUIEngineSkinSettings::kCommonComboDropDown] = "arrow";
    k.commonImages[TPDAUIEngineSkinSettings::kCommonComboDropDownPressed] = "arrowPressed";
    cs.AddImage("arrow", 12, 8, TColorIG(0, 0, 248));
    cs.AddImage("arrowPressed", 12, 8, TColorIG(0, 248, 248));
    cs.Make(c);
    for (int st = 0; st < TPDAUIEngineElement::kNumStates; ++st) {
      c.backgrounds[st].kind = TPDAUIEngineBackground::kColour;
      // Steps of 40 stay distinct after the reduction to 16 bits, so one pixel is enough to tell
      // the state.
      c.backgrounds[st].colour = TColorIG(40 * st + 8, 0, 0);
      c.borders[st].style = TPDAUIEngineBorder::kSolid;
      c.borders[st].width = 1;
      c.borders[st].colour = TColorIG(0, 40 * st + 20, 0);
    }
    c.borders[TPDAUIEngineElement::kPressed].width = 2;
    c.align = align;
    cs.Rows(c, 3, 20);
    c.SetBounds(0, 0, 100, 20);
    dc.rasterizer = &canvas.r;
  }
  // The rasterizer belongs to canvas and is only lent to dc, so it is detached before the members
  // are destroyed.
  ~DrawnCombo() { dc.rasterizer = nullptr; }
  // Clears the pixels and the recorded texts first, so what is checked comes from this one call.
  void Draw() {
    canvas.Fill(0);
    cs.font->drawn.clear();
    c.Draw(dc, 0, 0);
  }
  // Fill and Edge repeat the constructor's formulas and must change with them; Fill(1) is red 48
  // and Edge(1) green 60.
  static uint16_t Fill(int st) { return C565(40 * st + 8, 0, 0); }
  static uint16_t Edge(int st) { return C565(0, 40 * st + 20, 0); }

  ComboScene cs;
  Combo c;
  // Larger than the 100 x 20 combo box, so painting beyond its bounds has somewhere to show.
  Lienzo canvas{110, 24};
  IDCdir dc;
};

uint16_t const kArrow = C565(0, 0, 248), kArrowPressed = C565(0, 248, 248);

}  // namespace

TEST(ComboBoxDrawing, StatesBackgroundsBordersAndArrow) {
  using E = TPDAUIEngineElement;
  struct Case {
    char const* name;
    int state;
    uint16_t arrow;  // 0: none
  };
  // An open list gives the pressed look and the pressed arrow, while a box that is just pressed
  // keeps the normal arrow. A disabled box has no arrow.
  std::vector<Case> const cases = {{"normal", E::kNormal, kArrow},
                                   {"focus", E::kFocus, kArrow},
                                   {"hover", E::kHover, kArrow},
                                   {"pressed", E::kPressed, kArrow},
                                   {"open", E::kPressed, kArrowPressed},
                                   {"disabled", E::kDisabled, 0}};
  for (Case const& k : cases) {
    DrawnCombo d(E::kStart);
    std::string const n = k.name;
    if (n == "focus") d.cs.s.page.focused = &d.c;
    if (n == "hover") d.c.hover = true;
    if (n == "pressed") d.c.pressed = true;
    if (n == "open") d.c.ShowList();
    if (n == "disabled") d.c.enabled = false;
    // ShowList moves the focus to the list, so the focus is written again here; in every case but
    // "focus" the look then comes from the state under test alone.
    d.cs.s.page.focused = n == "focus" ? &d.c : nullptr;
    d.Draw();
    EXPECT_EQ(d.canvas.At(0, 10), DrawnCombo::Edge(k.state)) << n;
    EXPECT_EQ(d.canvas.At(50, 0), DrawnCombo::Edge(k.state)) << n;
    // The pressed border is 2 wide and the pressed background starts inside it.
    int const inset = k.state == E::kPressed ? 2 : 1;
    EXPECT_EQ(d.canvas.At(inset - 1, 10), DrawnCombo::Edge(k.state)) << n;
    EXPECT_EQ(d.canvas.At(inset, 10), DrawnCombo::Fill(k.state)) << n;
    EXPECT_EQ(d.canvas.At(50, 10), DrawnCombo::Fill(k.state)) << n;
    // Arrow at x = 100 - 12 - 4, centred: rows 6 to 13.
    if (k.arrow != 0) {
      // The 12 columns run from 84 to 84 + 11 = 95. Down, (20 - 8) / 2 = 6 is the first row, so 5
      // and 14 are the rows just outside.
      EXPECT_EQ(d.canvas.Extension(6, k.arrow), std::make_pair(84, 95)) << n;
      EXPECT_EQ(d.canvas.At(90, 5), DrawnCombo::Fill(k.state)) << n;
      EXPECT_EQ(d.canvas.At(90, 13), k.arrow) << n;
      EXPECT_EQ(d.canvas.At(90, 14), DrawnCombo::Fill(k.state)) << n;
    } else {
      EXPECT_EQ(d.canvas.Cuenta(kArrow) + d.canvas.Cuenta(kArrowPressed), 0) << n;
    }
    EXPECT_TRUE(d.canvas.GuardaIntacta());
  }
}

TEST(ComboBoxDrawing, AlignPlacesTheTextTheArrowAndTheSelectedImage) {
  using E = TPDAUIEngineElement;
  struct Case {
    int align;
    bool rightToLeft;
    bool image;
    TRectIG text;
    int flags;
    int arrowLeft;
    int imageLeft;  // -1: none drawn
  };
  // Content (3, 3, 97, 17); arrow reservation 12 + padding 2; the 6 × 6 image at d = (14 - 6) / 2 = 4.
  std::vector<Case> const cases = {
      {E::kStart, false, false, TRectIG(3, 3, 83, 17), 0x40024, 84, -1},
      {E::kAuto, false, false, TRectIG(3, 3, 83, 17), 0x40024, 84, -1},
      {E::kCenter, false, false, TRectIG(3, 3, 97, 17), 0x40025, 0, -1},
      {E::kEnd, false, false, TRectIG(17, 3, 97, 17), 0x40026, 0, -1},
      {E::kStretch, false, false, TRectIG(3, 3, 97, 17), 0x40024, 0, -1},
      {E::kAuto, true, false, TRectIG(17, 3, 97, 17), 0x40026, 0, -1},
      // The image beside the text: at text left + d for Start, ending at text right - d otherwise.
      {E::kStart, false, true, TRectIG(13, 3, 83, 17), 0x40024, 84, 7},
      {E::kEnd, false, true, TRectIG(17, 3, 87, 17), 0x40026, 0, 87},
  };
  for (Case const& k : cases) {
    DrawnCombo d(k.align);
    d.cs.s.engine.skinSettings.rightToLeft = k.rightToLeft;
    // The text differs from the row's label "row1", so the check shows that the box paints value
    // and not the selected row's label.
    d.c.value = "shown";
    d.c.padding.inner = 0;
    TDibIG* picture = d.cs.AddImage("row", 6, 6, TColorIG(248, 248, 0));
    d.c.list->items[1].image = picture;
    d.c.list->selectedIndex = 1;
    d.c.hideImageInSelectedItem = !k.image;
    d.Draw();
    std::string const n = std::to_string(k.align) + (k.rightToLeft ? " rtl" : "") + (k.image ? " image" : "");
    ASSERT_EQ(d.cs.font->drawn.size(), 1u) << n;
    EXPECT_EQ(d.cs.font->drawn[0].text, "shown") << n;
    EXPECT_EQ(d.cs.font->drawn[0].rect, k.text) << n;
    EXPECT_EQ(d.cs.font->drawn[0].flags, k.flags) << n;
    EXPECT_EQ(d.canvas.Extension(6, kArrow).first, k.arrowLeft) << n;
    uint16_t const yellow = C565(248, 248, 0);
    if (k.imageLeft < 0) {
      EXPECT_EQ(d.canvas.Cuenta(yellow), 0) << n;
    } else {
      EXPECT_EQ(d.canvas.Cuenta(yellow), 36) << n;
      // The 6 pixel picture is centred in the height of 20, starting at row (20 - 6) / 2 = 7, the
      // row that is read here.
      EXPECT_EQ(d.canvas.Extension(7, yellow), std::make_pair(k.imageLeft, k.imageLeft + 5)) << n;
    }
  }
  // A selection outside the rows draws no row image.
  DrawnCombo d(E::kStart);
  d.c.hideImageInSelectedItem = false;
  // Row 0 has a picture, so falling back to the first row for the index 7 would leave yellow
  // pixels.
  d.c.list->items[0].image = d.cs.AddImage("row", 6, 6, TColorIG(248, 248, 0));
  d.c.list->selectedIndex = 7;
  d.Draw();
  EXPECT_EQ(d.canvas.Cuenta(C565(248, 248, 0)), 0);
}

namespace {

// A self-painting combo box: the list's rows come back to it.
class PaintingCombo : public Combo {
 public:
  struct Row {
    TRectIG rect;
    int index;
    bool selected;
  };
  // Keeps the calls in painting order instead of painting, so the test can compare rectangles,
  // indexes and the selected flag.
  void DrawItem(IDC& /*dc*/, int l, int t, int r, int b, int index, bool selected) override {
    rows.push_back({TRectIG(l, t, r, b), index, selected});
  }
  std::vector<Row> rows;
};

}  // namespace

TEST(ComboBoxDrawing, ASelfPaintingSubclassPaintsEveryRow) {
  ComboScene cs;
  PaintingCombo c;
  cs.Make(c);
  cs.Rows(c, 3, 20);
  c.list->ownerDraw = true;
  // The list knows nothing of the subclass: it calls this static function with drawItemUserData,
  // which must be the combo box, and the call ends in the virtual DrawItem.
  c.list->drawItemCallback = &Combo::DrawItemOfCombo;
  c.list->drawItemUserData = &c;
  c.list->selectedIndex = 1;
  c.SetBounds(0, 0, 100, 20);
  // Opening gives the list its bounds: 3 x 20 + 6 = 66 high, from 21 to 87. All three rows are
  // visible, so each one must be painted once.
  c.ShowList();
  Lienzo canvas(110, 120);
  IDCdir dc;
  dc.rasterizer = &canvas.r;
  c.list->Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  ASSERT_EQ(c.rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.rows[i].index, i);
    EXPECT_EQ(c.rows[i].selected, i == 1);
    EXPECT_EQ(c.rows[i].rect.bottom - c.rows[i].rect.top, 20) << i;
  }
  EXPECT_EQ(c.rows[1].rect.top - c.rows[0].rect.top, 20);
}

namespace {

class RecordingPage : public TPDAUIEngineElementPage {
 public:
  // The page is the last receiver here: it copies the name, because the command object belongs to
  // the caller, and passes nothing on.
  void OnCommand(TPDAUIEngineCommand* c) override { received.push_back(c->command.c_str()); }
  std::vector<std::string> received;
};

}  // namespace

// Through the engine's own input: a tap opens the list below the box, a tap on a row chooses it and
// closes the list; Enter opens it from the keyboard and Escape closes it again.
TEST(ComboBoxInput, TapsAndKeysThroughTheEngine) {
  quorv_test::HeadlessEngine engine;
  engine.skinSettings.screenWidth = 240;
  engine.skinSettings.screenHeight = 320;
  RecordingPage outer;
  outer.resources.engine = &engine;
  outer.Create(&engine, &outer, nullptr, nullptr, nullptr);
  // The engine gets the address of a page on the stack, so the list has to be emptied before the
  // test ends.
  engine.pages.push_back(&outer);
  auto* c = new Combo;
  outer.AddChild(c, nullptr, nullptr);
  for (int i = 0; i < 5; ++i) c->list->AddItem(List::ListBoxItem((std::string("row") + std::to_string(i)).c_str(), nullptr, nullptr));
  c->list->minimumItemHeight = 20;
  c->onCommand = "picked";
  c->minimumHeight = 30;
  // The layout runs after the rows and the minimum height are set, and the rectangles read below
  // depend on it.
  outer.SetBounds(0, 0, 240, 320);
  TRectIG const box = c->GetScreenRect();
  ASSERT_GT(box.bottom, box.top);
  engine.OnMouseDown(box.left + 5, box.top + 5, 0, 0, 0);
  engine.OnMouseUp(box.left + 5, box.top + 5, 0);
  ASSERT_EQ(outer.popups.size(), 1u);
  EXPECT_EQ(outer.popups[0], c->list);
  TRectIG const list = c->list->GetScreenRect();
  // The list begins one pixel below the box, the same gap as when ShowList is called directly.
  EXPECT_EQ(list.top, box.bottom + 1);
  // Border 1 and padding 2 give 3, two rows of 20 come before the wanted one, and 5 more lands
  // inside row 2.
  int const rowY = list.top + 3 + 2 * 20 + 5;
  engine.OnMouseDown(list.left + 10, rowY, 0, 0, 0);
  engine.OnMouseUp(list.left + 10, rowY, 0);
  EXPECT_TRUE(outer.popups.empty());
  EXPECT_EQ(outer.received, std::vector<std::string>{"picked"});
  EXPECT_EQ(c->GetSelectedIndex(), 2);
  EXPECT_EQ(outer.focused, c);

  // The choice has returned the focus to the combo box, so Enter reaches it without another tap;
  // Escape then goes to the focused list and still closes it.
  engine.OnKeyDown(13);
  engine.OnKeyUp(13);
  ASSERT_EQ(outer.popups.size(), 1u);
  EXPECT_EQ(outer.focused, c->list);
  engine.OnKeyDown(27);
  engine.OnKeyUp(27);
  EXPECT_TRUE(outer.popups.empty());
  EXPECT_EQ(outer.focused, c);
  engine.pages.clear();
}

// "A" for the height, the shown text for the width, each with paddings and two borders, then the
// minimum and maximum; the bounds hand the paddings and the border to the list.
TEST(ComboBoxSizes, PreferredSizesAndTheListsFrame) {
  struct Case {
    int minimum;
    int maximum;
    int height;
    int width;
  };
  // The recording font: a line as high as the size (4), each character half as wide (2).
  std::vector<Case> const cases = {{0, 1000, 4 + 4 + 2, 8 + 4 + 2}, {12, 1000, 12, 14}, {0, 9, 9, 9}};
  for (Case const& k : cases) {
    ComboScene cs;
    Combo c;
    cs.Make(c);
    c.value = "abcd";
    c.minimumHeight = c.minimumWidth = k.minimum;
    c.maximumHeight = c.maximumWidth = k.maximum;
    EXPECT_EQ(c.GetPreferredHeight(100), k.height) << k.minimum << " " << k.maximum;
    EXPECT_EQ(c.GetPreferredWidth(0), k.width) << k.minimum << " " << k.maximum;
  }
  ComboScene cs;
  Combo c;
  cs.Make(c);
  c.padding.left = 5;
  c.padding.inner = 3;
  c.borders[TPDAUIEngineElement::kNormal].width = 4;
  // The values changed above, after creation, reach the list here, so a later change to the frame
  // needs SetBounds again before the list shows it.
  c.SetBounds(1, 2, 50, 20);
  EXPECT_EQ(c.list->padding.left, 5);
  EXPECT_EQ(c.list->padding.inner, 3);
  EXPECT_EQ(c.list->borders[TPDAUIEngineElement::kNormal].width, 4);
  // 1 + 2 + 50 + 20 = 73: the combo box keeps the bounds as given, whatever the width of its
  // border.
  EXPECT_EQ(c.left + c.top + c.width + c.height, 73);
}
