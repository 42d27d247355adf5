/*
 * Drives a list box element on a headless engine and compares its fields, its stream bytes, the
 * commands its parent records, the label calls a recording font receives and the pixels of a small
 * canvas. A scene owns the engine, page, parent and list. Most tests build the list with Make,
 * fill it with Rows, which ends in a layout, and then send input or draw. That order matters:
 * creation reads markup or a record, layout fixes the row height, scroll step and bar, and drawing
 * fixes the indent step that the pointer tests rely on. Fields changed by hand after a layout need
 * another SetBounds before the measurements follow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_list_box.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/app/element_bytes.h"
#include "tests/support/lienzo.h"

using element_test::Recorder;
using element_test::Scene;
using List = TPDAUIEngineElementListBox;
using Bar = TPDAUIEngineElementVScrollBar;

namespace {

// Serialises an element to a byte string. With baseOnly the length of the result marks where the
// list's own fields start in a full record, because a full record begins with the same base bytes.
std::string Written(TPDAUIEngineElement& e, bool baseOnly = false) {
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  if (baseOnly) {
    // The qualified call switches off virtual dispatch, so the base class part is written even
    // though e is a list. A plain e.Save would write the whole record in both branches.
    e.TPDAUIEngineElement::Save(out);
  } else {
    e.Save(out);
  }
  return quorv_test::Bytes(out);
}

int const kEnter = 13, kSpace = 32, kPageUp = 33, kPageDown = 34, kLeft = 37, kUp = 38, kDown = 40;

// A list under a recording parent on a page of a headless engine.
struct ListScene {
  // The parent is attached before any list exists because Make passes its address to Create. The
  // recording font is registered as "Mono"; a list draws with it once its font name is set to
  // that.
  explicit ListScene(float scale = 1.0f) : s(scale) {
    s.Attach(parent);
    font = quorv_test::RecordingFontRenderer::AddTo(s.engine, "Mono");
  }
  // Creates the list from markup, or with no node when xml is empty, which leaves values such as
  // the row padding at the constructor's defaults. The string is taken by value because Parse
  // needs a writable buffer, and the caller's literal must stay untouched. A failed ASSERT returns
  // from Make alone, so the calling test still runs on.
  void Make(std::string xml = "") {
    if (xml.empty()) {
      list.Create(&s.engine, &s.page, &parent, nullptr, nullptr);
    } else {
      TPDAUIEngineXml node;
      ASSERT_TRUE(node.Parse(&xml[0])) << xml;
      ASSERT_TRUE(list.Create(&s.engine, &s.page, &parent, &node, nullptr));
    }
    s.page.tree.push_back(&list);
  }
  // Rows of a fixed item height: no paddings, borders, margins.
  void Rows(int n, int itemHeight, int height) {
    // Appends n rows labelled row0, row1 and so on; a second call would add to the first. A font
    // of size 4 needs a row of 4 + 2 = 6 without paddings, less than the heights the tests pass,
    // so minimumItemHeight decides. SetBounds comes last because the layout reads the rows, the
    // font and the minimum.
    for (int i = 0; i < n; ++i) list.AddItem(List::ListBoxItem(("row" + std::to_string(i)).c_str(), nullptr, nullptr));
    list.minimumItemHeight = itemHeight;
    list.font.name = "Mono";
    list.font.size = 4;
    list.SetBounds(0, 0, 100, height);
  }
  // Puts a one-coloured 16-bit image into the page's cache under a name. Images that creation
  // looks up, such as the check box pictures or a background named in markup, have to be added
  // before Make. The returned pointer lets a test assign the image to a row or repaint pixels; the
  // test does not delete it.
  TDibIG* AddImage(char const* name, int w, int h, TColorIG colour) {
    auto* dib = new TDibIG;
    dib->Crea(w, h, 16);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) dib->SetPixel(x, y, colour, -1);
    s.page.resources.cache.Insert(new TPDAUIEngineResource(DString(name), dib), -1);
    return dib;
  }

  // Members are destroyed in reverse order of declaration, so with s first the engine and page
  // outlive the parent and the list that point to them.
  Scene s;
  Recorder parent;
  List list;
  quorv_test::RecordingFontRenderer* font = nullptr;
};

}  // namespace

// Covers the state before Create: no engine is involved, so these are the constructor's values,
// which later tests contrast with those that markup, a record or a layout puts in their place.
TEST(ListBoxConstruction, Defaults) {
  List l;
  EXPECT_STREQ(l.tag.c_str(), "listbox");
  EXPECT_EQ(l.selectedIndex, -1);
  EXPECT_EQ(l.items.Count(), 0);
  EXPECT_EQ(l.items.Capacity(), 10);
  EXPECT_EQ(l.itemHeight, 22);
  EXPECT_EQ(l.indentStep, 22);
  EXPECT_EQ(l.checkImageWidth, 22);
  EXPECT_EQ(l.itemWidth, 80);
  EXPECT_EQ(l.showLabelMultilines, -1);
  EXPECT_EQ(l.minimumItemHeight, 0);
  EXPECT_EQ(l.listScale, 0.0f);
  EXPECT_TRUE(l.isFocusable);
  EXPECT_EQ(l.align, TPDAUIEngineElement::kAuto);
  EXPECT_EQ(l.backgrounds[TPDAUIEngineElement::kNormal].kind, TPDAUIEngineBackground::kColour);
  EXPECT_EQ(l.backgrounds[TPDAUIEngineElement::kNormal].colour, TColoresIG::F_White());
  EXPECT_EQ(l.borders[TPDAUIEngineElement::kNormal].style, TPDAUIEngineBorder::kNone);
  EXPECT_EQ(l.borders[TPDAUIEngineElement::kFocus].style, TPDAUIEngineBorder::kNone);
  struct Row {
    int state;
    TColorIG text;
    TColorIG fill;
  };
  for (Row const& r : {Row{List::kItem, TColoresIG::F_Black(), TColoresIG::F_Black()},
                       Row{List::kItemFocus, TColoresIG::F_White(), TColoresIG::F_Black()},
                       Row{List::kItemHover, TColoresIG::F_White(), TColoresIG::F_Brown()},
                       Row{List::kItemPressed, TColoresIG::F_White(), TColoresIG::F_Brown()},
                       Row{List::kItemDisabled, TColoresIG::F_White(), TColoresIG::F_Brown()}}) {
    EXPECT_EQ(l.itemForegrounds[r.state], r.text) << r.state;
    EXPECT_EQ(l.itemBackgrounds[r.state].kind, TPDAUIEngineBackground::kColour) << r.state;
    EXPECT_EQ(l.itemBackgrounds[r.state].colour, r.fill) << r.state;
    EXPECT_EQ(l.itemBorders[r.state].width, 0) << r.state;
    EXPECT_EQ(l.itemBorders[r.state].style, TPDAUIEngineBorder::kNone) << r.state;
  }
  EXPECT_EQ(l.foregroundItemDescription, TColoresIG::F_Gray());
  EXPECT_EQ(l.foregroundItemFocusDescription, TColoresIG::F_Gray());
  EXPECT_EQ(l.foregroundItemHoverDescription, TColoresIG::F_Gray());
  EXPECT_TRUE(l.showImage && l.raiseCommandOnMouseDown && l.focusSelectedItemAlways);
  EXPECT_FALSE(l.showDescription || l.showCheckBox || l.showHorizontal ||
               l.raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey || l.ownerDraw);
  EXPECT_EQ(l.drawItemCallback, nullptr);
  EXPECT_EQ(l.drawItemUserData, nullptr);
  EXPECT_TRUE(l.scrollBar.autoScroll);
  EXPECT_FALSE(l.scrollBar.smothScroll);
  // A starting value only: with smooth scrolling off, the first layout replaces it with the row
  // pitch.
  EXPECT_EQ(l.scrollBar.step, 10);
  EXPECT_EQ(l.scrollBar.minimumWidth, 16);

  List::ListBoxItem item("a", nullptr, &l);
  EXPECT_STREQ(item.text.c_str(), "a");
  EXPECT_EQ(item.userData, &l);
  EXPECT_TRUE(item.enabled);
  EXPECT_FALSE(item.checked || item.hasCheckBox || item.expanded);
  EXPECT_EQ(item.level, 0);
}

TEST(ListBoxAttributes, ScalesAndDefaults) {
  struct Case {
    float scale;
    std::string xml;
    float listScale;
    int paddingLeft;
    int minimumItemHeight;
    int itemWidth;
  };
  // Traced by row: 10 * 1.5 = 15 and the default width 80 * 1.5 = 120. At scale 1.5 a padding of 2
  // becomes 3, then 4.5, cut to 4. A side of its own replaces the shorthand, 5 over 2. At scale 2
  // the padding 1 becomes 2, then 4, while the minimum height is scaled once, 10 to 20, and the
  // width goes from 80 to 160.
  std::vector<Case> const cases = {
      // The item factor is "listScale" below scale 1.9.
      {1.0f, "<listbox listScale='1.5' minimumItemHeight='10'/>", 1.5f, 0, 15, 120},
      // Scaled twice: the shorthand, then the side's getter on its default.
      {1.5f, "<listbox paddingItem='2'/>", 0.0f, 4, 0, 120},
      {1.0f, "<listbox paddingItem='2' paddingItemLeft='5'/>", 0.0f, 5, 0, 80},
      // Above 1.9 "listScale" goes.
      {2.0f, "<listbox listScale='1.5' minimumItemHeight='10' paddingItem='1'/>", 0.0f, 4, 20, 160},
  };
  for (Case const& c : cases) {
    ListScene ls(c.scale);
    ls.Make(c.xml);
    EXPECT_EQ(ls.list.listScale, c.listScale) << c.xml;
    EXPECT_EQ(ls.list.paddingItem.left, c.paddingLeft) << c.xml;
    EXPECT_EQ(ls.list.minimumItemHeight, c.minimumItemHeight) << c.xml;
    EXPECT_EQ(ls.list.itemWidth, c.itemWidth) << c.xml;
  }

  ListScene ls;
  // This markup sets some colours and backgrounds and omits others, because the two kinds fall
  // back differently: an omitted colour is overwritten, an omitted background is left alone.
  ls.Make("<listbox foregroundItemFocus='#FF0000' scrollmode='iscroll' smothScroll='false' smallStep='7' "
          "backgroundItem='#00FF00' onSelectedIndexChangedCommand='changed'/>");
  EXPECT_EQ(ls.list.itemForegrounds[List::kItemFocus], TColorIG(255, 0, 0));
  // Absent colours are black, not the constructor's.
  EXPECT_EQ(ls.list.itemForegrounds[List::kItemPressed], TColorIG(0, 0, 0));
  EXPECT_EQ(ls.list.foregroundItemDescription, TColorIG(0, 0, 0));
  EXPECT_EQ(ls.list.itemBackgrounds[List::kItem].colour, TColorIG(0, 255, 0));
  // Absent backgrounds and borders keep the constructor's.
  EXPECT_EQ(ls.list.itemBackgrounds[List::kItemDisabled].colour, TColoresIG::F_Brown());
  EXPECT_EQ(ls.list.itemBorders[List::kItem].style, TPDAUIEngineBorder::kNone);
  EXPECT_EQ(ls.list.scrollBar.scrollMode, Bar::kModeIscroll);
  EXPECT_EQ(ls.list.scrollBar.mode, Bar::kModeIscroll);
  EXPECT_STREQ(ls.list.onSelectedIndexChangedCommand.c_str(), "changed");
  EXPECT_EQ(ls.list.scrollBar.step, 7);
  // Rows ends in SetBounds, and that layout overwrites the 7 read from the markup: row height 20
  // plus an inner padding of 0.
  ls.Rows(3, 20, 100);
  // Without smooth scrolling the small step is the row pitch.
  EXPECT_EQ(ls.list.scrollBar.step, 20);

  // An unknown scroll mode does not make Create fail, which Make asserts; the bar falls back to
  // its automatic mode.
  ListScene unknown;
  unknown.Make("<listbox scrollmode='sideways'/>");
  EXPECT_EQ(unknown.list.scrollBar.scrollMode, Bar::kModeAuto);
}

// Reads what a page loader reads: the marker and the tag, then the list.
bool ReadBack(ListScene& ls, std::string const& bytes) {
  // The marker and the tag stand ahead of the fields that Create reads, so they must be consumed
  // first or each later field would be read from the wrong offset. The result is Create's own,
  // false when the record is refused.
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  DString tag;
  in >> marker >> tag;
  return ls.list.Create(&ls.s.engine, &ls.s.page, &ls.parent, nullptr, &in);
}

// The round trip runs at two scales because sizes are stored already scaled: a reader that scaled
// them again would pass at 1 and fail at 2.
TEST(ListBoxStream, WrittenAndReadBack) {
  for (float scale : {1.0f, 2.0f}) {
    ListScene a(scale);
    a.Make("<listbox showDescription='true' itemWidth='30' paddingItemLeft='2' marginItemTop='4' "
           "minimumItemHeight='12' scrollmode='iscroll' onSelectedCheckedUncheckedCommand='tick' "
           "foregroundItem='#102030' borderItemFocus='Solid 1 #FFFFFF'/>");
    // Set by hand to a value other than the default -1, so that a reader which skipped the field
    // would show up.
    a.list.selectedIndex = 3;
    std::string const bytes = Written(a.list);
    ListScene b(scale);
    ASSERT_TRUE(ReadBack(b, bytes));
    EXPECT_EQ(b.list.selectedIndex, 3);
    EXPECT_TRUE(b.list.showDescription);
    EXPECT_EQ(b.list.itemWidth, a.list.itemWidth);
    EXPECT_EQ(b.list.paddingItem.left, a.list.paddingItem.left);
    EXPECT_EQ(b.list.marginItem.top, a.list.marginItem.top);
    EXPECT_EQ(b.list.minimumItemHeight, a.list.minimumItemHeight);
    EXPECT_EQ(b.list.scrollBar.mode, Bar::kModeIscroll);
    EXPECT_EQ(b.list.itemForegrounds[List::kItem], TColorIG(0x10, 0x20, 0x30));
    // Saving the copy again and comparing the bytes also covers the written fields that have no
    // check of their own above.
    EXPECT_EQ(Written(b.list), bytes) << scale;
    // Cut anywhere inside the list's part, the record is refused.
    size_t const base = Written(a.list, true).size();
    for (size_t cut : {base + 1, base + 30, bytes.size() - 1}) {
      // A new scene per cut keeps fields filled by an earlier, partly read record out of the next
      // attempt.
      ListScene c(scale);
      EXPECT_FALSE(ReadBack(c, bytes.substr(0, cut))) << cut;
    }
  }
}

namespace {

// Gives the low n bytes of v, lowest first: Le(50, 4) is 32 00 00 00 in hex. Bits above the n
// bytes are dropped without notice.
std::string Le(uint32_t v, int n) {
  std::string b;
  for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}
// A string in the record is a two-byte length, the characters and a closing zero that the length
// does not count: Str("s") is 01 00 73 00 in hex. Lengths above 65535 would not fit the prefix.
std::string Str(std::string const& s) { return Le(static_cast<uint32_t>(s.size()), 2) + s + std::string(1, '\0'); }

}  // namespace

// Pins the byte layout itself, which the round trip cannot do: a change made alike to writer and
// reader would still round-trip but would break records already stored.
TEST(ListBoxStream, TheEighteenItemsInOrder) {
  ListScene ls;
  ls.Make();
  // The numbers set here differ from one another, so two fields written in swapped order would
  // change the bytes.
  ls.list.selectedIndex = 2;
  ls.list.ownerDraw = true;
  ls.list.showLabelMultilines = 3;
  ls.list.itemWidth = 50;
  ls.list.onSelectedIndexChangedCommand = "s";
  ls.list.onSelectedCheckedUncheckedCommand = "c";
  ls.list.scrollBar.scrollMode = Bar::kModeIscroll;
  ls.list.paddingItem.left = 1;
  ls.list.paddingItem.inner = 5;
  ls.list.marginItem.bottom = 2;
  ls.list.minimumItemHeight = 9;
  ls.list.listScale = 0.0f;
  std::string const base = Written(ls.list, true);
  std::string const all = Written(ls.list);
  // Once the full record is known to begin with the base record, the list's part can be compared
  // alone, and the expected bytes stay independent of the base class format.
  ASSERT_EQ(all.substr(0, base.size()), base);
  // Literals that contain zero bytes get an explicit length, because building a string from a
  // plain char pointer stops at the first zero. Leaving the length out would shorten the expected
  // record without an error. Flags take one byte each, the integers four.
  std::string want = Le(2, 4) + "\x01" + std::string("\x00\x00\x01", 3) + Le(3, 4) + std::string(1, '\0') + Le(50, 4);
  for (int i = 0; i < 5; ++i) want += Le(static_cast<uint32_t>(ls.list.itemForegrounds[i].color), 4);
  // Backgrounds, and the borders after them, are expected as whatever their own Write produces.
  // This test fixes their place and order in the record, not their inner format.
  for (auto const& b : ls.list.itemBackgrounds) {
    TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
    b.Write(out);
    want += quorv_test::Bytes(out);
  }
  for (auto const& b : ls.list.itemBorders) {
    TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
    b.Write(out);
    want += quorv_test::Bytes(out);
  }
  for (TColorIG c : {ls.list.foregroundItemDescription, ls.list.foregroundItemFocusDescription,
                     ls.list.foregroundItemHoverDescription})
    want += Le(static_cast<uint32_t>(c.color), 4);
  want += Str("s") + Str("c");
  want += std::string("\x01", 1) + Le(25, 4) + std::string(1, '\0') + Le(10, 4) + "\x01" + "\x01";
  want += "\x04";
  // A padding or margin takes five bytes, left first and inner last: left 1 and inner 5 give 01 00
  // 00 00 05. The bottom side is the fourth byte, which is where the margin's 2 stands.
  want += std::string("\x01\x00\x00\x00\x05", 5) + std::string("\x00\x00\x00\x02\x00", 5);
  want += Le(9, 4) + "\x01" + std::string(1, '\0') + Le(0, 4);
  EXPECT_EQ(all.substr(base.size()), want);
}

// A factor stored in the record is applied while reading at scale 1. Writing leaves the sizes as
// they are, so the same bytes give different lists depending on the reader's scale.
TEST(ListBoxStream, ListScaleConvertsAtScaleOne) {
  ListScene ls;
  ls.Make();
  ls.list.font.size = 12;
  ls.list.paddingItem = {};
  ls.list.paddingItem.left = 4;
  ls.list.paddingItem.inner = 3;
  ls.list.marginItem.top = 5;
  ls.list.minimumItemHeight = 9;
  // Set after creation, so the sizes above go into the record unmultiplied and the conversion
  // happens in ReadBack.
  ls.list.listScale = 1.5f;
  std::string const bytes = Written(ls.list);
  ListScene b;
  ASSERT_TRUE(ReadBack(b, bytes));
  EXPECT_EQ(b.list.font.size, 18);
  // Paddings and margins are cut, not rounded: 4 * 1.5 = 6, 3 * 1.5 = 4.5 gives 4, and 5 * 1.5 =
  // 7.5 gives 7. The minimum height below is rounded instead.
  EXPECT_EQ(b.list.paddingItem.left, 6);
  EXPECT_EQ(b.list.paddingItem.inner, 4);
  EXPECT_EQ(b.list.marginItem.top, 7);
  // 13.5 + 0.5.
  EXPECT_EQ(b.list.minimumItemHeight, 14);
  // At scale 2 the stored factor is discarded, the same rule as for markup above 1.9.
  ListScene c(2.0f);
  ASSERT_TRUE(ReadBack(c, bytes));
  EXPECT_EQ(c.list.listScale, 0.0f);
}

TEST(ListBoxLayout, ItemHeightBarAndPreferredHeight) {
  ListScene ls;
  ls.Make();
  ls.list.font.name = "Mono";
  ls.list.font.size = 10;
  ls.list.marginItem.top = 1;
  ls.list.marginItem.bottom = 2;
  ls.list.paddingItem.top = 3;
  ls.list.paddingItem.bottom = 4;
  for (int i = 0; i < 5; ++i) ls.list.AddItem(List::ListBoxItem("r", nullptr, nullptr));
  ls.list.SetBounds(0, 0, 100, 60);
  // Margins 1 + 2, paddings 3 + 4, one text line of font size 10 and 2 more pixels make 22.
  EXPECT_EQ(ls.list.itemHeight, 1 + 2 + 3 + 4 + 10 + 2);
  // A description adds a second line of 10, so the row grows to 32. The flag alone changes nothing
  // until SetBounds runs again.
  ls.list.showDescription = true;
  ls.list.SetBounds(0, 0, 100, 60);
  EXPECT_EQ(ls.list.itemHeight, 1 + 2 + 3 + 4 + 20 + 2);
  // The minimum of 50 beats the natural 32. Inner padding separates rows, so the pitch becomes 50
  // + 2 = 52 and five rows make a content height of 260.
  ls.list.minimumItemHeight = 50;
  ls.list.padding.inner = 2;
  ls.list.padding.top = 3;
  ls.list.borders[TPDAUIEngineElement::kNormal].Parse("Solid 1 #FFFFFF");
  ls.list.SetBounds(0, 0, 100, 60);
  EXPECT_EQ(ls.list.itemHeight, 50);
  // The bar stands inside the right border: 100 less its width 16 less the border 1 is 83. Its
  // height of 55 is 60 less the top padding 3 and two border lines, and 260 of content in 55 makes
  // it visible.
  EXPECT_EQ(ls.list.scrollBar.left, 100 - 16 - 1);
  EXPECT_EQ(ls.list.scrollBar.top, 1 + 3);
  EXPECT_EQ(ls.list.scrollBar.height, 60 - 3 - 2);
  EXPECT_EQ(ls.list.scrollBar.contentHeight, 5 * 52);
  EXPECT_EQ(ls.list.scrollBar.visibleHeight, 55);
  EXPECT_TRUE(ls.list.scrollBar.visible);
  // Two border lines, the top padding 3 and 260 of rows give 265. The limits below cut that to 100
  // and then lift it to 120, so a minimum larger than the maximum wins.
  EXPECT_EQ(ls.list.GetPreferredHeight(100), 2 + 3 + 5 * 52);
  ls.list.maximumHeight = 100;
  ls.list.minimumHeight = 120;
  // The maximum first, then the minimum.
  EXPECT_EQ(ls.list.GetPreferredHeight(100), 120);

  // Right to left moves the bar to the left border and widens it by that border's pixel. With a
  // height of 600 the 260 of rows fit, so the bar is hidden.
  ls.s.engine.skinSettings.rightToLeft = true;
  ls.list.SetBounds(0, 0, 100, 600);
  EXPECT_EQ(ls.list.scrollBar.left, 1);
  EXPECT_EQ(ls.list.scrollBar.width, 16 + 1);
  EXPECT_FALSE(ls.list.scrollBar.visible);
  ls.s.engine.skinSettings.rightToLeft = false;

  ls.list.showHorizontal = true;
  ls.list.minimumHeight = 0;
  ls.list.SetBounds(0, 0, 100, 60);
  EXPECT_FALSE(ls.list.scrollBar.visible);
  // A horizontal list has no vertical bar, and a row fills the inner height: 60 less two border
  // lines and the top padding 3 is 55, above the minimum of 50.
  EXPECT_EQ(ls.list.itemHeight, 60 - 1 - 3 - 1);
}

TEST(ListBoxScrolling, EnsureItemVisible) {
  ListScene ls;
  ls.Make();
  ls.Rows(10, 24, 100);
  ASSERT_EQ(ls.list.itemHeight, 24);
  // Pitch 24, view 100, content 240, so the position ends at 140. Row 5 ends at 144: 44 would just
  // show it, but the list stops at a whole row, 48. Going up, row 2 is put at the top, 2 * 24 =
  // 48. Row 4 spans 96 to 120, inside 48 to 148, so nothing moves. Index -1 returns to the top.
  struct Case {
    int start;
    int index;
    int position;
  };
  for (Case const& c : {Case{0, 9, 140}, Case{140, 0, 0}, Case{50, -1, 0}, Case{0, 5, 48}, Case{140, 2, 48},
                        Case{48, 4, 48}}) {
    ls.list.scrollBar.scrollPosition = c.start;
    ls.list.EnsureItemVisible(c.index);
    EXPECT_EQ(ls.list.scrollBar.scrollPosition, c.position) << c.start << " " << c.index;
  }
  // Horizontal lists do not scroll down, so the position is reset to 0 whichever row is asked for.
  ls.list.showHorizontal = true;
  ls.list.scrollBar.scrollPosition = 30;
  ls.list.EnsureItemVisible(5);
  EXPECT_EQ(ls.list.scrollBar.scrollPosition, 0);
  // A pitch cancelled by a negative inner padding does not divide by zero.
  ls.list.showHorizontal = false;
  ls.list.padding.inner = -24;
  // Row height 24 plus inner padding -24 gives a pitch of 0. Both this call and the page key below
  // work with rows per view, and reaching the end of the test is most of the check.
  ls.list.EnsureItemVisible(5);
  bool handled = false;
  ls.list.selectedIndex = 1;
  ls.list.OnKeyDown(kPageDown, handled);
  EXPECT_TRUE(handled);
}

TEST(ListBoxPointer, PressesSelectRows) {
  ListScene ls;
  ls.Make("<listbox onSelectedIndexChangedCommand='changed' onCommand='go'/>");
  ls.Rows(6, 20, 200);
  ls.list.items[4].enabled = false;
  // A row's hit range includes both its edges, and the later enabled row wins a shared one. So 60
  // gives row 3, but 80, shared by rows 3 and 4, stays with 3 because 4 is disabled. 100 gives row
  // 5, and 121 is past the last edge at 120.
  struct Case {
    int y;
    int selected;
  };
  // 60 is the boundary of rows 2 and 3; row 4 is disabled, so its slot selects nothing.
  for (Case const& c : {Case{60, 3}, Case{59, 2}, Case{80, 3}, Case{85, -1}, Case{100, 5}, Case{121, -1}}) {
    ls.list.selectedIndex = -1;
    ls.parent.commands.clear();
    ls.list.OnMouseDown(10, c.y, 0, 0, 0);
    EXPECT_EQ(ls.list.selectedIndex, c.selected) << c.y;
    EXPECT_EQ(ls.parent.commands.size(), c.selected >= 0 ? 1u : 0u) << c.y;
  }
  // Already selected: raised again. The right button does nothing.
  ls.list.selectedIndex = 1;
  ls.parent.commands.clear();
  ls.list.OnMouseDown(10, 30, 0, 0, 0);
  EXPECT_EQ(ls.parent.commands, std::vector<std::string>{"changed"});
  EXPECT_TRUE(ls.list.pressed);
  ls.list.OnMouseDown(10, 50, 1, 0, 0);
  EXPECT_EQ(ls.list.selectedIndex, 1);
  // Release on the selected row: onCommand at the screen point.
  bool handled = false;
  ls.parent.commands.clear();
  // The release raises onCommand because row 1, from 20 to 40, is already selected. The command
  // carries x in lParam and y in wParam.
  ls.list.OnMouseUp(10, 30, 0, handled);
  EXPECT_FALSE(ls.list.pressed);
  EXPECT_EQ(ls.parent.commands, std::vector<std::string>{"go"});
  EXPECT_EQ(ls.parent.lastCommand.lParam, 10);
  EXPECT_EQ(ls.parent.lastCommand.wParam, 30);
}

// A release on the selected row raises the check command inside the check box zone and onCommand
// outside it, and the zone depends on alignment and level.
TEST(ListBoxPointer, CheckZonesByAlign) {
  struct Case {
    int align;
    int level;
    int x;
    std::string command;
  };
  // Width 100, indent step 10 (item height 20), check image 22, no paddings.
  std::vector<Case> const cases = {
      {TPDAUIEngineElement::kStart, 0, 22, "tick"},  {TPDAUIEngineElement::kStart, 0, 23, "go"},
      {TPDAUIEngineElement::kStart, 2, 42, "tick"},  {TPDAUIEngineElement::kStart, 2, 43, "go"},
      {TPDAUIEngineElement::kStart, -3, 22, "tick"}, {TPDAUIEngineElement::kStart, -3, 23, "go"},
      {TPDAUIEngineElement::kEnd, 0, 68, "tick"},    {TPDAUIEngineElement::kEnd, 0, 67, "go"},
      {TPDAUIEngineElement::kCenter, 0, 5, "go"},
  };
  // From the start side the zone ends at level * 10 + 22, that x included: 22 at level 0 and 42 at
  // level 2. A negative level counts as 0. From the end side it begins at 100 - 22 - 10 = 68.
  // Centred rows have no zone, so x = 5 raises onCommand.
  for (Case const& c : cases) {
    ListScene ls;
    ls.Make("<listbox onSelectedCheckedUncheckedCommand='tick' onCommand='go' showCheckBox='true'/>");
    ls.Rows(3, 20, 200);
    ls.list.align = c.align;
    ls.list.items[1].level = c.level;
    IDCdir dc;
    Lienzo l(100, 200);
    dc.rasterizer = &l.r;
    // The list must be drawn before the release, because drawing sets indentStep to half the row
    // height. Until then it holds the constructor's 22 and the zones would end elsewhere.
    ls.list.Draw(dc, 0, 0);
    // The canvas is declared after dc and so is destroyed before it; clearing the pointer keeps dc
    // from holding a dead rasterizer.
    dc.rasterizer = nullptr;
    ASSERT_EQ(ls.list.indentStep, 10);
    ls.list.selectedIndex = 1;
    ls.parent.commands.clear();
    bool handled = false;
    ls.list.OnMouseUp(c.x, 30, 0, handled);
    EXPECT_EQ(ls.parent.commands, std::vector<std::string>{c.command}) << c.align << " " << c.level << " " << c.x;
  }
}

TEST(ListBoxPointer, IscrollTapsAndTheBar) {
  struct Case {
    std::string name;
    int releaseY;
    uint32_t after;
    bool dragging;
    int selected;
  };
  // In this mode the press goes to the bar and selection waits for the release, which counts as a
  // tap when it is near and soon enough and no drag has begun. A move of 5 after 100 passes, while
  // a move of 12, a time of 600 or a drag does not. The release at 55 falls in row 2, from 40 to
  // 60.
  for (Case const& c : {Case{"near", 55, 100, false, 2}, Case{"far", 62, 100, false, -1},
                        Case{"late", 55, 600, false, -1}, Case{"dragging", 55, 100, true, -1}}) {
    ListScene ls;
    ls.Make("<listbox scrollmode='iscroll' onSelectedIndexChangedCommand='changed' onCommand='go'/>");
    ls.Rows(20, 20, 100);
    ASSERT_TRUE(ls.list.scrollBar.visible) << c.name;
    // The engine's clock is a plain field here, so the test sets the time between press and
    // release exactly instead of waiting.
    ls.s.engine.now = 1000;
    ls.list.OnMouseDown(10, 50, 0, 0, 0);
    EXPECT_TRUE(ls.list.scrollBarCaptured);
    EXPECT_EQ(ls.list.selectedIndex, -1);
    ls.list.scrollBar.draggingContent = c.dragging;
    ls.s.engine.now = 1000 + c.after;
    bool handled = false;
    ls.list.OnMouseUp(10, c.releaseY, 0, handled);
    EXPECT_EQ(ls.list.selectedIndex, c.selected) << c.name;
    // A tap selects the row, which is then the selected row released on.
    std::vector<std::string> const want =
        c.selected >= 0 ? std::vector<std::string>{"changed", "go"} : std::vector<std::string>{};
    EXPECT_EQ(ls.parent.commands, want) << c.name;
    EXPECT_FALSE(ls.list.scrollBarCaptured);
  }
  // A press on the bar of another mode goes to the bar, not to the rows.
  ListScene ls;
  ls.Make("<listbox scrollmode='default'/>");
  ls.Rows(20, 20, 100);
  // With a bar 16 wide at the right of a 100 wide list, x = 95 lies on it.
  ls.list.OnMouseDown(95, 10, 0, 0, 0);
  EXPECT_TRUE(ls.list.scrollBarCaptured);
  EXPECT_EQ(ls.list.selectedIndex, -1);
}

TEST(ListBoxPointer, LongPressSelectsThenContextMenu) {
  ListScene ls;
  ls.Make("<listbox onContextMenuCommand='menu' onSelectedIndexChangedCommand='changed'/>");
  ls.Rows(5, 20, 200);
  bool handled = false;
  // Set by hand to show that the long press ends the pending press, so that a later release does
  // not find it still open.
  ls.list.pressed = true;
  // y = 45 falls in row 2. The row is selected before the menu command goes out, so a handler can
  // read selectedIndex, and the selection command is not raised for it.
  ls.list.OnLongPress(10, 45, handled);
  EXPECT_EQ(ls.list.selectedIndex, 2);
  EXPECT_EQ(ls.parent.commands, std::vector<std::string>{"menu"});
  EXPECT_TRUE(handled);
  EXPECT_FALSE(ls.list.pressed);
}

TEST(ListBoxKeys, ArrowsAndPages) {
  ListScene ls;
  ls.Make("<listbox onSelectedIndexChangedCommand='changed'/>");
  ls.Rows(10, 20, 100);
  struct Case {
    int start;
    int key;
    int selected;
  };
  // Arrows step over the disabled row 1: Up from 2 gives 0, and Down from -1 gives 2, as if row 0
  // had been selected. Page keys move by the five rows of a 100 high view and stop at the ends, 8
  // to 9 and 2 to 0. They do not step over disabled rows: 6 - 5 lands on row 1.
  ls.list.items[1].enabled = false;
  for (Case const& c : {Case{-1, kDown, 2}, Case{2, kUp, 0}, Case{3, kPageDown, 8}, Case{8, kPageDown, 9},
                        Case{6, kPageUp, 1}, Case{2, kPageUp, 0}}) {
    ls.list.selectedIndex = c.start;
    bool handled = false;
    ls.list.OnKeyDown(c.key, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(ls.list.selectedIndex, c.selected) << c.start << " " << c.key;
  }
  // Left and Right are passed on outside a popup.
  bool handled = false;
  ls.list.OnKeyDown(kLeft, handled);
  EXPECT_FALSE(handled);
  // With a popup open the list claims Left too, so handled turns true. The entry is removed right
  // afterwards because it is a bare pointer to the list.
  ls.s.page.popups.push_back(&ls.list);
  ls.list.OnKeyDown(kLeft, handled);
  EXPECT_TRUE(handled);
  ls.s.page.popups.clear();
  // An empty list moves nothing.
  ListScene empty;
  empty.Make();
  empty.list.SetBounds(0, 0, 100, 100);
  handled = false;
  empty.list.OnKeyDown(kPageDown, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(empty.list.selectedIndex, -1);
}

TEST(ListBoxKeys, SpaceAndEnterReleases) {
  struct Case {
    std::string name;
    bool checked;
    bool ownBox;
    bool showCheckBox;
    bool byKey;
    int key;
    int selected;
    std::string command;
  };
  // Space raises the check command when the row is checked or has its own box; boxes shown by the
  // whole list do not count. Enter does so only with the by-key flag on a checkable row, and there
  // the list's boxes do count. Other releases raise onCommand. An index of -1 or 7 raises nothing,
  // yet the key still counts as handled.
  std::vector<Case> const cases = {
      {"space checked", true, false, false, false, kSpace, 0, "tick"},
      {"space own box", false, true, false, false, kSpace, 0, "tick"},
      {"space list boxes only", false, false, true, false, kSpace, 0, "go"},
      {"space plain", false, false, false, false, kSpace, 0, "go"},
      {"enter checkable", false, false, true, false, kEnter, 0, "go"},
      {"enter checkable by key", false, false, true, true, kEnter, 0, "tick"},
      {"enter plain by key", false, false, false, true, kEnter, 0, "go"},
      {"enter none", false, false, false, false, kEnter, -1, ""},
      {"space out of range", true, false, false, false, kSpace, 7, ""},
  };
  for (Case const& c : cases) {
    ListScene ls;
    ls.Make("<listbox onSelectedCheckedUncheckedCommand='tick' onCommand='go'/>");
    ls.Rows(2, 20, 100);
    ls.list.items[0].checked = c.checked;
    ls.list.items[0].hasCheckBox = c.ownBox;
    ls.list.showCheckBox = c.showCheckBox;
    ls.list.raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey = c.byKey;
    ls.list.selectedIndex = c.selected;
    // No key press is sent first, so the pressed state is set directly.
    ls.list.pressed = true;
    bool handled = false;
    ls.list.OnKeyUp(c.key, handled, 0);
    std::vector<std::string> const want = c.command.empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.command};
    EXPECT_EQ(ls.parent.commands, want) << c.name;
    EXPECT_TRUE(handled) << c.name;
  }
}

// Four rows of 10 in a height of 40 leave no bar, and sampling at y = 5, 15, 25 and 35 hits the
// middle of each row.
TEST(ListBoxDrawing, RowStylesIndentAndTexts) {
  ListScene ls;
  ls.Make("<listbox backgroundItem='#FF0000' backgroundItemFocus='#00FF00' backgroundItemDisabled='#0000FF' "
          "backgroundItemPressed='#FFFF00' background='#000000'/>");
  ls.Rows(4, 10, 40);
  ls.list.items[2].enabled = false;
  ls.list.selectedIndex = 1;
  ls.list.items[3].level = 2;
  Lienzo l(40, 40);
  IDCdir dc;
  dc.rasterizer = &l.r;
  ls.list.Draw(dc, 0, 0);
  uint16_t const red = TColorIG(255, 0, 0).Col16bits_565(), green = TColorIG(0, 255, 0).Col16bits_565(),
                 blue = TColorIG(0, 0, 255).Col16bits_565();
  EXPECT_EQ(l.At(5, 5), red);
  EXPECT_EQ(l.At(5, 15), green);
  EXPECT_EQ(l.At(5, 25), blue);
  EXPECT_EQ(l.At(5, 35), red);
  ASSERT_EQ(ls.font->drawn.size(), 4u);
  EXPECT_EQ(ls.font->drawn[0].flags, 0x24);
  // Level 2 at indent step 5.
  EXPECT_EQ(ls.font->drawn[3].rect.left, 10);
  // The selected row's text is black because the markup names no focus colour, and an omitted
  // colour is read as black, not as the constructor's white.
  EXPECT_EQ(ls.font->drawn[1].colour, TColorIG(0, 0, 0));
  // The pressed style applies to the selected row alone and takes the place of its focus style.
  ls.list.pressed = true;
  ls.list.Draw(dc, 0, 0);
  EXPECT_EQ(l.At(5, 15), TColorIG(255, 255, 0).Col16bits_565());
  // Scrolled by 10: the first row is outside the content and not drawn.
  ls.font->drawn.clear();
  ls.list.scrollBar.scrollPosition = 10;
  ls.list.Draw(dc, 0, 0);
  EXPECT_EQ(ls.font->drawn.size(), 3u);
  dc.rasterizer = nullptr;
  EXPECT_TRUE(l.GuardaIntacta());

  ls.font->drawn.clear();
  ls.list.scrollBar.scrollPosition = 0;
  ls.list.showLabelMultilines = 2;
  ls.list.align = TPDAUIEngineElement::kEnd;
  // The rasterizer was detached above, so it has to be set again before the next drawing.
  dc.rasterizer = &l.r;
  ls.list.Draw(dc, 0, 0);
  ASSERT_FALSE(ls.font->drawn.empty());
  EXPECT_EQ(ls.font->drawn[0].flags, 0x40016);
  EXPECT_EQ(ls.font->drawn[0].maxLines, 2);
  ls.font->drawn.clear();
  ls.list.showDescription = true;
  ls.list.align = TPDAUIEngineElement::kStart;
  ls.list.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  ASSERT_GE(ls.font->drawn.size(), 2u);
  EXPECT_EQ(ls.font->drawn[0].flags, 0x40024);
  EXPECT_EQ(ls.font->drawn[1].flags, 0x40024);
  // Label and description share the row without gap or overlap: the first rectangle ends where the
  // second starts.
  EXPECT_EQ(ls.font->drawn[0].rect.bottom, ls.font->drawn[1].rect.top);
}

TEST(ListBoxDrawing, CheckBoxesIconsAndOwnerDraw) {
  ListScene ls;
  // The transparent colour is one that none of the images use, so no test pixel is keyed out.
  ls.s.engine.skinSettings.transparentColor = TColorIG(255, 0, 255);
  ls.AddImage("commonCheckBox", 16, 16, TColorIG(0, 0, 255));
  ls.AddImage("commonCheckBoxChecked", 16, 16, TColorIG(0, 255, 0));
  TDibIG* icon = ls.AddImage("icon", 8, 30, TColorIG(255, 0, 0));
  ls.Make("<listbox showCheckBox='true' backgroundItem='#000000' backgroundItemFocus='#000000'/>");
  // Creation took the width from the check box image. Without the images added above it would stay
  // at the constructor's 22, and the columns expected below would shift.
  EXPECT_EQ(ls.list.checkImageWidth, 16);
  ls.Rows(2, 20, 60);
  ls.list.items[0].checked = true;
  ls.list.items[1].image = icon;
  Lienzo l(100, 60);
  IDCdir dc;
  dc.rasterizer = &l.r;
  ls.list.Draw(dc, 0, 0);
  // Colours are compared in 565 form because that is how the canvas stores them. Extension gives
  // the first and last column of a colour on one line, or -1, -1 when the line has none.
  uint16_t const red = TColorIG(255, 0, 0).Col16bits_565(), green = TColorIG(0, 255, 0).Col16bits_565(),
                 blue = TColorIG(0, 0, 255).Col16bits_565();
  // Centred vertically: (20 - 16) / 2.
  EXPECT_EQ(l.Extension(10, green), (std::pair<int, int>{0, 15}));
  EXPECT_EQ(l.At(0, 1), 0);
  EXPECT_EQ(l.At(0, 2), green);
  EXPECT_EQ(l.Extension(30, blue), (std::pair<int, int>{0, 15}));
  // The icon at (16, top + 1) would pass the row bottom (40) by 11 rows: cut by 11 rows and narrowed by 11
  // columns, nothing of it is left to draw.
  EXPECT_EQ(l.Cuenta(red), 0);
  ls.list.items[1].image = ls.AddImage("short", 8, 25, TColorIG(255, 0, 0));
  // The canvas keeps the previous drawing, so it is blanked before pixels are counted again.
  l.Fill(0);
  ls.list.Draw(dc, 0, 0);
  // 21 + 25 passes 40 by 6: 19 rows of 2 columns.
  EXPECT_EQ(l.Extension(21, red), (std::pair<int, int>{16, 17}));
  EXPECT_EQ(l.Extension(39, red), (std::pair<int, int>{16, 17}));
  EXPECT_EQ(l.Cuenta(red), 2 * 19);
  ls.list.items[1].image = icon;
  ls.list.minimumItemHeight = 40;
  ls.list.SetBounds(0, 0, 100, 60);
  l.Fill(0);
  ls.list.Draw(dc, 0, 0);
  // Row 1 from 40 to 80, clipped at 60; the icon 8 x 30 fits and is centred: from 45.
  EXPECT_EQ(l.Extension(45, red), (std::pair<int, int>{16, 23}));
  EXPECT_EQ(l.Extension(59, red), (std::pair<int, int>{16, 23}));
  EXPECT_EQ(l.At(16, 44), 0);

  struct Seen {
    std::vector<std::vector<int>> rows;
  } seen;
  ls.list.ownerDraw = true;
  ls.list.drawItemUserData = &seen;
  // The lambda captures nothing, so it converts to a plain function pointer. What it records goes
  // through the user pointer, which means seen has to outlive the Draw calls.
  ls.list.drawItemCallback = [](void* user, IDC&, int left, int top, int right, int bottom, int index,
                                bool selected) {
    static_cast<Seen*>(user)->rows.push_back({left, top, right, bottom, index, selected ? 1 : 0});
  };
  ls.list.selectedIndex = 1;
  ls.font->drawn.clear();
  ls.list.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  // Owner drawing replaces the list's own labels. The callback still gets the area left over by
  // the check box, hence a left edge of 16 below.
  EXPECT_TRUE(ls.font->drawn.empty());
  ASSERT_EQ(seen.rows.size(), 2u);
  EXPECT_EQ(seen.rows[1][4], 1);
  EXPECT_EQ(seen.rows[1][5], 1);
  EXPECT_EQ(seen.rows[1][0], 16);
}

TEST(ListBoxDrawing, DescriptionFontSize) {
  struct Case {
    float scale;
    int size;
    int description;
  };
  // The description size is not a fixed share of the label size: 12 gives 10 at scale 1 but 9 at
  // scale 1.5.
  for (Case const& c : {Case{1.0f, 12, 10}, Case{1.0f, 20, 14}, Case{1.5f, 12, 9}, Case{1.5f, 30, 22}}) {
    ListScene ls(c.scale);
    ls.Make();
    ls.Rows(1, 20, 40);
    // Comes after Rows, which sets the font size to 4.
    ls.list.font.size = c.size;
    ls.list.showDescription = true;
    ls.list.items[0].description = "d";
    IDCdir dc;
    Lienzo l(100, 40);
    dc.rasterizer = &l.r;
    ls.list.Draw(dc, 0, 0);
    dc.rasterizer = nullptr;
    ASSERT_EQ(ls.font->drawn.size(), 2u);
    EXPECT_EQ(ls.font->drawn[1].fontSize, c.description) << c.scale << " " << c.size;
  }
}

// The bar is a member of the list, so a lookup through the list has to reach it as well, and
// Detach has to release both from the engine.
TEST(ListBoxTree, DetachFindAndFactory) {
  ListScene ls;
  ls.Make("<listbox class='rows'/>");
  ls.list.scrollBar.className = "bar";
  EXPECT_EQ(ls.list.FindById(ls.list.numericId), &ls.list);
  EXPECT_EQ(ls.list.FindById(ls.list.scrollBar.numericId), &ls.list.scrollBar);
  EXPECT_EQ(ls.list.FindByClass("rows"), &ls.list);
  EXPECT_EQ(ls.list.FindByClass("bar"), &ls.list.scrollBar);
  ls.Rows(3, 20, 100);
  ls.list.Detach();
  EXPECT_EQ(ls.list.items.Count(), 0);
  EXPECT_EQ(ls.list.scrollBar.engine, nullptr);
  EXPECT_EQ(ls.list.engine, nullptr);
  // The element made from the tag belongs to the caller, here to the unique_ptr.
  std::unique_ptr<TPDAUIEngineElement> made(ls.s.engine.CreateElement("listbox"));
  EXPECT_NE(dynamic_cast<List*>(made.get()), nullptr);
}

// Left and right swap while a right-to-left list is created, except when skins are being compiled,
// where values stay as written. Padding 3 and 1 becomes 1 and 3, and an item padding of 4 moves to
// the right. Negative margins survive compiling but end as 0 when mirrored.
TEST(ListBoxRightToLeft, MirroredAtCreation) {
  for (bool compiling : {false, true}) {
    ListScene ls;
    ls.s.engine.skinSettings.rightToLeft = true;
    ls.s.engine.compileSkins = compiling;
    ls.Make("<listbox paddingLeft='3' paddingRight='1' paddingItemLeft='4' marginLeft='-2' marginRight='-5'/>");
    EXPECT_EQ(ls.list.padding.left, compiling ? 3 : 1);
    EXPECT_EQ(ls.list.paddingItem.right, compiling ? 0 : 4);
    EXPECT_EQ(ls.list.margin.left, compiling ? -2 : 0);
    EXPECT_EQ(ls.list.margin.right, compiling ? -5 : 0);
  }
}

TEST(ListBoxDrawing, OnlyTheRowsInViewScrolledAnywhere) {
  struct Case {
    int inner;
    int marginBottom;
    int position;
    std::vector<std::string> rows;
  };
  // Pitch 10 (or 12), view 30: the rows the view holds, partly shown ones included.
  std::vector<Case> const cases = {
      {0, 0, 200, {"row20", "row21", "row22"}},
      {0, 0, 205, {"row20", "row21", "row22", "row23"}},
      {2, 0, 120, {"row10", "row11", "row12"}},
      {0, -25, 200, {"row17", "row18", "row19", "row20", "row21", "row22"}},
      {-5, 0, 100, {"row19", "row20", "row21", "row22", "row23", "row24", "row25"}},
  };
  // With pitch 10 a position of 200 starts at row 20, and 205 adds a sliver of row 23. A bottom
  // margin of -25 lets row 17 reach 180 + 25 = 205, past 200, while row 16 stops at 195. An inner
  // padding of -5 gives pitch 5, so row 19, from 95 to 105, still shows, and row 25 starts at 125,
  // before the view ends at 130.
  for (Case const& c : cases) {
    ListScene ls;
    ls.Make();
    ls.Rows(40, 10, 30);
    ls.list.padding.inner = c.inner;
    ls.list.marginItem.bottom = c.marginBottom;
    // The condition is the sum compared with zero: a margin of -25 gives -15 and so a minimum of
    // 0, the other cases keep 10.
    ls.list.minimumItemHeight = 10 + c.marginBottom < 0 ? 0 : 10;
    ls.list.SetBounds(0, 0, 100, 30);
    // Forced after the layout, which would compute another height from the negative margin.
    // Another SetBounds after this would undo it.
    ls.list.itemHeight = 10;
    ls.list.scrollBar.scrollPosition = c.position;
    Lienzo l(100, 30);
    IDCdir dc;
    dc.rasterizer = &l.r;
    ls.list.Draw(dc, 0, 0);
    dc.rasterizer = nullptr;
    std::vector<std::string> drawn;
    for (auto const& d : ls.font->drawn) drawn.push_back(d.text);
    EXPECT_EQ(drawn, c.rows) << c.inner << " " << c.marginBottom << " " << c.position;
  }
}

TEST(ListBoxKeys, ArrowsPastTheEndsMoveTheFocus) {
  struct Case {
    int selected;
    int key;
    bool popup;
    std::string focused;
  };
  // Up with no selection or on row 0 leaves the list for the element before it, and Down on the
  // last row goes to the one after. An open popup keeps the focus in place, and from row 1 Down
  // still has a row to go to. The key is handled in each case.
  for (Case const& c : {Case{-1, kUp, false, "before"}, Case{0, kUp, false, "before"}, Case{2, kDown, false, "after"},
                        Case{-1, kUp, true, "list"}, Case{2, kDown, true, "list"}, Case{1, kDown, false, "list"}}) {
    Scene s;
    auto* before = new TPDAUIEngineElement;
    auto* list = new List;
    auto* after = new TPDAUIEngineElement;
    before->id = "before";
    list->id = "list";
    after->id = "after";
    // The cast gives the braced list a single pointer type, without which the loop would not
    // compile. The elements are added in the order in which the focus is expected to travel.
    for (TPDAUIEngineElement* e : {before, static_cast<TPDAUIEngineElement*>(list), after}) {
      s.page.AddChild(e, nullptr, nullptr);
      s.page.tree.push_back(e);
      e->isFocusable = true;
    }
    for (int i = 0; i < 3; ++i) list->AddItem(List::ListBoxItem("r", nullptr, nullptr));
    list->SetBounds(0, 0, 100, 100);
    s.page.SetFocus(list);
    TPDAUIEngineElement popup;
    if (c.popup) s.page.popups.push_back(&popup);
    list->selectedIndex = c.selected;
    bool handled = false;
    list->OnKeyDown(c.key, handled);
    EXPECT_TRUE(handled);
    ASSERT_NE(s.page.focused, nullptr);
    EXPECT_STREQ(s.page.focused->id.c_str(), c.focused.c_str()) << c.selected << " " << c.key << " " << c.popup;
    // The popup is a local declared after the scene and dies first, so the page must drop its
    // pointer here.
    s.page.popups.clear();
  }
}

TEST(ListBoxDrawing, AlignEndBordersAndMirroredImages) {
  ListScene ls;
  ls.AddImage("commonCheckBox", 16, 16, TColorIG(0, 0, 255));
  TDibIG* icon = ls.AddImage("icon", 8, 8, TColorIG(255, 0, 0));
  ls.Make("<listbox align='End' borderItemFocus='Solid 2 #FFFFFF' backgroundItem='#000000' "
          "backgroundItemFocus='#000000'/>");
  ls.Rows(2, 20, 60);
  // A row's own flag shows a check box although the list does not turn them on.
  ls.list.items[0].hasCheckBox = true;
  ls.list.items[0].image = icon;
  ls.list.selectedIndex = 1;
  Lienzo l(100, 60);
  IDCdir dc;
  dc.rasterizer = &l.r;
  ls.list.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  // Images are stacked from the right edge: the check box takes 100 - 16 = 84 to 99, the icon 84 -
  // 8 = 76 to 83, and the label ends at 76, where the icon begins.
  uint16_t const red = TColorIG(255, 0, 0).Col16bits_565(), blue = TColorIG(0, 0, 255).Col16bits_565(),
                 white = TColorIG(255, 255, 255).Col16bits_565();
  // The check box flush right, the icon flush right of what is left and at the row top.
  EXPECT_EQ(l.Extension(10, blue), (std::pair<int, int>{84, 99}));
  EXPECT_EQ(l.Extension(0, red), (std::pair<int, int>{76, 83}));
  EXPECT_EQ(l.Extension(7, red), (std::pair<int, int>{76, 83}));
  EXPECT_EQ(l.At(76, 8), 0);
  // The selected row's border two pixels outside its rectangle (20..40): from 18 to 41.
  EXPECT_EQ(l.At(50, 18), white);
  EXPECT_EQ(l.At(50, 19), white);
  EXPECT_EQ(l.At(50, 20), 0);
  EXPECT_EQ(l.At(50, 41), white);
  // Its sides lie outside the row, beyond the canvas here.
  EXPECT_EQ(l.Extension(30, white), (std::pair<int, int>{-1, -1}));
  ASSERT_EQ(ls.font->drawn.size(), 2u);
  EXPECT_EQ(ls.font->drawn[0].flags, 0x26);
  EXPECT_EQ(ls.font->drawn[0].rect.right, 76);

  // Right to left flips the cached image itself while the list is created, so the pixels read back
  // through the original pointers are swapped. Two columns of different colours are enough to show
  // it, for the list's background and for the rows' one.
  for (bool rtl : {false, true}) {
    ListScene m;
    m.s.engine.skinSettings.rightToLeft = rtl;
    TDibIG* picture = m.AddImage("strip", 2, 1, TColorIG(255, 0, 0));
    picture->SetPixel(1, 0, TColorIG(0, 255, 0), -1);
    TDibIG* row = m.AddImage("rowstrip", 2, 1, TColorIG(0, 0, 255));
    row->SetPixel(1, 0, TColorIG(255, 255, 0), -1);
    m.Make("<listbox background='strip' backgroundItem='rowstrip'/>");
    EXPECT_EQ(picture->GetPixel(0, 0).Col16bits_565(),
              (rtl ? TColorIG(0, 255, 0) : TColorIG(255, 0, 0)).Col16bits_565()) << rtl;
    EXPECT_EQ(row->GetPixel(0, 0).Col16bits_565(), (rtl ? TColorIG(255, 255, 0) : TColorIG(0, 0, 255)).Col16bits_565())
        << rtl;
  }
}

TEST(ListBoxStream, NumbersAtTheEndsOfTheirRanges) {
  ListScene ls;
  ls.Make();
  ls.list.paddingItem.left = INT_MAX;
  ls.list.marginItem.top = INT_MIN;
  // The index takes four bytes in the record, so INT_MAX survives, unlike the paddings.
  ls.list.selectedIndex = INT_MAX;
  ListScene b;
  ASSERT_TRUE(ReadBack(b, Written(ls.list)));
  // A record keeps a byte per padding: the nearest it holds.
  EXPECT_EQ(b.list.paddingItem.left, 127);
  EXPECT_EQ(b.list.marginItem.top, -128);
  b.Rows(3, 20, 100);
  bool handled = false;
  // The index must stay put here: adding 1 to INT_MAX would overflow a signed int.
  b.list.OnKeyDown(kDown, handled);
  EXPECT_EQ(b.list.selectedIndex, INT_MAX);
  b.list.OnKeyUp(kSpace, handled, 0);
  // Outside the rows: no row is read, nothing is raised.
  EXPECT_TRUE(b.parent.commands.empty());
}

TEST(ListBoxPointer, TheWheelScrollsTheBar) {
  ListScene ls;
  ls.Make("<listbox scrollmode='iscroll'/>");
  ls.Rows(20, 20, 100);
  // Smooth scrolling is off by default, so the small step is the row pitch of 20, and one notch
  // moves 2 * 20 = 40. The notch back returns to 0.
  ls.list.OnMouseWheel(10, 10, 1);
  // Two small steps of one row pitch each.
  EXPECT_EQ(ls.list.scrollBar.scrollPosition, 40);
  ls.list.OnMouseWheel(10, 10, -1);
  EXPECT_EQ(ls.list.scrollBar.scrollPosition, 0);
}
